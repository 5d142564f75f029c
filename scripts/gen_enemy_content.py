#!/usr/bin/env python3
"""Writes the enemy content: the wing frames of each enemy kind (Art/Enemies/<Kind>_Fly1..3)
and its skeleton (Anim/Enemies/<Kind>), each kind's bullet with its art and kill effect, the
base enemy template, the enemy effects and the enemy shot sound.

Run from the repository root: scripts/gen_enemy_content.py. The JSON it writes is shipped.
"""
import json
import math
from pathlib import Path

from art_json import write, outline

CONTENT = Path(__file__).resolve().parent.parent / "content"

# kind: (world size in units, wing beat in seconds, body colour dark, body colour light, eye colour)
KINDS = {
    "Scout": (0.60, 0.30, "#7a1414", "#f05050", "#ffe060"),
    "Wasp": (0.65, 0.35, "#6a5a10", "#f0e040", "#202020"),
    "Drone": (0.70, 0.45, "#10506a", "#50d8f8", "#ffffff"),
    "Striker": (0.80, 0.40, "#103a70", "#4890ff", "#d0f0ff"),
    "Bulwark": (1.00, 0.70, "#1e5a18", "#60c850", "#ffe080"),
    "Reaper": (0.90, 0.50, "#401050", "#b050e0", "#ff4040"),
    "Golden": (0.75, 0.45, "#805010", "#ffc830", "#ffffff"),
    "Carrier": (1.20, 0.80, "#304848", "#80b0b0", "#ffd040"),
}
ORDER = ["Scout", "Wasp", "Drone", "Striker", "Bulwark", "Reaper", "Golden", "Carrier"]

PLAYER_LAYER_MASK = 1 << 9


def wing_points(cx, cy, span, lift, side):
    """A swept wing from the shoulder at (cx, cy): `lift` tilts its tip up (negative y in the
    canvas) or down."""
    tip_x = cx + side * span
    tip_y = cy - lift
    return [[cx, cy - span * 0.12], [tip_x, tip_y], [tip_x - side * span * 0.25, tip_y + span * 0.32],
            [cx, cy + span * 0.22]]


def bird_frame(kind, frame):
    size, _, dark, light, eye = KINDS[kind]
    w = round(size * 100)
    h = round(size * 90)
    cx, cy = w / 2, h * 0.52
    span = w * 0.46
    lift = {1: span * 0.55, 2: 0.0, 3: -span * 0.45}[frame]
    body = {"linear": {"from": [0, 0], "to": [0, h], "stops": [[0, light], [1, dark]]}}
    wing = {"linear": {"from": [cx, cy - span * 0.5], "to": [cx, cy + span * 0.5],
                       "stops": [[0, light], [1, dark]]}}
    shapes = []
    for side in (-1, 1):
        shapes.append({"type": "polygon", "points": wing_points(cx, cy, span, lift, side), "fill": wing,
                       "stroke": outline("#101010", 1.5)})
    # Body, tail and head: the nose is the sprite's +y (the canvas top).
    shapes.append({"type": "polygon",
                   "points": [[cx - w * 0.08, h * 0.78], [cx, h * 0.98], [cx + w * 0.08, h * 0.78]],
                   "fill": dark, "stroke": outline("#101010", 1.5)})
    shapes.append({"type": "ellipse", "center": [cx, cy + h * 0.06], "radii": [w * 0.13, h * 0.28],
                   "fill": body, "stroke": outline("#101010", 2)})
    head_y = h * 0.22
    shapes.append({"type": "circle", "center": [cx, head_y], "radius": w * 0.12, "fill": body,
                   "stroke": outline("#101010", 2)})
    shapes.append({"type": "polygon",
                   "points": [[cx - w * 0.04, head_y - w * 0.09], [cx, head_y - w * 0.2],
                              [cx + w * 0.04, head_y - w * 0.09]],
                   "fill": "#f0a020", "stroke": outline("#101010", 1)})
    for side in (-1, 1):
        ex = cx + side * w * 0.05
        shapes.append({"type": "circle", "center": [ex, head_y], "radius": max(w * 0.03, 2.0), "fill": eye,
                       "stroke": outline("#000000", 1)})
        shapes.append({"type": "circle", "center": [ex, head_y - 0.5], "radius": max(w * 0.012, 1.0),
                       "fill": "#000000"})
    return {"size": [w, h], "shapes": shapes}


def bullet_art(kind):
    _, _, dark, light, _ = KINDS[kind]
    return {"size": [22, 22], "shapes": [
        {"type": "circle", "center": [11, 11], "radius": 10,
         "fill": {"radial": {"center": [11, 11], "radius": 10,
                             "stops": [[0, "#ffffff"], [0.45, light], [1, dark]]}},
         "stroke": outline("#200808", 1)}]}


def burst(name, sprite, colour, count, life, speed, size, duration=0.5, gravity=None):
    main = {
        "duration": duration, "loop": False,
        "startLifetime": {"mode": "TwoConstants", "constantMin": life[0], "constantMax": life[1]},
        "startSpeed": {"mode": "TwoConstants", "constantMin": speed[0], "constantMax": speed[1]},
        "startSize": {"mode": "TwoConstants", "constantMin": size[0], "constantMax": size[1]},
        "startColor": {"mode": "Color", "color": colour},
        "maxParticles": count + 10,
    }
    if gravity is not None:
        main["gravityModifier"] = {"mode": "Constant", "constant": gravity}
    return {"type": "ParticleSystem", "fields": {
        "sortingOrder": 8, "sprite": sprite, "main": main,
        "emission": {"rateOverTime": {"mode": "Constant", "constant": 0},
                     "bursts": [{"time": 0, "count": {"mode": "Constant", "constant": count}}]},
        "shape": {"shapeType": "Circle", "radius": 0.1}}}


def effects():
    write("Pindle/Prefabs/Effects/EnemyDestroy.json", {
        "kind": "template", "name": "EnemyDestroy",
        "components": [burst("EnemyDestroy", "Art/Fx/Explosion", "#ffb050", 24, (0.25, 0.5), (1, 3), (0.25, 0.55)),
                       {"type": "AutoDel", "fields": {"delTime": 1}}]})
    write("Pindle/Prefabs/Effects/EnemyDeadBig.json", {
        "kind": "template", "name": "EnemyDeadBig",
        "components": [{"type": "AutoDel", "fields": {"delTime": 1.6}}],
        "children": [
            {"name": "Feathers", "components": [
                burst("Feathers", "Art/Fx/Feather", "#ffffff", 14, (0.8, 1.4), (0.5, 1.6), (0.12, 0.22), 1.0, 0.3)]},
            {"name": "Debris", "components": [
                burst("Debris", "Art/Fx/Debris", "#c0a080", 10, (0.5, 1.0), (1.5, 3.5), (0.08, 0.16), 1.0, 0.6)]}]})
    write("Pindle/Prefabs/Effects/BulletHit.json", {
        "kind": "template", "name": "BulletHit",
        "components": [burst("BulletHit", "Art/Fx/Spark", "#fff0c0", 8, (0.1, 0.25), (1, 2.5), (0.1, 0.2), 0.3),
                       {"type": "AutoDel", "fields": {"delTime": 0.5}}]})
    write("Art/Fx/Feather.json", {"size": [16, 28], "shapes": [
        {"type": "path", "d": "M 8 0 Q 16 10 9 28 L 7 28 Q 0 10 8 0 Z", "fill": "#f8f8f0",
         "stroke": outline("#808078", 1)},
        {"type": "path", "d": "M 8 2 L 8 28", "stroke": outline("#a0a098", 1)}]})
    write("Art/Fx/Debris.json", {"size": [14, 12], "shapes": [
        {"type": "polygon", "points": [[0, 4], [6, 0], [14, 3], [11, 12], [3, 10]], "fill": "#907050",
         "stroke": outline("#302010", 1)}]})


def kind_content(kind):
    size, beat, dark, light, _ = KINDS[kind]
    for frame in (1, 2, 3):
        write(f"Art/Enemies/{kind}_Fly{frame}.json", bird_frame(kind, frame))
    frames = [f"Art/Enemies/{kind}_Fly{f}" for f in (1, 2, 3, 2)]
    write(f"Anim/Enemies/{kind}.json", {"kind": "data", "type": "SkeletonDataAsset", "fields": {
        "size": [size, round(size * 0.9, 3)],
        "defaultSkin": "default",
        "skins": [{"name": "default", "sprite": f"Art/Enemies/{kind}_Fly2", "slot": "body"}],
        "slots": [{"name": "body", "color": "#ffffff"}],
        "animations": [{"name": "fly", "duration": beat, "frames": frames, "bob": 0.02, "pulse": 0.01}]}})
    write(f"Art/Bullets/Enemy_{kind}.json", bullet_art(kind))
    write(f"Pindle/Prefabs/Bullets/Enemy_{kind}.json", {
        "kind": "template", "name": f"Enemy_{kind}", "layer": 12,
        "components": [
            {"type": "SpriteRenderer", "fields": {"sprite": f"Art/Bullets/Enemy_{kind}", "sortingOrder": 6}},
            {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
            {"type": "CircleCollider2D", "fields": {"isTrigger": True, "radius": 0.09}},
            {"type": "BaseBullet", "fields": {
                "bulletEffectLayers": PLAYER_LAYER_MASK, "Dam": 10, "KillWhenOut": True, "AutoMove": True,
                "Speed": 3, "KillEffect": "Pindle/Prefabs/Effects/BulletHit"}}]})


def aura(zone_colour):
    return {"size": [96, 96], "shapes": [
        {"type": "circle", "center": [48, 48], "radius": 46,
         "fill": {"radial": {"center": [48, 48], "radius": 46,
                             "stops": [[0, zone_colour + "60"], [0.6, zone_colour + "30"], [1, zone_colour + "00"]]}}}]}


def base_enemy():
    zones = {"Zone1": "#80c0ff", "Zone2": "#ffa040", "Zone3": "#c060ff"}
    for name, colour in zones.items():
        write(f"Art/Enemies/Aura_{name}.json", aura(colour))
    write("Pindle/Audio/EnemyShot.json", {"kind": "clip", "layers": [
        {"wave": "square", "frequency": 900, "frequencyEnd": 420, "duration": 0.09, "volume": 0.18,
         "envelope": {"attack": 0.002, "decay": 0.03, "sustain": 0.4, "release": 0.04}}]})
    write("Pindle/Prefabs/Enemies/NormalEnemy.json", {
        "kind": "template", "name": "NormalEnemy", "tag": "Enemy", "layer": 8,
        "components": [
            {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
            {"type": "CircleCollider2D", "fields": {"isTrigger": True, "radius": 0.32}},
            # Fired by the enemy's own shot timer (ShotAll), so the controller never starts by
            # itself; every kind writes its bullet speed into the first shot, the aimed fan.
            {"type": "ZepShotCtrl", "id": "shots", "fields": {"_StartOnAwake": False, "_ShotList": [
                {"_ShotObj": {"ref": "#aimed"}, "_AfterDelay": 1}]}},
            {"type": "ZepNwayLockOnShot", "id": "aimed", "fields": {
                "_BulletPrefab": {"template": "Pindle/Prefabs/Bullets/Pattern_Small"}, "_BulletNum": 3,
                "_WayNum": 3, "_BetweenAngle": 14, "_TargetIsPlayerContain": True,
                "_UseAutoRelease": True, "_AutoReleaseTime": 6}},
            {"type": "NormalEnemy", "fields": {
                "HP": 3, "score": 10, "myShotType": "ZEPShot",
                "bulletPrefab": {"template": "Pindle/Prefabs/Bullets/Enemy_Scout"},
                "_zepShotCrl": {"ref": "#shots"},
                "_shootPoint": {"ref": "ShootPoint"},
                "DeadEffect": "Pindle/Prefabs/Effects/EnemyDeadBig",
                "Sound_shoot": "Pindle/Audio/EnemyShot",
                "ViewObject": {"ref": "ViewObject"},
                "data_ske": {"ref": "#skeleton"},
                "ZoneSpriteRender": {"ref": "#aura"},
                "ZoneSprites": [f"Art/Enemies/Aura_{name}" for name in zones],
                "readyShootEffect": {"ref": "ReadyShoot"}}}],
        "children": [
            {"name": "ViewObject", "children": [
                {"name": "Aura", "components": [
                    {"type": "SpriteRenderer", "id": "aura", "fields": {
                        "sprite": "Art/Enemies/Aura_Zone1", "sortingOrder": 3}}]},
                {"name": "Body", "components": [
                    {"type": "SkeletonAnimation", "id": "skeleton", "fields": {
                        "skeletonDataAsset": "Anim/Enemies/Scout", "AnimationName": "fly", "loop": True,
                        "sortingOrder": 4}}]}]},
            {"name": "ReadyShoot", "active": False, "transform": {"position": [0, -0.2]}, "components": [
                {"type": "SpriteRenderer", "fields": {"sprite": "Art/Fx/Glow", "sortingOrder": 5,
                                                      "color": "#ff6060c0"}},
                {"type": "TweenAnimation", "fields": {
                    "animationType": "Scale", "duration": 0.25, "endValueV3": [0.7, 0.7, 1], "loops": -1,
                    "loopType": "Yoyo", "easeType": "InOutSine"}}]},
            {"name": "ShootPoint", "transform": {"position": [0, -0.3]}}]})


def circle(cx, cy, r, n, start=90.0):
    return [[round(cx + r * math.cos(math.radians(start - 360.0 * i / n)), 3),
             round(cy + r * math.sin(math.radians(start - 360.0 * i / n)), 3), 0] for i in range(n)]


# The scene's named paths (x within +-2.7 on screen, y -4.8..4.8), entering from outside.
S_LEFT = [[-3.3, 3.6, 0], [-1.4, 3.3, 0], [1.6, 2.2, 0], [0.6, 0.7, 0], [-1.6, -0.3, 0], [-0.6, -2.2, 0],
          [1.8, -3.4, 0], [3.4, -4.4, 0]]
PATHS = {
    "1": {"points": S_LEFT},
    "2": {"points": [[-x, y, z] for x, y, z in S_LEFT]},
    "3": {"points": [[0, 5.3, 0], [0, 3.0, 0], [0.4, 1.3, 0], [1.3, 0.8, 0], [1.9, 1.8, 0], [1.3, 2.9, 0],
                     [0, 3.2, 0], [-1.3, 2.9, 0], [-1.9, 1.8, 0], [-1.3, 0.8, 0], [-0.4, 1.3, 0],
                     [-1.2, 3.6, 0], [-3.4, 5.2, 0]]},
    "4": {"points": circle(0, 1.6, 1.8, 12), "closed": True},
    "5": {"points": [[0, 1.6, 0], [1.2, 2.8, 0], [2.2, 1.6, 0], [1.2, 0.4, 0], [0, 1.6, 0], [-1.2, 2.8, 0],
                     [-2.2, 1.6, 0], [-1.2, 0.4, 0]], "closed": True},
    "6": {"points": [[-2.2, 5.2, 0], [2.2, 3.6, 0], [-2.2, 2.0, 0], [2.2, 0.4, 0], [-2.2, -1.2, 0],
                     [2.2, -2.8, 0], [-2.2, -4.4, 0], [0, -5.4, 0]], "pathType": "Linear"},
}


def scene():
    """The battle scene's enemy wiring: the base enemy, the records in ID order, the destroy
    effect, the enemies' sound source and the named paths."""
    path = CONTENT / "Scenes/Level.json"
    data = json.loads(path.read_text())
    objects = data["objects"]
    by_name = {o["name"]: o for o in objects}
    controller = by_name["Gameplay"]["components"][0]["fields"]
    controller["enemyBase"] = "Pindle/Prefabs/Enemies/NormalEnemy"
    controller["BulletPrefab"] = "Pindle/Prefabs/Bullets/Enemy_Scout"
    controller["enemiesNormalDB"] = [f"Data/Enemies/{kind}" for kind in ORDER]
    by_name["Effects"]["components"][0]["fields"]["EnemyDestroyEffectPrefab"] = "Pindle/Prefabs/Effects/EnemyDestroy"
    enemies = by_name["Enemies"]["components"]
    if not any(c["type"] == "AudioSource" for c in enemies):
        enemies.insert(0, {"type": "AudioSource", "fields": {"playOnAwake": False}})
    paths = {"name": "Paths", "children": [
        {"name": name, "components": [{"type": "TweenPath", "fields": {
            "id": name, "points": spec["points"], "pathType": spec.get("pathType", "CatmullRom"),
            "closed": spec.get("closed", False)}}]} for name, spec in PATHS.items()]}
    if "Paths" in by_name:
        objects[objects.index(by_name["Paths"])] = paths
    else:
        objects.insert(objects.index(by_name["Enemies"]) + 1, paths)
    path.write_text(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def main():
    for kind in ORDER:
        kind_content(kind)
    effects()
    base_enemy()
    scene()


if __name__ == "__main__":
    main()
