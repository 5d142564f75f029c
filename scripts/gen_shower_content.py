#!/usr/bin/env python3
"""Writes the special waves' content: the rock, gift and golden-bird art (Art/Showers), the
rock and gift templates, the golden bird and the captive-ship event (Pindle/Prefabs/Showers),
and their wiring in the battle scene: the rock and gift shower controllers and the golden
bird as top-level objects right after "Bullets", and the captive-ship template of the battle
controller.

Run from the repository root: scripts/gen_shower_content.py. The JSON it writes is shipped.
"""
import json
import math
import random
from pathlib import Path

from art_json import outline

CONTENT = Path(__file__).resolve().parent.parent / "content"
ENEMY_LAYER = 8
SHOWERS = "Pindle/Prefabs/Showers"


def write(path, data):
    target = CONTENT / path
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(json.dumps(data, indent=1) + "\n")


def rock_outline(cx, cy, r, n, rng, roughness):
    points = []
    for i in range(n):
        a = 2 * math.pi * i / n
        k = 1 + rng.uniform(-roughness, roughness)
        points.append([round(cx + r * k * math.cos(a), 1), round(cy + r * k * math.sin(a), 1)])
    return points


def rock_art(size, seed, light, dark):
    """A lumpy rock lit from the upper left: shaded body, craters with a lit rim, a glint."""
    rng = random.Random(seed)
    c = size / 2
    r = size * 0.43
    body = rock_outline(c, c, r, 11, rng, 0.16)
    shapes = [
        {"type": "polygon", "points": [[x + size * 0.03, y + size * 0.04] for x, y in body], "fill": "#00000050"},
        {"type": "polygon", "points": body,
         "fill": {"radial": {"center": [c - r * 0.35, c - r * 0.4], "radius": r * 1.5,
                             "stops": [[0, light], [0.55, dark], [1, "#201810"]]}},
         "stroke": outline("#1a120c", max(1.5, size / 40))},
    ]
    for i in range(3 if size > 60 else 2):
        cr = r * rng.uniform(0.14, 0.24)
        a = rng.uniform(0, 2 * math.pi)
        d = r * rng.uniform(0.2, 0.5)
        x, y = c + d * math.cos(a), c + d * math.sin(a)
        shapes.append({"type": "ellipse", "center": [round(x, 1), round(y, 1)], "radii": [round(cr, 1), round(cr * 0.8, 1)],
                       "fill": {"radial": {"center": [round(x + cr * 0.3, 1), round(y + cr * 0.3, 1)], "radius": cr * 1.2,
                                           "stops": [[0, "#2a1e14"], [0.7, "#4a3a2c"], [1, light]]}}})
    shapes.append({"type": "ellipse", "center": [round(c - r * 0.42, 1), round(c - r * 0.45, 1)],
                   "radii": [round(r * 0.2, 1), round(r * 0.1, 1)], "fill": "#ffffff40"})
    return {"size": [size, size], "shapes": shapes}


def gift_art(box_light, box_dark, ribbon_light, ribbon_dark):
    """A gift box seen from the front: shaded box, lid, a ribbon cross and a bow."""
    s = 64
    shapes = [
        {"type": "roundedRect", "rect": [10, 24, 44, 34], "radius": 3,
         "fill": {"linear": {"from": [10, 24], "to": [54, 58], "stops": [[0, box_light], [1, box_dark]]}},
         "stroke": outline("#20101880", 1.5)},
        {"type": "roundedRect", "rect": [7, 17, 50, 10], "radius": 3,
         "fill": {"linear": {"from": [7, 17], "to": [7, 27], "stops": [[0, box_light], [1, box_dark]]}},
         "stroke": outline("#20101880", 1.5)},
        {"type": "rect", "rect": [28, 17, 8, 41],
         "fill": {"linear": {"from": [28, 0], "to": [36, 0], "stops": [[0, ribbon_light], [1, ribbon_dark]]}}},
        {"type": "rect", "rect": [10, 36, 44, 6],
         "fill": {"linear": {"from": [0, 36], "to": [0, 42], "stops": [[0, ribbon_light], [1, ribbon_dark]]}}},
        {"type": "path", "d": "M 32 17 C 22 4 10 8 16 16 C 20 20 28 18 32 17 Z",
         "fill": {"linear": {"from": [12, 6], "to": [32, 18], "stops": [[0, ribbon_light], [1, ribbon_dark]]}},
         "stroke": outline("#20101860", 1)},
        {"type": "path", "d": "M 32 17 C 42 4 54 8 48 16 C 44 20 36 18 32 17 Z",
         "fill": {"linear": {"from": [52, 6], "to": [32, 18], "stops": [[0, ribbon_light], [1, ribbon_dark]]}},
         "stroke": outline("#20101860", 1)},
        {"type": "circle", "center": [32, 17], "radius": 3.5, "fill": ribbon_dark},
        {"type": "rect", "rect": [13, 27, 12, 3], "fill": "#ffffff40"},
    ]
    return {"size": [s, s], "shapes": shapes}


def golden_bird_art():
    """The golden bird from above: swept wings, a shaded body, a crest and bright eyes."""
    w, h = 110, 96
    cx, cy = w / 2, h / 2
    gold = {"linear": {"from": [0, 10], "to": [0, h - 10], "stops": [[0, "#fff2a0"], [0.5, "#ffc830"], [1, "#a06010"]]}}
    shapes = []
    for side in (-1, 1):
        tip = cx + side * 52
        shapes.append({"type": "path",
                       "d": f"M {cx} {cy - 6} Q {cx + side * 30} {cy - 30} {tip} {cy - 22} "
                            f"Q {cx + side * 40} {cy + 2} {cx + side * 6} {cy + 12} Z",
                       "fill": {"linear": {"from": [cx, cy - 20], "to": [tip, cy], "stops": [[0, "#ffe070"], [1, "#c07818"]]}},
                       "stroke": outline("#5a3408", 2)})
        for k in range(3):
            fx = cx + side * (20 + 10 * k)
            shapes.append({"type": "path", "d": f"M {fx} {cy - 12 - 3 * k} L {fx + side * 6} {cy - 2 - 2 * k}",
                           "stroke": outline("#8a5410c0", 1.5)})
    shapes += [
        {"type": "ellipse", "center": [cx, cy + 4], "radii": [14, 26], "fill": gold, "stroke": outline("#5a3408", 2)},
        {"type": "path", "d": f"M {cx - 8} {cy + 26} L {cx} {cy + 44} L {cx + 8} {cy + 26} Z",
         "fill": {"linear": {"from": [0, cy + 26], "to": [0, cy + 44], "stops": [[0, "#ffc830"], [1, "#a06010"]]}},
         "stroke": outline("#5a3408", 1.5)},
        {"type": "circle", "center": [cx, cy - 16], "radius": 11, "fill": gold, "stroke": outline("#5a3408", 2)},
        {"type": "path", "d": f"M {cx - 3} {cy - 26} L {cx} {cy - 38} L {cx + 3} {cy - 26} Z", "fill": "#ff9020"},
        {"type": "circle", "center": [cx - 4.5, cy - 18], "radius": 2.6, "fill": "#ffffff"},
        {"type": "circle", "center": [cx + 4.5, cy - 18], "radius": 2.6, "fill": "#ffffff"},
        {"type": "circle", "center": [cx - 4.5, cy - 18], "radius": 1.2, "fill": "#301800"},
        {"type": "circle", "center": [cx + 4.5, cy - 18], "radius": 1.2, "fill": "#301800"},
        {"type": "ellipse", "center": [cx - 5, cy - 2], "radii": [4, 10], "fill": "#ffffff50"},
    ]
    return {"size": [w, h], "shapes": shapes}


def sparkle_art():
    return {"size": [32, 32], "shapes": [
        {"type": "circle", "center": [16, 16], "radius": 15,
         "fill": {"radial": {"center": [16, 16], "radius": 15, "stops": [[0, "#fff6c0c0"], [0.5, "#ffd04060"], [1, "#ffd04000"]]}}},
        {"type": "polygon", "points": [[16, 2], [19, 13], [30, 16], [19, 19], [16, 30], [13, 19], [2, 16], [13, 13]],
         "fill": {"radial": {"center": [16, 16], "radius": 14, "stops": [[0, "#ffffff"], [1, "#ffd040"]]}}},
    ]}


GIFTS = [("#ff6070", "#a01830", "#fff080", "#d0a010"),
         ("#60b0ff", "#1850a0", "#ffffff", "#b0c0d8"),
         ("#70e070", "#1c7a28", "#ff60c0", "#a01870")]


def art():
    write("Art/Showers/RockBig.json", rock_art(96, 11, "#b09878", "#6a5440"))
    write("Art/Showers/RockSmall.json", rock_art(56, 23, "#a89080", "#5a4a3e"))
    for i, colours in enumerate(GIFTS, start=1):
        write(f"Art/Showers/Gift{i}.json", gift_art(*colours))
    write("Art/Showers/GoldenBird.json", golden_bird_art())
    write("Art/Showers/GoldSparkle.json", sparkle_art())


def templates():
    write(f"{SHOWERS}/Rock.json", {
        "kind": "template", "name": "Rock", "tag": "Enemy", "layer": ENEMY_LAYER,
        "components": [
            {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
            {"type": "CircleCollider2D", "id": "col", "fields": {"isTrigger": True, "radius": 0.4}},
            {"type": "SpriteRenderer", "id": "render", "fields": {"sprite": "Art/Showers/RockBig", "sortingOrder": 4}},
            {"type": "EnemyRock", "fields": {
                "HP": 3, "score": 0, "canShoot": False, "DeadEffect": "Pindle/Prefabs/Effects/EnemyDestroy",
                "_render": {"ref": "#render"}, "_col": {"ref": "#col"}}}]})
    write(f"{SHOWERS}/Gift.json", {
        "kind": "template", "name": "Gift", "tag": "Enemy", "layer": ENEMY_LAYER,
        "components": [
            {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
            {"type": "CircleCollider2D", "id": "col", "fields": {"isTrigger": True, "radius": 0.3}},
            {"type": "EnemyGift", "fields": {
                "HP": 2, "score": 0, "canShoot": False, "DeadEffect": "Pindle/Prefabs/Effects/EnemyDestroy",
                "coinPrefab": "Pindle/Prefabs/Items/Coin", "ViewObject": {"ref": "View"},
                "renderView": {"ref": "View"}, "_col": {"ref": "#col"}}}],
        "children": [
            {"name": "View", "components": [
                {"type": "SpriteRenderer", "fields": {"sprite": "Art/Showers/Gift1", "sortingOrder": 4}}]}]})
    dots = []
    for k, (x, y) in enumerate([(-0.45, 0.15), (0.45, 0.15), (0.0, -0.4)], start=1):
        dots.append({"name": f"Dot{k}", "transform": {"position": [x, y]}, "components": [
            {"type": "SpriteRenderer", "fields": {"sprite": "Art/Showers/GoldSparkle", "sortingOrder": 6}},
            {"type": "TweenAnimation", "fields": {
                "animationType": "Scale", "duration": 0.4 + 0.1 * k, "endValueV3": [0.4, 0.4, 1], "loops": -1,
                "loopType": "Yoyo", "easeType": "InOutSine", "autoPlay": False}}]})
    write(f"{SHOWERS}/GoldenBird.json", {
        "kind": "template", "name": "GoldenBird", "tag": "EnemyBonus", "layer": ENEMY_LAYER,
        "components": [
            {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
            {"type": "CircleCollider2D", "fields": {"isTrigger": True, "radius": 0.45}},
            {"type": "BrackleGoldController", "fields": {
                "canShoot": False, "HP": 1, "score": 0, "DistanceMinToPlayer": 1, "moveEaseType": "InOutSine",
                "item_gold": "Pindle/Prefabs/Items/GoldCoin", "maxItemDrop": 100, "maxTime": 10, "speedMove": 2,
                "viewBody": {"ref": "View"}, "dotMove": [{"ref": f"Dot{k}"} for k in (1, 2, 3)],
                "HomePosition": [0, 8, 0]}}],
        "children": [
            {"name": "View", "components": [
                {"type": "SpriteRenderer", "fields": {"sprite": "Art/Showers/GoldenBird", "sortingOrder": 5}},
                {"type": "Animator", "fields": {"controller": "Animators/Bird"}}]}] + dots})
    write(f"{SHOWERS}/EnemyDragShip.json", {
        "kind": "template", "name": "EnemyDragShip",
        "components": [{"type": "EnemyDragShipController", "fields": {
            "startPoint": [-3.4, 2.6, 0], "endPoint": [3.4, 2.6, 0], "timeMove": 5}}]})


def scene():
    path = CONTENT / "Scenes/Level.json"
    data = json.loads(path.read_text())
    objects = data["objects"]
    controller = objects[0]["components"][0]["fields"]
    controller["enemyDragShipPrefab"] = {"template": f"{SHOWERS}/EnemyDragShip"}
    rocks = {"name": "RockAttack", "transform": {"position": [0, 4.8]}, "components": [
        {"type": "RockAttackController", "fields": {
            "score_bigRock": 200, "score_smallRock": 50, "rockPrefab": f"{SHOWERS}/Rock",
            "rockInfors": [
                {"index": 0, "rockSprite": "Art/Showers/RockBig", "radius": 0.42, "HP": 6},
                {"index": 1, "rockSprite": "Art/Showers/RockSmall", "radius": 0.25, "HP": 2}]}}]}
    gifts = {"name": "GiftAttack", "transform": {"position": [0, 4.8]}, "components": [
        {"type": "GiftAttackController", "fields": {
            "giftPrefab": f"{SHOWERS}/Gift",
            "giftInfors": [
                {"scale": 1.0, "HP": 3, "coinDrop": {"min": 2, "max": 4}},
                {"scale": 1.3, "HP": 6, "coinDrop": {"min": 4, "max": 7}},
                {"scale": 0.8, "HP": 1, "coinDrop": {"min": 1, "max": 2}}],
            "sprite_gifts": [f"Art/Showers/Gift{i}" for i in (1, 2, 3)]}}]}
    bird = {"template": f"{SHOWERS}/GoldenBird", "name": "GoldenBird"}
    names = {"RockAttack", "GiftAttack", "GoldenBird"}
    objects[:] = [o for o in objects if o.get("name") not in names]
    at = next(i for i, o in enumerate(objects) if o.get("name") == "Bullets") + 1
    objects[at:at] = [rocks, gifts, bird]
    path.write_text(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def main():
    art()
    templates()
    scene()


if __name__ == "__main__":
    main()
