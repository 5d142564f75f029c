#!/usr/bin/env python3
"""Writes the loaded bosses: the six templates Marwelt/Prefabs/Boss/MiniBoss<zone> and
Boss<zone> (zones 1-3) with their art (Art/Bosses/...), the bosses' animator, the boss bullet
sprites, the warning picture and sound, the death and break effects, and the battle scene's
boss wiring under its "Boss" object (warning panel, wave parent, the named boss paths) with the
two effects in the effect container.

Run from the repository root: scripts/gen_boss_content.py. The JSON it writes is shipped.
"""
import json
import math
from pathlib import Path

from art_json import write, outline, linear, radial

CONTENT = Path(__file__).resolve().parent.parent / "content"
SHOTS = CONTENT / "Pindle/Prefabs/Shots"

ENEMY_LAYER = 8
PATH_NAMES = ["BossSway", "BossFigure8", "BossCircle", "BossZigZag", "BossSweep"]


def mirrored(half, w, h, scale=1.0, cy=0.5):
    """A symmetric outline from its right half, given top to bottom as (x, y) fractions of
    (w / 2, h); `scale` shrinks it about (w / 2, cy h)."""
    cx = w / 2
    right = [(cx + fx * cx * scale, cy * h + (fy - cy) * h * scale) for fx, fy in half]
    left = [(2 * cx - x, y) for x, y in reversed(right)]
    return [[round(x, 1), round(y, 1)] for x, y in right + left]


# The boss looks: a half outline (top is the rear, the guns point down at the ship).
HULLS = {
    "scarab": [(0.0, 0.04), (0.35, 0.0), (0.72, 0.12), (0.98, 0.36), (0.9, 0.58), (0.62, 0.68),
               (0.78, 0.94), (0.42, 0.86), (0.16, 1.0), (0.0, 0.9)],
    "manta": [(0.0, 0.0), (0.22, 0.12), (0.62, 0.26), (1.0, 0.5), (0.94, 0.62), (0.5, 0.62),
              (0.34, 0.9), (0.12, 1.0), (0.0, 0.88)],
    "fortress": [(0.0, 0.0), (0.3, 0.0), (0.36, 0.12), (0.82, 0.12), (1.0, 0.34), (1.0, 0.7),
                 (0.74, 0.8), (0.56, 1.0), (0.2, 1.0), (0.0, 0.92)],
}

# name: zone, size, look, palette (dark, mid, light, glow), numbers and behaviour.
BOSSES = {
    "MiniBoss1": dict(zone=1, big=False, look="scarab", w=190, h=150,
                      colours=("#5a1008", "#c03818", "#ff9050", "#ffe070"),
                      HP=240, ID=101, score=2000, cracks=("ShowAfterStep", 3)),
    "MiniBoss2": dict(zone=2, big=False, look="manta", w=210, h=140,
                      colours=("#083a38", "#18908a", "#60f0d0", "#d0fff0"),
                      HP=380, ID=102, score=3000, cracks=("DropAfterStep", 3), skeleton=True),
    "MiniBoss3": dict(zone=3, big=False, look="fortress", w=190, h=155,
                      colours=("#301048", "#7030b0", "#c890ff", "#ffd0ff"),
                      HP=520, ID=103, score=4000, cracks=("ShowAfterStep", 4)),
    "Boss1": dict(zone=1, big=True, look="fortress", w=270, h=205,
                  colours=("#4a1c08", "#b05018", "#ffb060", "#fff0a0"),
                  HP=420, ID=201, score=6000, cracks=("DropAfterStep", 4)),
    "Boss2": dict(zone=2, big=True, look="scarab", w=280, h=215,
                  colours=("#0a2a50", "#2060c0", "#80c0ff", "#e0f8ff"),
                  HP=650, ID=202, score=9000, cracks=("ShowAfterStep", 5)),
    "Boss3": dict(zone=3, big=True, look="manta", w=300, h=200,
                  colours=("#3a0818", "#a01848", "#ff70a0", "#fff0f8"),
                  HP=900, ID=203, score=12000, cracks=("DropAfterStep", 5)),
}


# ---- art

def hull_art(spec):
    w, h = spec["w"], spec["h"]
    dark, mid, light, glow = spec["colours"]
    half = HULLS[spec["look"]]
    shapes = []
    # Engines at the rear (top of the canvas), glowing.
    for side in (-1, 1):
        ex = w / 2 + side * w * 0.2
        shapes.append({"type": "ellipse", "center": [ex, h * 0.06], "radii": [w * 0.07, h * 0.07],
                       "fill": radial(ex, h * 0.06, w * 0.07, [[0, "#ffffff"], [0.4, glow], [1, glow + "00"]])})
    # Gun barrels at the front (bottom).
    for k, fx in enumerate((-0.3, -0.12, 0.12, 0.3)):
        bx = w / 2 + fx * w
        length = h * (0.16 if k in (1, 2) else 0.12)
        shapes.append({"type": "roundedRect", "rect": [bx - w * 0.02, h * 0.8, w * 0.04, length], "radius": 3,
                       "fill": linear(bx - 6, 0, bx + 6, 0, [[0, "#202020"], [0.5, "#a0a0a0"], [1, "#202020"]]),
                       "stroke": outline("#101010", 1.5)})
    shapes.append({"type": "polygon", "points": mirrored(half, w, h * 0.96),
                   "fill": linear(0, 0, 0, h, [[0, light], [0.45, mid], [1, dark]]),
                   "stroke": outline("#100808", 3)})
    shapes.append({"type": "polygon", "points": mirrored(half, w, h * 0.96, 0.7),
                   "fill": linear(0, h * 0.1, 0, h * 0.9, [[0, mid], [1, dark]]),
                   "stroke": outline(dark, 2)})
    # Panel lines and rivets.
    for side in (-1, 1):
        x0 = w / 2 + side * w * 0.08
        x1 = w / 2 + side * w * 0.36
        shapes.append({"type": "path", "d": f"M {x0:.1f} {h * 0.3:.1f} L {x1:.1f} {h * 0.42:.1f} "
                                          f"L {x1:.1f} {h * 0.6:.1f}", "stroke": outline(light, 2), "opacity": 0.7})
        for k in range(3):
            rx = w / 2 + side * w * (0.16 + 0.09 * k)
            shapes.append({"type": "circle", "center": [rx, h * 0.7], "radius": 2.5, "fill": light,
                           "stroke": outline(dark, 1)})
    # The eye slits over the core.
    for side in (-1, 1):
        sx = w / 2 + side * w * 0.12
        shapes.append({"type": "polygon", "points": [[sx - side * w * 0.05, h * 0.2], [sx + side * w * 0.06, h * 0.26],
                                                     [sx - side * w * 0.02, h * 0.28]],
                       "fill": glow, "stroke": outline("#000000", 1)})
    return {"size": [w, h], "shapes": shapes}


def core_art(spec, size):
    _, mid, _, glow = spec["colours"]
    c = size / 2
    return {"size": [size, size], "shapes": [
        {"type": "circle", "center": [c, c], "radius": c - 1,
         "fill": radial(c, c, c - 1, [[0, "#ffffff"], [0.35, glow], [0.8, mid], [1, "#00000000"]])},
        {"type": "circle", "center": [c, c], "radius": c * 0.45, "fill": radial(c, c, c * 0.45, [[0, "#ffffff"], [1, glow]]),
         "stroke": outline("#200000", 2)}]}


def crack_art(k):
    points = [[4, 4 + 3 * k], [14, 12], [9, 20], [22, 28 - k], [16, 36], [26, 44]]
    d = "M " + " L ".join(f"{x} {y}" for x, y in points)
    return {"size": [30, 48], "shapes": [
        {"type": "path", "d": d, "stroke": outline("#000000", 4)},
        {"type": "path", "d": d, "stroke": outline("#ff6020", 1.5)}]}


def plate_art(spec):
    dark, mid, light, _ = spec["colours"]
    return {"size": [44, 34], "shapes": [
        {"type": "polygon", "points": [[2, 6], [14, 0], [42, 4], [40, 30], [10, 33], [0, 22]],
         "fill": linear(0, 0, 0, 34, [[0, light], [1, mid]]), "stroke": outline(dark, 2)},
        {"type": "circle", "center": [10, 10], "radius": 2.5, "fill": dark},
        {"type": "circle", "center": [34, 26], "radius": 2.5, "fill": dark}]}


def bullet_art(spec):
    _, mid, _, glow = spec["colours"]
    return {"size": [22, 22], "shapes": [
        {"type": "circle", "center": [11, 11], "radius": 10,
         "fill": radial(11, 11, 10, [[0, "#ffffff"], [0.4, glow], [1, mid]]), "stroke": outline("#100000", 1)}]}


def glow_art(colour):
    return {"size": [64, 64], "shapes": [
        {"type": "circle", "center": [32, 32], "radius": 31,
         "fill": radial(32, 32, 31, [[0, "#ffffffc0"], [0.4, colour + "90"], [1, colour + "00"]])}]}


WARNING_ART = {"size": [540, 960], "shapes": [
    {"type": "rect", "rect": [0, 0, 540, 960], "fill": "#c0000040"},
    {"type": "rect", "rect": [0, 390, 540, 180], "fill": "#000000b0"},
    {"type": "rect", "rect": [0, 380, 540, 10], "fill": "#ff2020"},
    {"type": "rect", "rect": [0, 570, 540, 10], "fill": "#ff2020"},
    {"type": "polygon", "points": [[270, 410], [330, 540], [210, 540]], "fill": "#ffd000",
     "stroke": outline("#000000", 4)},
    {"type": "rect", "rect": [264, 445, 12, 60], "fill": "#000000"},
    {"type": "rect", "rect": [264, 515, 12, 12], "fill": "#000000"},
] + [{"type": "polygon", "points": [[40 + 90 * k, 390], [80 + 90 * k, 390], [40 + 90 * k, 430], [0 + 90 * k, 430]],
      "fill": "#ffd000", "opacity": 0.8} for k in range(7)]}

WARNING_SOUND = {"kind": "clip", "layers": [
    {"wave": "square", "frequency": 660, "frequencyEnd": 440, "duration": 0.35, "volume": 0.3,
     "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.6, "release": 0.2}}]}


def art(name, spec):
    write(f"Art/Bosses/{name}_Hull.json", hull_art(spec))
    write(f"Art/Bosses/{name}_Core.json", core_art(spec, 56 if spec["big"] else 44))
    write(f"Art/Bosses/{name}_Plate.json", plate_art(spec))
    write(f"Art/Bosses/{name}_Bullet.json", bullet_art(spec))
    write(f"Art/Bosses/{name}_Glow.json", glow_art(spec["colours"][3]))


# ---- templates

def shot_components(library_name, fields=None):
    """The shot components of a template of the pattern shot library, with `fields` changed."""
    shot = json.loads((SHOTS / f"{library_name}.json").read_text())
    components = json.loads(json.dumps(shot["components"]))
    if fields:
        components[0]["fields"].update(fields)
    return components


def shot_object(name, library_name, position, config, fields=None, a=1.0, b=0.5):
    components = shot_components(library_name, fields)
    components.append({"type": "BossShotController", "fields": {
        "_shotConfig": config, "stopBossTimeA": a, "stopBossTimeB": b}})
    return {"name": name, "transform": {"position": position}, "components": components}


def timing(between, start=1.0, speed=None, count=None):
    config = {"timeBetweenShot": between, "_StartOnAwakeDelay": start}
    if speed is not None:
        config.update({"overrideSpeed": True, "shotSpeed": speed})
    if count is not None:
        config.update({"overrideBulletNum": True, "bulletNum": count})
    return config


def attack(shot_name, config):
    return {"_config": config, "_bossShot": {"ref": f"ViewObject/Shots/{shot_name}"}}


def action(desc, next_type, value, move, **extra):
    entry = {"Desc": desc, "actionNextType": next_type}
    entry["HpPercentToNext" if next_type == "ByHP" else "TimeToNext"] = value
    entry.update(move)
    entry.update(extra)
    return entry


def drawn(points, duration, **extra):
    move = {"_moveType": "ByDrawn", "movePath": points, "duration": duration, "easeType": "InOutSine"}
    move.update(extra)
    return move


def named(path, duration, loops=-1, loop_type="Yoyo", ease="InOutSine"):
    return {"_moveType": "ByPathName", "MovePathName": path, "duration": duration, "loopValue": loops,
            "loopType": loop_type, "easeType": ease}


def chase(speed, pause):
    return {"_moveType": "ByChasePlayer", "chase_speed": {"min": speed[0], "max": speed[1]},
            "chase_timePause": {"min": pause[0], "max": pause[1]},
            "chase_actives": [{"ref": "ViewObject/Dash"}], "chase_bounce": {"ref": "Bounce"}}


def banner(text, seconds=2.0):
    return {"showGameText": "ShowUI", "Text2Show": text, "hideTime": seconds}


def attacks(*names):
    return [{"ref": f"ViewObject/Attacks/{n}"} for n in names]


# Bosses with a BulletML attack object: the action that switches it on, and its pattern.
BULLETML = {"MiniBoss3": ("storm", "Spiral"), "Boss1": ("circle", "AimedNWay"), "Boss3": ("figure", "Bloom")}


def boss_actions(name, spec):
    """3 to 6 actions per boss; across them every move kind, both hand-over kinds, banners and
    animation states."""
    size = "BOSS" if spec["big"] else "MINI BOSS"
    # From the park far above: the ease brings it into view about halfway and slows it down.
    enter = action("enter", "ByTime", 3.2, drawn([[0, 2.8, 0]], 3.0, easeType="OutExpo"), canTakeDam=False,
                   AnimIndex=0, **banner(f"WARNING: {size}", 2.5))
    if name == "MiniBoss1":
        return [enter,
                action("sway and fan", "ByHP", 60, named("BossSway", 3.0), AttackObject=attacks("Glow"),
                       AttackControllerObjects=[attack("Nway", timing(0.8))], AnimIndex=1),
                action("dash", "ByTime", 8, chase((2.0, 3.0), (1.5, 2.0)),
                       AttackControllerObjects=[attack("Random", timing(1.0, 0.5))], AnimIndex=2, AnimDelay=0.5,
                       **banner("IT CHARGES!", 1.5)),
                action("spiral", "ByHP", 0, named("BossCircle", 5.0, -1, "Restart", "Linear"),
                       AttackObject=attacks("Glow"),
                       AttackControllerObjects=[attack("SpiralMulti", timing(1.5, 0.5, count=64))], AnimIndex=1,
                       showGameText="HideUI")]
    if name == "MiniBoss2":
        return [enter,
                action("zigzag", "ByHP", 70, named("BossZigZag", 4.0),
                       AttackControllerObjects=[attack("SpreadNway", timing(0.6)), attack("Homing", timing(2.0, 2.0))],
                       AnimIndex=1),
                action("paint", "ByTime", 10, drawn([[0, 3.2, 0]], 1.0), AttackObject=attacks("Glow"),
                       AttackControllerObjects=[attack("Paint", timing(2.0, 0.5))], AnimIndex=3, **banner("LOOK UP!")),
                action("fury", "ByHP", 0, named("BossFigure8", 6.0, -1, "Restart", "Linear"),
                       AttackControllerObjects=[attack("WavingNway", timing(0.8)), attack("Homing", timing(1.5))],
                       AnimIndex=2)]
    if name == "MiniBoss3":
        return [enter,
                action("sweep", "ByHP", 65, named("BossSweep", 3.5),
                       AttackControllerObjects=[attack("OverTakeNway", timing(0.8))], AnimIndex=1),
                action("charge", "ByHP", 35, chase((2.5, 3.5), (1.2, 1.6)),
                       AttackObject=attacks("Glow"), AttackControllerObjects=[attack("Random", timing(0.6, 0.5))],
                       AnimIndex=2, **banner("IT CHARGES!", 1.5)),
                action("return", "ByTime", 2.0, drawn([[0, 2.8, 0]], 1.8)),
                action("storm", "ByHP", 0, named("BossFigure8", 5.0, -1, "Restart", "Linear"),
                       AttackControllerObjects=[attack("SpiralMulti", timing(1.0)), attack("NwayLockOn", timing(1.2))],
                       AnimIndex=3)]
    if name == "Boss1":
        return [enter,
                action("guns", "ByHP", 75, named("BossSway", 4.0),
                       AttackControllerObjects=[attack("Nway", timing(0.8)), attack("NwayLockOn", timing(1.5, 2.0))],
                       AnimIndex=1),
                action("spiral", "ByTime", 9, drawn([[0, 2.2, 0]], 1.2), AttackObject=attacks("Glow", "Ring"),
                       AttackControllerObjects=[attack("SpiralMulti", timing(1.0, 0.5))], AnimIndex=3,
                       **banner("SPIRAL!", 1.5)),
                action("circle", "ByHP", 35, named("BossCircle", 6.0, -1, "Restart", "Linear"),
                       AttackObject=attacks("Ring"),
                       AttackControllerObjects=[attack("WavingNway", timing(1.0)), attack("Random", timing(2.0, 2.0))],
                       AnimIndex=1),
                action("rage", "ByHP", 0, named("BossFigure8", 5.0, -1, "Restart", "Linear"),
                       AttackObject=attacks("Glow"),
                       AttackControllerObjects=[attack("Nway", timing(0.5, 0.5, speed=3.2)),
                                                attack("SpiralMulti", timing(1.5))],
                       AnimIndex=2, **banner("FINAL FORM", 2.0))]
    if name == "Boss2":
        return [enter,
                action("waves", "ByHP", 75, named("BossSweep", 4.0),
                       AttackControllerObjects=[attack("MyWaveBullet", timing(1.0)), attack("Nway", timing(1.2, 2.0))],
                       AnimIndex=1),
                action("hunt", "ByTime", 10, chase((2.5, 3.5), (1.0, 1.5)),
                       AttackControllerObjects=[attack("Homing", timing(1.0, 0.5))], AnimIndex=2,
                       **banner("IT HUNTS YOU!", 1.5)),
                action("regroup", "ByTime", 2.0, drawn([[-1.5, 3.0, 0], [1.5, 3.0, 0], [0, 2.6, 0]], 2.0)),
                action("paint", "ByHP", 30, named("BossSway", 5.0), AttackObject=attacks("Glow", "Ring"),
                       AttackControllerObjects=[attack("Paint", timing(2.5)), attack("SinWaveNway", timing(1.0))],
                       AnimIndex=3),
                action("rage", "ByHP", 0, named("BossZigZag", 3.0),
                       AttackControllerObjects=[attack("SpiralMulti", timing(0.8)), attack("NwayLockOn", timing(1.0))],
                       AnimIndex=2, **banner("FINAL FORM", 2.0))]
    return [enter,
            action("laze", "ByHP", 80, named("BossSway", 3.5),
                   AttackControllerObjects=[attack("MyWaveLazeBullet", timing(1.2)), attack("Nway", timing(1.0, 2.0))],
                   AnimIndex=1),
            action("figure", "ByHP", 60, named("BossFigure8", 6.0, -1, "Restart", "Linear"),
                   AttackObject=attacks("Ring"),
                   AttackControllerObjects=[attack("MyWaveXaoXot2", timing(1.0)), attack("HoleCircle", timing(2.0))],
                   AnimIndex=3),
            action("dash", "ByTime", 9, chase((3.0, 4.0), (1.0, 1.4)),
                   AttackControllerObjects=[attack("Random", timing(0.6, 0.5))], AnimIndex=2,
                   **banner("IT HUNTS YOU!", 1.5)),
            action("regroup", "ByTime", 2.0, drawn([[0, 2.6, 0]], 1.8)),
            action("storm", "ByHP", 0, named("BossCircle", 5.0, -1, "Restart", "Linear"),
                   AttackObject=attacks("Glow"),
                   AttackControllerObjects=[attack("SpiralMulti", timing(0.8, speed=2.6)),
                                            attack("WavingNway", timing(1.0)), attack("Homing", timing(2.0))],
                   AnimIndex=2, **banner("FINAL FORM", 2.0))]


def used_shots(actions):
    names = []
    for a in actions:
        for entry in a.get("AttackControllerObjects", []):
            shot = entry["_bossShot"]["ref"].rsplit("/", 1)[1]
            if shot not in names:
                names.append(shot)
    return names


def uses_chase(actions):
    return any(a["_moveType"] == "ByChasePlayer" for a in actions)


def flash(scale=1.0):
    """The weak point swells while hit; played by the boss, rewound and paused at the end."""
    grow = round(scale * 1.35, 3)
    return {"type": "TweenAnimation", "fields": {
        "animationType": "Scale", "duration": 0.1, "endValueV3": [grow, grow, 1], "loops": -1,
        "loopType": "Yoyo", "easeType": "Linear", "autoPlay": False, "autoKill": False}}


def template(name, spec):
    w, h = spec["w"] / 100, spec["h"] / 100
    dark, mid, light, glow = spec["colours"]
    actions = boss_actions(name, spec)
    shot_names = used_shots(actions)
    gun_y = -h * 0.42
    guns = [[0, gun_y, 0], [-w * 0.3, gun_y + 0.1, 0], [w * 0.3, gun_y + 0.1, 0], [0, -h * 0.1, 0]]
    shots = []
    for k, shot in enumerate(shot_names):
        shots.append(shot_object(shot, shot, guns[k % len(guns)], timing(1.0)))
    skeleton = spec.get("skeleton", False)
    if skeleton:
        body = {"name": "Body", "components": [
            {"type": "SkeletonAnimation", "id": "skeleton", "fields": {
                "skeletonDataAsset": f"Anim/Bosses/{name}", "AnimationName": "hover", "loop": True,
                "sortingOrder": 4}},
            {"type": "SkeletonTween", "id": "skeletonFlash", "fields": {
                "myColor": [1, 0.35, 0.35, 1], "skeAnimtor": {"ref": "#skeleton"}}},
            {"type": "Animator", "id": "anim", "fields": {"controller": "Animators/KelvarinBoss"}}]}
    else:
        body = {"name": "Body", "components": [
            {"type": "SpriteRenderer", "fields": {"sprite": f"Art/Bosses/{name}_Hull", "sortingOrder": 4}},
            {"type": "Animator", "id": "anim", "fields": {"controller": "Animators/KelvarinBoss"}}]}
    core_y = h * 0.05
    hearts = [{"name": "Heart", "transform": {"position": [0, core_y]}, "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": f"Art/Bosses/{name}_Core", "sortingOrder": 5}},
        flash()]}]
    if spec["big"]:
        for side, label in ((-1, "HeartL"), (1, "HeartR")):
            hearts.append({"name": label, "transform": {"position": [side * w * 0.3, h * 0.12], "scale": 0.6},
                           "components": [
                               {"type": "SpriteRenderer", "fields": {"sprite": f"Art/Bosses/{name}_Core",
                                                                     "sortingOrder": 5}},
                               flash(0.6)]})
    kind, count = spec["cracks"]
    crack_children = []
    for k in range(count):
        angle = 2 * math.pi * k / count + 0.4
        pos = [round(math.cos(angle) * w * 0.28, 2), round(math.sin(angle) * h * 0.22 + core_y, 2)]
        sprite = f"Art/Bosses/Crack{k % 3 + 1}" if kind == "ShowAfterStep" else f"Art/Bosses/{name}_Plate"
        crack_children.append({"name": f"Crack{k + 1}", "transform": {"position": pos, "rotation": k * 47},
                               "components": [{"type": "SpriteRenderer", "fields": {
                                   "sprite": sprite, "sortingOrder": 6}}]})
    attack_objects = [
        {"name": "Glow", "active": False, "transform": {"position": [0, core_y], "scale": 2.2 if spec["big"] else 1.6},
         "components": [
             {"type": "SpriteRenderer", "fields": {"sprite": f"Art/Bosses/{name}_Glow", "sortingOrder": 3}},
             {"type": "TweenAnimation", "fields": {"animationType": "Scale", "duration": 0.4, "isRelative": True,
                                                   "endValueV3": [0.3, 0.3, 0], "loops": -1, "loopType": "Yoyo",
                                                   "easeType": "InOutSine"}}]},
        {"name": "Ring", "active": False, "components": [
            {"type": "TweenAnimation", "fields": {"animationType": "LocalRotate", "duration": 3,
                                                  "endValueV3": [0, 0, 360], "isRelative": True, "loops": -1,
                                                  "easeType": "Linear", "rotateMode": "FastBeyond360"}}],
         "children": [{"name": f"Orb{k}", "transform": {"position": [round(math.cos(k * math.pi / 2) * w * 0.55, 2),
                                                                     round(math.sin(k * math.pi / 2) * w * 0.55, 2)],
                                                        "scale": 0.5},
                       "components": [{"type": "SpriteRenderer", "fields": {
                           "sprite": f"Art/Bosses/{name}_Core", "sortingOrder": 5}}]} for k in range(4)]},
    ]
    if name in BULLETML:
        desc, pattern = BULLETML[name]
        attack_objects.append({"name": "BulletML", "active": False, "transform": {"position": [0, -h * 0.3]},
                               "components": [{"type": "BulletMLEmitter", "fields": {
                                   "file": f"Marwelt/BulletML/{pattern}", "rank": 0.5}}]})
        for a in actions:
            if a["Desc"] == desc:
                a.setdefault("AttackObject", []).append({"ref": "ViewObject/Attacks/BulletML"})
    chases = uses_chase(actions)
    body_fields = {"bodyType": "Dynamic", "gravityScale": 0, "drag": 1.5, "freezeRotation": True} if chases \
        else {"bodyType": "Kinematic"}
    boss_fields = {
        "BossType": "BIGBOSS" if spec["big"] else "MINIBOSS",
        "BossName": name,
        "HP": spec["HP"], "ID": spec["ID"], "score": spec["score"],
        "shakeCamOnSpawn": spec["big"],
        "canBossSpawnItem": True,
        "SpawnItemValue": {"min": 9, "max": 14},
        "SpawnChangeShipValue": {"min": 0, "max": 0} if not spec["big"] else {"min": 25, "max": 35},
        "SpawnItemMaxValue": {"min": 0, "max": 0} if not spec["big"] else {"min": 40, "max": 50},
        "BulletSprite": f"Art/Bosses/{name}_Bullet",
        "BossAnim": {"ref": "#anim"},
        "bossCrack": {"ref": "#cracks"},
        "ViewObject": {"ref": "ViewObject"},
        "actionList": actions,
        "staticObjects": [{"ref": "Bounce"}] if chases else [],
    }
    if skeleton:
        boss_fields["HeartSkeletonObject"] = {"ref": "#skeletonFlash"}
    else:
        boss_fields["HeartObject"] = {"ref": "ViewObject/Heart"}
    if len(hearts) > 1:
        boss_fields["HeartObjects"] = [{"ref": f"ViewObject/{h_['name']}"} for h_ in hearts[1:]]
    view_children = [body] + ([] if skeleton else hearts) + [
        {"name": "Cracks", "components": [{"type": "BossCrackManager", "id": "cracks",
                                           "fields": {"_crackType": kind}}], "children": crack_children},
        {"name": "Attacks", "children": attack_objects},
        {"name": "Shots", "children": shots},
    ]
    children = [{"name": "ViewObject", "children": view_children}]
    if chases:
        # The dash look: a flare behind the boss while it charges.
        view_children.append({"name": "Dash", "active": False, "transform": {"position": [0, h * 0.5]}, "components": [
            {"type": "SpriteRenderer", "fields": {"sprite": f"Art/Bosses/{name}_Glow", "sortingOrder": 3,
                                                  "color": "#ffffffa0"}}]})
        # Switched on at the first dash and left behind where the boss stood.
        children.append({"name": "Bounce", "active": False, "components": [
            {"type": "SpriteRenderer", "fields": {"sprite": f"Art/Bosses/{name}_Glow", "sortingOrder": 2,
                                                  "color": "#ffffff60"}},
            {"type": "TweenAnimation", "fields": {"animationType": "Fade", "duration": 0.8, "endValueFloat": 0.1,
                                                  "loops": -1, "loopType": "Yoyo"}}]})
    return {
        "kind": "template", "name": name, "tag": "EnemyBoss", "layer": ENEMY_LAYER,
        "components": [
            {"type": "Rigidbody2D", "fields": body_fields},
            {"type": "BoxCollider2D", "fields": {"isTrigger": True, "size": [round(w * 0.8, 2), round(h * 0.7, 2)]}},
            {"type": "KelvarinBossController2" if spec["big"] else "KelvarinBossController", "fields": boss_fields},
        ],
        "children": children,
    }


def skeleton(name, spec):
    w, h = spec["w"] / 100, spec["h"] / 100
    write(f"Anim/Bosses/{name}.json", {"kind": "data", "type": "SkeletonDataAsset", "fields": {
        "size": [w, h], "defaultSkin": "default",
        "skins": [{"name": "default", "sprite": f"Art/Bosses/{name}_Hull", "slot": "body"}],
        "slots": [{"name": "body", "color": "#ffffff"}],
        "animations": [{"name": "hover", "duration": 1.2, "frames": [f"Art/Bosses/{name}_Hull"], "bob": 0.06,
                        "pulse": 0.02}]}})


ANIMATOR = {
    "kind": "animator",
    "parameters": [{"name": "state", "type": "Int"}],
    "clips": {
        "Hover": {"length": 1.2, "curves": [
            {"property": "scale.x", "interpolation": "Smooth", "keys": [[0, 1], [0.6, 1.03], [1.2, 1]]},
            {"property": "scale.y", "interpolation": "Smooth", "keys": [[0, 1], [0.6, 0.97], [1.2, 1]]}]},
        "Attack": {"length": 0.5, "curves": [
            {"property": "scale.y", "interpolation": "Smooth", "keys": [[0, 1], [0.25, 1.06], [0.5, 1]]}]},
        "Charge": {"length": 0.3, "curves": [
            {"property": "scale.x", "interpolation": "Smooth", "keys": [[0, 1], [0.15, 0.92], [0.3, 1]]},
            {"property": "scale.y", "interpolation": "Smooth", "keys": [[0, 1], [0.15, 1.1], [0.3, 1]]}]},
        "Special": {"length": 0.8, "curves": [
            {"property": "scale.x", "interpolation": "Smooth", "keys": [[0, 1], [0.4, 1.08], [0.8, 1]]},
            {"property": "scale.y", "interpolation": "Smooth", "keys": [[0, 1], [0.4, 1.08], [0.8, 1]]}]},
    },
    "states": [{"name": "Hover", "clip": "Hover"}, {"name": "Attack", "clip": "Attack"},
               {"name": "Charge", "clip": "Charge"}, {"name": "Special", "clip": "Special"}],
    "transitions": [
        {"from": "Any", "to": state, "duration": 0.1,
         "conditions": [{"parameter": "state", "mode": "Equals", "threshold": k}]}
        for k, state in enumerate(["Hover", "Attack", "Charge", "Special"])],
}


def burst(sprite, colour, count, life, speed, size, duration=0.6):
    return {"type": "ParticleSystem", "fields": {
        "sortingOrder": 9, "sprite": sprite, "main": {
            "duration": duration, "loop": False,
            "startLifetime": {"mode": "TwoConstants", "constantMin": life[0], "constantMax": life[1]},
            "startSpeed": {"mode": "TwoConstants", "constantMin": speed[0], "constantMax": speed[1]},
            "startSize": {"mode": "TwoConstants", "constantMin": size[0], "constantMax": size[1]},
            "startColor": {"mode": "Color", "color": colour}, "maxParticles": count + 10},
        "emission": {"rateOverTime": {"mode": "Constant", "constant": 0},
                     "bursts": [{"time": 0, "count": {"mode": "Constant", "constant": count}}]},
        "shape": {"shapeType": "Circle", "radius": 0.3}}}


def effects():
    write("Marwelt/Prefabs/Effects/Boss_Die.json", {
        "kind": "template", "name": "Boss_Die",
        "components": [burst("Art/Fx/Explosion", "#ffc060", 60, (0.6, 1.2), (1.5, 4.5), (0.5, 1.1), 1.0),
                       {"type": "AutoDel", "fields": {"delTime": 6}}],
        "children": [{"name": "Sparks", "components": [
            burst("Art/Fx/Spark", "#fff0c0", 40, (0.4, 1.0), (3, 7), (0.15, 0.35), 1.0)]}]})
    write("Marwelt/Prefabs/Effects/Boss_Break.json", {
        "kind": "template", "name": "Boss_Break",
        "components": [burst("Art/Fx/Debris", "#d0b090", 16, (0.4, 0.9), (1, 3), (0.15, 0.3), 0.4),
                       {"type": "AutoDel", "fields": {"delTime": 1.5}}]})


def figure8(cx, cy, rx, ry, n=16):
    return [[round(cx + rx * math.sin(2 * math.pi * k / n), 2), round(cy + ry * math.sin(4 * math.pi * k / n), 2), 0]
            for k in range(n)]


def circle(cx, cy, r, n=12):
    return [[round(cx + r * math.sin(2 * math.pi * k / n), 2), round(cy + r * math.cos(2 * math.pi * k / n), 2), 0]
            for k in range(n)]


# The named boss paths of the battle scene (x within +-2, y 1.2..3.8: the boss stays up).
PATHS = {
    "BossSway": {"points": [[-1.6, 2.8, 0], [0, 2.4, 0], [1.6, 2.8, 0]], "pathType": "CatmullRom"},
    "BossFigure8": {"points": figure8(0, 2.6, 1.7, 0.8), "pathType": "CatmullRom", "closed": True},
    "BossCircle": {"points": circle(0, 2.4, 1.2), "pathType": "CatmullRom", "closed": True},
    "BossZigZag": {"points": [[-1.8, 3.4, 0], [-0.9, 2.0, 0], [0, 3.4, 0], [0.9, 2.0, 0], [1.8, 3.4, 0]],
                   "pathType": "Linear"},
    "BossSweep": {"points": [[-1.9, 3.6, 0], [-1.2, 1.6, 0], [1.2, 1.6, 0], [1.9, 3.6, 0]], "pathType": "CatmullRom"},
}


def scene():
    """The battle scene's boss wiring, all under its "Boss" object, and the two boss effects."""
    path = CONTENT / "Scenes/Level.json"
    data = json.loads(path.read_text())
    objects = data["objects"]
    by_name = {o["name"]: o for o in objects}
    effects_fields = by_name["Effects"]["components"][0].setdefault("fields", {})
    effects_fields.setdefault("Boss_Die_effect", "Marwelt/Prefabs/Effects/Boss_Die")
    effects_fields.setdefault("Boss_Break_effect", "Marwelt/Prefabs/Effects/Boss_Break")
    boss = by_name["Boss"]
    container = next(c for c in boss["components"] if c["type"] == "BossContainer")
    container["fields"] = {"WarningObject": {"ref": "Boss/Warning"}, "BossWaves": {"ref": "Boss/Waves"}}
    warning = {"name": "Warning", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "scaleMode": "ScaleWithScreenSize",
                                      "referenceResolution": [540, 960], "sortingOrder": 5}},
        {"type": "WarningPanel", "fields": {
            "warningImage": {"ref": "Boss/Warning/Image"}, "warningSound": "Marwelt/Audio/BossWarning",
            "fadeTime": 0.5, "loopCount": 4, "easeInput": "InOutSine"}}],
        "children": [{"name": "Image", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                                 "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}},
            {"type": "Image", "fields": {"sprite": "Art/Bosses/Warning", "raycastTarget": False}}]}]}
    paths = {"name": "Paths", "children": [
        {"name": name, "components": [{"type": "TweenPath", "fields": {
            "id": name, "points": spec["points"], "pathType": spec["pathType"],
            "closed": spec.get("closed", False)}}]} for name, spec in PATHS.items()]}
    keep = [c for c in boss.get("children", []) if c["name"] not in ("Warning", "Waves", "Paths")]
    boss["children"] = keep + [warning, {"name": "Waves"}, paths]
    path.write_text(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def check(name, actions):
    """The content rules: 3 to 6 actions mixing both hand-overs, the last holding by health,
    every named path in the scene."""
    assert 3 <= len(actions) <= 6, name
    kinds = {a["actionNextType"] for a in actions}
    assert kinds == {"ByHP", "ByTime"}, name
    assert actions[-1]["actionNextType"] == "ByHP" and actions[-1]["HpPercentToNext"] == 0, name
    for a in actions:
        if a["_moveType"] == "ByPathName":
            assert a["MovePathName"] in PATHS, (name, a["MovePathName"])


def main():
    write("Animators/KelvarinBoss.json", ANIMATOR)
    write("Art/Bosses/Warning.json", WARNING_ART)
    write("Marwelt/Audio/BossWarning.json", WARNING_SOUND)
    for k in range(3):
        write(f"Art/Bosses/Crack{k + 1}.json", crack_art(k))
    effects()
    moves = set()
    for name, spec in BOSSES.items():
        art(name, spec)
        if spec.get("skeleton"):
            skeleton(name, spec)
        boss = template(name, spec)
        actions = boss["components"][2]["fields"]["actionList"]
        check(name, actions)
        moves.update(a["_moveType"] for a in actions)
        write(f"Marwelt/Prefabs/Boss/{name}.json", boss)
    assert moves == {"ByPathName", "ByDrawn", "ByChasePlayer"}
    scene()


if __name__ == "__main__":
    main()
