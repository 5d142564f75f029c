#!/usr/bin/env python3
"""Writes the bullet-pattern content: the pattern bullets' art (Art/Bullets/Pattern_<Look>) and
templates (Pindle/Prefabs/Bullets/Pattern_<Look>), the shot library for the bosses
(Pindle/Prefabs/Shots/<Name>), the paint pictures (Pindle/Paint/<Name>.txt) and the run-aid
scene "PatternGallery".

Run from the repository root: scripts/gen_pattern_content.py. What it writes is shipped.
"""
import json
import math
from pathlib import Path

from art_json import write, radial

CONTENT = Path(__file__).resolve().parent.parent / "content"

PLAYER_LAYER_MASK = 1 << 9
ENEMY_BULLET_LAYER = 12
BULLETS = "Pindle/Prefabs/Bullets/"


def star_points(cx, cy, outer, inner, n=5):
    points = []
    for k in range(2 * n):
        r = outer if k % 2 == 0 else inner
        a = math.radians(90 + 180.0 * k / n)
        points.append([round(cx + r * math.cos(a), 2), round(cy - r * math.sin(a), 2)])
    return points


# look: (art, collider radius in units)
LOOKS = {
    "Small": ({"size": [18, 18], "shapes": [
        {"type": "circle", "center": [9, 9], "radius": 8.5,
         "fill": radial(9, 9, 8.5, [[0, "#ffffff"], [0.4, "#ff9ad0"], [1, "#d0106a"]]),
         "stroke": {"color": "#400020", "width": 1}}]}, 0.07),
    # The nose points along +y, the way the mover flies it (canvas y runs down).
    "Needle": ({"size": [10, 30], "shapes": [
        {"type": "path", "d": "M 5 0 Q 10 12 8 30 L 2 30 Q 0 12 5 0 Z",
         "fill": {"linear": {"from": [5, 0], "to": [5, 30], "stops": [[0, "#ffffff"], [0.35, "#80f0ff"], [1, "#1060c0"]]}},
         "stroke": {"color": "#082040", "width": 1}},
        {"type": "path", "d": "M 5 3 L 5 22", "stroke": {"color": "#ffffff", "width": 1.5}}]}, 0.05),
    "Orb": ({"size": [44, 44], "shapes": [
        {"type": "circle", "center": [22, 22], "radius": 21,
         "fill": radial(22, 22, 21, [[0, "#ffffffff"], [0.3, "#ffe070ff"], [0.75, "#ff6010e0"], [1, "#ff401000"]])},
        {"type": "circle", "center": [22, 22], "radius": 12,
         "fill": radial(22, 22, 12, [[0, "#ffffff"], [1, "#ffc040"]]), "stroke": {"color": "#a03000", "width": 1.5}}]}, 0.16),
    "Star": ({"size": [26, 26], "shapes": [
        {"type": "polygon", "points": star_points(13, 13, 12.5, 5.5),
         "fill": radial(13, 13, 12.5, [[0, "#ffffff"], [0.45, "#c0ff60"], [1, "#30a020"]]),
         "stroke": {"color": "#103008", "width": 1}}]}, 0.09),
}

# The stretched bullet's beam: its pivot on the top edge, so a cut grows down from it.
LAZE_ART = {"size": [16, 128], "pivot": [0.5, 1.0], "shapes": [
    {"type": "roundedRect", "rect": [1, 0, 14, 128], "radius": 7,
     "fill": {"linear": {"from": [0, 0], "to": [16, 0], "stops": [
         [0, "#ff208000"], [0.3, "#ff40a0ff"], [0.5, "#ffffffff"], [0.7, "#ff40a0ff"], [1, "#ff208000"]]}}},
    {"type": "rect", "rect": [6, 2, 4, 124], "fill": "#ffffffd0"}]}


def bullet_behaviour(extra=None):
    fields = {"bulletEffectLayers": PLAYER_LAYER_MASK, "Dam": 10, "KillWhenOut": True, "AutoMove": False,
              "spriteChangable": True, "KillEffect": "Pindle/Prefabs/Effects/BulletHit"}
    fields.update(extra or {})
    return {"type": "BaseBullet", "fields": fields}


def bullets():
    for look, (art, radius) in LOOKS.items():
        write(f"Art/Bullets/Pattern_{look}.json", art)
        write(f"{BULLETS}Pattern_{look}.json", {
            "kind": "template", "name": f"Pattern_{look}", "tag": "EnemyBullet", "layer": ENEMY_BULLET_LAYER,
            "components": [
                {"type": "SpriteRenderer", "fields": {"sprite": f"Art/Bullets/Pattern_{look}", "sortingOrder": 6}},
                {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
                {"type": "CircleCollider2D", "fields": {"isTrigger": True, "radius": radius}},
                bullet_behaviour()]})
    write("Art/Bullets/Pattern_Laze.json", LAZE_ART)
    # The beam is a child turned by 180 degrees: its cut and collider grow along the root's +y,
    # the heading the mover gives it.
    write(f"{BULLETS}Pattern_Laze.json", {
        "kind": "template", "name": "Pattern_Laze", "tag": "EnemyBullet", "layer": ENEMY_BULLET_LAYER,
        "components": [
            {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
            bullet_behaviour({"KillWhenOut": False, "spriteChangable": False})],
        "children": [
            {"name": "Beam", "tag": "EnemyBullet", "layer": ENEMY_BULLET_LAYER,
             "transform": {"rotation": [0, 0, 180]}, "components": [
                {"type": "SpriteRenderer", "fields": {"sprite": "Art/Bullets/Pattern_Laze", "sortingOrder": 6}},
                {"type": "BoxCollider2D", "fields": {"isTrigger": True, "size": [0.12, 1.28]}},
                {"type": "SpriteCutter", "fields": {"pivot": [0.5, 1.0]}}]}]})


def bullet(look):
    return {"template": f"{BULLETS}Pattern_{look}"}


def released(fields, life=8):
    fields.update({"_UseAutoRelease": True, "_AutoReleaseTime": life})
    return fields


# name: (shot type, fields); every shot releases its bullets on its own.
SHOTS = {
    "MyWaveBullet": ("ZepMyWaveBullet", {"_BulletPrefab": bullet("Needle"), "_BulletNum": 4, "_BulletDelay": 0.6,
                                         "_BulletSpeed": 3.2, "_NumBulletPerShot": 12, "_DelayOnShot": 0.04}),
    "MyWaveLazeBullet": ("ZepMyWaveLazeBullet", {"_BulletPrefab": bullet("Laze"), "_BulletNum": 3, "_BulletDelay": 0.5,
                                                 "_BulletSpeed": 5.0, "changeBulletSize": True,
                                                 "bullet_startScale": [1, 0.05], "bullet_endScale": [1, 1],
                                                 "bullet_timeScale": 0.6, "_TargetIsPlayerContain": True,
                                                 "_Aiming": True}),
    "MyWaveXaoXot2": ("ZepMyWaveXaoXot2", {"_BulletPrefab": bullet("Small"), "_BulletNum": 40, "_BulletSpeed": 2.4,
                                           "_StartAngle": 180, "_RandomRangeSize": 70, "_RandomSpeedMin": 1.5,
                                           "_RandomSpeedMax": 3, "_RandomDelayMin": 0.02, "_RandomDelayMax": 0.06}),
    "Nway": ("ZepNwayShot", {"_BulletPrefab": bullet("Small"), "_BulletNum": 35, "_BulletSpeed": 2.5, "_WayNum": 7,
                             "_CenterAngle": 180, "_BetweenAngle": 12, "_NextLineDelay": 0.25}),
    "NwayLockOn": ("ZepNwayLockOnShot", {"_BulletPrefab": bullet("Needle"), "_BulletNum": 15, "_BulletSpeed": 3.5,
                                         "_WayNum": 5, "_BetweenAngle": 10, "_NextLineDelay": 0.3,
                                         "_TargetIsPlayerContain": True}),
    "SpiralMulti": ("ZepSpiralMultiShot", {"_BulletPrefab": bullet("Star"), "_BulletNum": 96, "_BulletSpeed": 2.2,
                                           "_SpiralWayNum": 4, "_StartAngle": 0, "_ShiftAngle": 9,
                                           "_BetweenDelay": 0.08}),
    "HoleCircle": ("ZepHoleCircleLockOnShot", {"_BulletPrefab": bullet("Orb"), "_BulletNum": 24, "_BulletSpeed": 2.0,
                                               "_HoleSize": 50, "_TargetTagName": "Player"}),
    "Random": ("ZepRandomShot", {"_BulletPrefab": bullet("Small"), "_BulletNum": 30, "_RandomCenterAngle": 180,
                                 "_RandomRangeSize": 120, "_RandomSpeedMin": 1.5, "_RandomSpeedMax": 3.5,
                                 "_RandomDelayMin": 0.01, "_RandomDelayMax": 0.04, "_EvenlyDistribute": True}),
    "Homing": ("ZepHomingShot", {"_BulletPrefab": bullet("Orb"), "_BulletNum": 5, "_BulletSpeed": 2.0,
                                 "_BetweenDelay": 0.3, "_HomingAngleSpeed": 45, "_TargetIsPlayerContain": True}),
    "WavingNway": ("ZepWavingNwayShot", {"_BulletPrefab": bullet("Star"), "_BulletNum": 60, "_BulletSpeed": 2.4,
                                         "_WayNum": 5, "_WaveCenterAngle": 180, "_WaveRangeSize": 60,
                                         "_WaveSpeed": 12, "_BetweenAngle": 14, "_NextLineDelay": 0.12}),
    "SinWaveNway": ("ZepSinWaveBulletNwayShot", {"_BulletPrefab": bullet("Needle"), "_BulletNum": 30,
                                                 "_BulletSpeed": 2.2, "_WayNum": 3, "_CenterAngle": 180,
                                                 "_WaveRangeSize": 50, "_WaveSpeed": 8, "_BetweenAngle": 30,
                                                 "_NextLineDelay": 0.2}),
    "SpreadNway": ("ZepSpreadNwayShot", {"_BulletPrefab": bullet("Small"), "_BulletNum": 40, "_BulletSpeed": 3.5,
                                         "_WayNum": 8, "_CenterAngle": 180, "_BetweenAngle": 9, "_DiffSpeed": 0.5}),
    "OverTakeNway": ("ZepOverTakeNwayShot", {"_BulletPrefab": bullet("Needle"), "_BulletNum": 30, "_BulletSpeed": 1.6,
                                             "_WayNum": 6, "_CenterAngle": 180, "_BetweenAngle": 11,
                                             "_DiffSpeed": 0.4, "_ShiftAngle": 4, "_NextLineDelay": 0.15}),
    "Paint": ("ZepPaintLockOnShot", {"_BulletPrefab": bullet("Small"), "_BulletSpeed": 2.2,
                                     "_PaintDataText": "Pindle/Paint/Skull", "_BetweenAngle": 4,
                                     "_NextLineDelay": 0.09, "_TargetTagName": "Player"}),
}


def shots():
    for name, (kind, fields) in SHOTS.items():
        write(f"Pindle/Prefabs/Shots/{name}.json", {
            "kind": "template", "name": name,
            "components": [{"type": kind, "fields": released(dict(fields))}]})


# Paint pictures: one of odd and one of even width; the even one is saved with "\r\n".
PICTURES = {
    "Skull": ("\n", [
        "# a skull, 9 wide",
        "  *****  ",
        " ******* ",
        "** *** **",
        "*********",
        " ** * ** ",
        "  * * *  "]),
    "Heart": ("\r\n", [
        "# a heart, 8 wide",
        " ** **  ",
        "******* ",
        "********",
        "# the lower half",
        " ****** ",
        "  ****  ",
        "   **   "]),
}


def pictures():
    for name, (end, lines) in PICTURES.items():
        target = CONTENT / f"Pindle/Paint/{name}.txt"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(end.join(lines).encode() + end.encode())


def gallery():
    """Six controllers in a grid (two columns, three rows), each firing on its own at a dummy
    target below the grid."""
    cells = [
        ("NwayLockOn", "SpiralMulti"),
        ("HoleCircle", "Random"),
        ("MyWaveBullet", "OverTakeNway"),
        ("WavingNway", "SpreadNway"),
        ("Paint", "SinWaveNway"),
        ("MyWaveLazeBullet", "Homing"),
    ]
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"orthographicSize": 4.8, "backgroundColor": "#0b1030"}}]},
        {"name": "Bullets", "components": [{"type": "BulletContainer"}]},
        {"name": "Target", "tag": "Player", "transform": {"position": [0, -4.3, 0]},
         "components": [
             {"type": "SpriteRenderer", "fields": {"sprite": "Art/Ships/Falcon", "sortingOrder": 5}}]},
    ]
    for index, pair in enumerate(cells):
        column, row = index % 2, index // 2
        x, y = (-1.35, 1.35)[column], (3.3, 0.6, -2.1)[row]
        components = [{"type": "ZepShotCtrl", "fields": {
            "_StartOnAwake": True, "_StartOnAwakeDelay": 0.1, "_Loop": True,
            "_ShotList": [{"_ShotObj": {"ref": f"#{name}"}, "_AfterDelay": 1.2} for name in pair]}}]
        for name in pair:
            kind, fields = SHOTS[name]
            fields = released(dict(fields), 1.6)
            fields["_BulletSpeed"] = min(fields.get("_BulletSpeed", 2), 1.4)
            # The dummy target is found by its tag; the gallery has no player root.
            if fields.get("_TargetIsPlayerContain"):
                fields.update({"_TargetIsPlayerContain": False, "_TargetTagName": "Player"})
            if "_RandomSpeedMax" in fields:
                fields.update({"_RandomSpeedMin": 0.8, "_RandomSpeedMax": 1.4})
            components.append({"type": kind, "id": name, "fields": fields})
        objects.append({"name": f"Cell{index + 1}", "transform": {"position": [x, y, 0]}, "components": components})
    write("Scenes/PatternGallery.json", {"kind": "scene", "objects": objects})


def main():
    bullets()
    shots()
    pictures()
    gallery()


if __name__ == "__main__":
    main()
