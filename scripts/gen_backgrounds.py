#!/usr/bin/env python3
"""Writes the battle's scenery: the vector art under content/Art/Backgrounds, the "Background"
object of content/Scenes/Level.json (placed right after "mapRoot"), and the lands of the older
zone map, "Data/Lands/Land1" to "Land3", each with its winding path of level nodes (6, 8 and 10)
and its decoration template.

Four backgrounds, by index: 0 a night sky (endless and online runs), 1 a sea, 2 farm land, 3 rough
land of canyons and lava. Each has a ground sprite of one tile repeated that scrolls and jumps
back by one tile height, so its tile must match top to bottom (nothing but a river crossing
the tile's middle touches its top or bottom edge);
single scrolling pieces (islands, villages, mesas, a planet) that enter above the view and leave
below it at their own speeds; and decorations that slide down per frame and come back at the top.

The sea is the first zone's, which the headless battle checks read, so its colours are held to
two rules (checked below): no channel above 110, so fire and ships stay the brightest things on
screen; and none is a light grey, violet or blue (red above 45, blue above 45 and green less than
50 above blue), which the ship's and the enemies' blue glows would turn into the ship's colours.

Run from the repository root: scripts/gen_backgrounds.py
"""
import json
import math
import re
import random
from pathlib import Path

from art_json import linear, radial

ROOT = Path(__file__).resolve().parent.parent
ART = ROOT / "content" / "Art" / "Backgrounds"
SCENE = ROOT / "content" / "Scenes" / "Level.json"
DECOR_DIR = ROOT / "content" / "Pindle" / "Prefabs" / "Backgrounds"
LAND_DIR = ROOT / "content" / "Data" / "Lands"
# The older level map's node template (scripts/gen_older_flow.py writes it) and the node counts.
LEVEL_NODE = "Pindle/Prefabs/Lands/LevelNode"
LAND_NODES = [6, 8, 10]

PPU = 50                   # art pixels per world unit (the screen shows 100 per unit)
TILE_W, TILE_H = 300, 480  # one ground tile: 6 x 9.6 units, wider than the 5.4-unit view
TILE_UNITS = TILE_H / PPU
# The ground is one sprite of the tile drawn over and over, two tile heights and a margin tall,
# so no sprite edge ever crosses the view (a filtered edge would show as a dark seam).
MARGIN = 5
GROUND_H = 2 * TILE_H + 2 * MARGIN
VIEW_TOP = 4.8

# Sorting orders on the default layer, under everything the battle draws.
ORDER_GROUND, ORDER_FAR, ORDER_NEAR, ORDER_DECOR, ORDER_CLOUD = -100, -96, -92, -88, -84


def stroke(color, width):
    return {"color": color, "width": width}


def blob(cx, cy, rx, ry, rng, points=9, wobble=0.18):
    """A closed smooth outline around (cx, cy): quadratic curves through midpoints."""
    pts = []
    for k in range(points):
        a = 2 * math.pi * k / points
        f = 1 + rng.uniform(-wobble, wobble)
        pts.append((cx + math.cos(a) * rx * f, cy + math.sin(a) * ry * f))
    mids = [((pts[k][0] + pts[(k + 1) % points][0]) / 2, (pts[k][1] + pts[(k + 1) % points][1]) / 2)
            for k in range(points)]
    d = f"M {mids[-1][0]:.1f} {mids[-1][1]:.1f}"
    for k in range(points):
        d += f" Q {pts[k][0]:.1f} {pts[k][1]:.1f} {mids[k][0]:.1f} {mids[k][1]:.1f}"
    return d + " Z"


def river_path(x, rng, sway=26, steps=6):
    """A path from the tile's top to its bottom, entering and leaving at x going straight down."""
    d = f"M {x} -2"
    y = -2.0
    step = (TILE_H + 4) / steps
    for k in range(steps):
        ny = y + step
        cx = x + (rng.uniform(-sway, sway) if 0 < k < steps - 1 else 0)
        d += f" Q {cx:.1f} {y + step / 2:.1f} {x if k == steps - 1 else x + rng.uniform(-sway, sway) / 2:.1f} {ny:.1f}"
        y = ny
    return d


def dusk_safe(colour):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return max(r, g, b) <= 110 and (r <= 45 or b <= 45 or g - b >= 50)


def write_art(name, size, shapes, ppu=PPU):
    art = {"size": list(size), "pixelsPerUnit": ppu, "shapes": shapes}
    if name.startswith("Sea_"):
        bad = sorted({c for c in re.findall(r"#[0-9a-fA-F]{6}", json.dumps(shapes)) if not dusk_safe(c)})
        if bad:
            raise SystemExit(f"{name}: colours too light for the first zone: {bad}")
    ART.mkdir(parents=True, exist_ok=True)
    (ART / f"{name}.json").write_text(json.dumps(art, indent=1) + "\n")
    return f"Art/Backgrounds/{name}"


def shifted(shape, dy):
    """The shape moved down by dy canvas pixels."""
    out = json.loads(json.dumps(shape))

    def move(point):
        return [point[0], round(point[1] + dy, 2)]

    for key in ("center", "from", "to"):
        if key in out:
            out[key] = move(out[key])
    if "rect" in out:
        out["rect"] = [out["rect"][0], round(out["rect"][1] + dy, 2)] + out["rect"][2:]
    if "points" in out:
        out["points"] = [move(point) for point in out["points"]]
    if "d" in out:  # absolute commands carry x y pairs; relative ones move with their start
        parts, command, index = re.findall(r"[A-Za-z]|-?[0-9.]+", out["d"]), "", 0
        for k, part in enumerate(parts):
            if part.isalpha():
                command, index = part, 0
                continue
            if command.isupper() and index % 2 == 1:
                parts[k] = f"{float(part) + dy:.1f}"
            index += 1
        out["d"] = " ".join(parts)
    for key in ("fill",):
        gradient = out.get(key)
        if isinstance(gradient, dict):
            for inner in gradient.values():
                for point in ("from", "to", "center"):
                    if point in inner:
                        inner[point] = move(inner[point])
    return out


def write_ground(name, tile):
    """The tile repeated down a canvas of GROUND_H, starting MARGIN above the first full copy.
    Each shape's copies are painted together, so the layered strokes of a river join over the
    seams as they do inside a tile."""
    shapes = [shifted(shape, MARGIN + k * TILE_H) for shape in tile for k in (-1, 0, 1, 2)]
    return write_art(name, (TILE_W, GROUND_H), shapes)


# ---- art: night sky

def night_art(rng):
    sky = [{"type": "rect", "rect": [0, 0, TILE_W, TILE_H],
            "fill": linear(0, 0, TILE_W, 0, [[0, "#0c0618"], [0.5, "#150a28"], [1, "#0c0618"]])}]
    for cx, cy, r, colour in [(90, 150, 120, "#5a2a7a"), (220, 330, 140, "#1e4a6a"), (160, 240, 90, "#7a2a5a")]:
        sky.append({"type": "circle", "center": [cx, cy], "radius": r,
                    "fill": radial(cx, cy, r, [[0, colour + "70"], [0.5, colour + "30"], [1, colour + "00"]])})
    for _ in range(140):
        x, y, r = rng.uniform(2, TILE_W - 2), rng.uniform(3, TILE_H - 3), rng.choice([0.6, 0.8, 1.0, 1.3])
        sky.append({"type": "circle", "center": [round(x, 1), round(y, 1)], "radius": r,
                    "fill": rng.choice(["#c8c0e0", "#e0d8c0", "#a0b0d8"])})
    ground = write_ground("Night_Sky", sky)

    near = []
    for _ in range(40):
        x, y = rng.uniform(8, TILE_W - 8), rng.uniform(8, TILE_H - 8)
        near.append({"type": "circle", "center": [round(x, 1), round(y, 1)], "radius": 5,
                     "fill": radial(x, y, 5, [[0, "#fff8e8c0"], [0.3, "#c8b8ff50"], [1, "#c8b8ff00"]])})
        near.append({"type": "circle", "center": [round(x, 1), round(y, 1)], "radius": 1.2, "fill": "#fffaf0"})
    stars = write_art("Night_Stars", (TILE_W, TILE_H), near)

    planet = [
        {"type": "circle", "center": [80, 80], "radius": 78,
         "fill": radial(80, 80, 78, [[0.8, "#6a8ad000"], [0.9, "#6a8ad040"], [1, "#6a8ad000"]])},
        {"type": "circle", "center": [80, 80], "radius": 64,
         "fill": linear(30, 30, 130, 130, [[0, "#c88a5a"], [0.45, "#8a4a3a"], [1, "#2a1020"]]),
         "stroke": stroke("#1a0a18", 2)},
    ]
    for y, w, c in [(52, 8, "#b0704a80"), (72, 6, "#6a302a90"), (94, 10, "#a05a4080"), (112, 5, "#5a283080")]:
        planet.append({"type": "path", "d": f"M 22 {y} Q 80 {y + 14} 138 {y - 4}", "stroke": stroke(c, w)})
    planet += [
        {"type": "path", "d": "M 96 18 Q 150 40 140 100 Q 124 146 70 144 Q 124 106 96 18 Z", "fill": "#10061090"},
        {"type": "ellipse", "center": [80, 84], "radii": [76, 14], "stroke": stroke("#d8b89060", 3)},
    ]
    far = write_art("Night_Planet", (160, 160), planet, ppu=75)

    rocks = []
    for k, (w, h) in enumerate([(44, 36), (30, 26)]):
        shapes = [
            {"type": "path", "d": blob(w / 2, h / 2, w / 2 - 3, h / 2 - 3, rng, 8, 0.25),
             "fill": linear(0, 0, w, h, [[0, "#8a7a6a"], [0.5, "#4a3e36"], [1, "#1e1814"]]),
             "stroke": stroke("#120e0c", 1.5)},
            {"type": "circle", "center": [w * 0.6, h * 0.45], "radius": w * 0.12, "fill": "#2a221e",
             "stroke": stroke("#6a5a4e80", 1)},
            {"type": "circle", "center": [w * 0.35, h * 0.62], "radius": w * 0.07, "fill": "#2a221e"},
        ]
        rocks.append(write_art(f"Night_Rock{k + 1}", (w, h), shapes))
    return {"ground": ground, "layers": [(stars, 0.4)], "far": [(far, 1.3, 0.16)],
            "decor": [(rocks[0], 0.022, -1.5, 6.0), (rocks[1], 0.03, 1.6, 7.5)]}


# ---- art: sea (dusky: see the module note)

def sea_art(rng):
    tile = [{"type": "rect", "rect": [0, 0, TILE_W, TILE_H],
             "fill": linear(0, 0, TILE_W, 0, [[0, "#08203a"], [0.5, "#0c2c48"], [1, "#08203a"]])}]
    for _ in range(6):
        cx, cy, r = rng.uniform(40, 260), rng.uniform(80, 400), rng.uniform(40, 70)
        tile.append({"type": "circle", "center": [round(cx), round(cy)], "radius": round(r),
                     "fill": radial(cx, cy, r, [[0, "#04142680"], [1, "#04142600"]])})
    for _ in range(70):
        x, y, w = rng.uniform(10, TILE_W - 30), rng.uniform(8, TILE_H - 8), rng.uniform(10, 22)
        tile.append({"type": "path", "d": f"M {x:.1f} {y:.1f} Q {x + w / 2:.1f} {y - 4:.1f} {x + w:.1f} {y:.1f}",
                     "stroke": stroke(rng.choice(["#285f6a", "#1e4e60", "#285868"]), 1.6)})
    ground = write_ground("Sea_Water", tile)

    islands = []
    for k, (w, h) in enumerate([(130, 110), (96, 84), (70, 60)]):
        cx, cy = w / 2, h / 2
        outline = blob(cx, cy, w / 2 - 16, h / 2 - 14, rng, 10, 0.2)
        shapes = [
            {"type": "ellipse", "center": [cx, cy], "radii": [w / 2 - 1, h / 2 - 1],
             "fill": radial(cx, cy, w / 2, [[0.45, "#1e6a6a90"], [0.8, "#1a5a6240"], [1, "#1a5a6200"]])},
            {"type": "path", "d": outline, "fill": "#6e642c", "stroke": stroke("#2a4a4a", 2)},
            {"type": "path", "d": blob(cx + 2, cy - 2, w / 2 - 26, h / 2 - 24, rng, 9, 0.22),
             "fill": linear(0, 0, w, h, [[0, "#3a6a30"], [0.6, "#24461e"], [1, "#16301a"]]),
             "stroke": stroke("#10200e", 1.5)},
        ]
        for _ in range(4 + k):
            px, py = cx + rng.uniform(-w / 5, w / 5), cy + rng.uniform(-h / 6, h / 6)
            shapes.append({"type": "circle", "center": [round(px, 1), round(py, 1)], "radius": 5,
                           "fill": radial(px - 1.5, py - 1.5, 6, [[0, "#406a34"], [1, "#1a3418"]])})
        islands.append(write_art(f"Sea_Island{k + 1}", (w, h), shapes))

    shadow = write_art("Sea_CloudShadow", (180, 100), [
        {"type": "path", "d": blob(90, 50, 80, 40, rng, 11, 0.2),
         "fill": radial(90, 50, 85, [[0, "#00000050"], [0.7, "#00000030"], [1, "#00000000"]])}])

    boat = write_art("Sea_Boat", (24, 60), [
        {"type": "path", "d": "M 12 58 Q 4 50 6 40 L 18 40 Q 20 50 12 58 Z", "fill": "#1e4e6030"},
        {"type": "path", "d": "M 12 4 Q 20 14 19 30 L 18 44 L 6 44 L 5 30 Q 4 14 12 4 Z",
         "fill": linear(4, 0, 20, 0, [[0, "#3a2414"], [0.5, "#6a4426"], [1, "#2a180e"]]),
         "stroke": stroke("#140c06", 1.2)},
        {"type": "path", "d": "M 12 12 L 17 30 L 7 30 Z", "fill": "#6e6428", "stroke": stroke("#2a2620", 1)},
    ], ppu=90)
    gull = write_art("Sea_Gull", (28, 14), [
        {"type": "path", "d": "M 1 8 Q 7 1 14 8 Q 21 1 27 8 Q 21 5 14 11 Q 7 5 1 8 Z",
         "fill": "#3c3a2a", "stroke": stroke("#1a1a1a", 1)}], ppu=70)
    cloud = cloud_art("Sea_Cloud", rng, "#6e5a28", "#2c282c", 0.8)
    return {"ground": ground, "layers": [],
            "far": [(islands[0], 0.35, 0.0), (islands[1], -1.4, 5.5), (islands[2], 1.6, 11.0)],
            "near": [(shadow, -0.8, 2.0), (shadow, 1.2, 9.0)],
            "decor": [(boat, 0.012, -1.0, 2.0), (boat, 0.015, 1.5, 7.0), (gull, 0.02, 0.5, 4.0),
                      (cloud, 0.028, -1.2, 6.0), (cloud, 0.034, 1.4, 9.0)]}


def cloud_art(name, rng, lit, shade, opacity):
    """One bumpy outline (so the cloud's parts never add up where they overlap) and a lit crown."""
    return write_art(name, (140, 80), [
        {"type": "path", "d": blob(70, 42, 62, 30, rng, 13, 0.14),
         "fill": radial(50, 26, 90, [[0, lit], [1, shade]]), "stroke": stroke(shade, 1.5), "opacity": opacity},
        {"type": "path", "d": blob(62, 34, 34, 14, rng, 9, 0.12),
         "fill": radial(56, 28, 36, [[0, lit], [1, lit + "00"]]), "opacity": opacity},
    ])


# ---- art: farm land

def land_art(rng):
    tile = [{"type": "rect", "rect": [0, 0, TILE_W, TILE_H],
             "fill": linear(0, 0, TILE_W, 0, [[0, "#26381c"], [0.5, "#2e4420"], [1, "#26381c"]])}]
    fields = ["#4a4a22", "#3a4a1e", "#52462a", "#2e4a26", "#48502a"]
    for row in range(6):
        y = 14 + row * 76
        x = 6
        while x < TILE_W - 30:
            w = rng.uniform(40, 80)
            h = rng.uniform(56, 68)
            skew = rng.uniform(-6, 6)
            pts = [[x, y], [x + w, y + skew], [x + w - 2, y + h + skew], [x + 2, y + h]]
            colour = rng.choice(fields)
            tile.append({"type": "polygon", "points": [[round(a, 1), round(b, 1)] for a, b in pts],
                         "fill": linear(x, y, x + w, y + h, [[0, colour], [1, "#22301a"]]),
                         "stroke": stroke("#1a2612", 1.5)})
            for k in range(1, 4):  # furrows
                fy = y + h * k / 4
                tile.append({"type": "path", "d": f"M {x + 4:.1f} {fy:.1f} L {x + w - 4:.1f} {fy + skew * k / 4:.1f}",
                             "stroke": stroke("#00000030", 1)})
            x += w + rng.uniform(6, 14)
    for _ in range(5):
        cx, cy = rng.uniform(30, 270), rng.uniform(40, 440)
        for _ in range(7):
            px, py = cx + rng.uniform(-18, 18), cy + rng.uniform(-16, 16)
            tile.append({"type": "circle", "center": [round(px, 1), round(py, 1)], "radius": 8,
                         "fill": radial(px - 3, py - 3, 10, [[0, "#3e6a2a"], [1, "#142a10"]]),
                         "stroke": stroke("#0e1a0a", 1)})
    river = river_path(TILE_W // 2, rng)
    for y in (130, 350):  # roads across, with a bridge over the river
        road = f"M -2 {y} Q 80 {y - 18} {TILE_W // 2} {y} Q 220 {y + 18} {TILE_W + 2} {y}"
        tile += [{"type": "path", "d": road, "stroke": stroke("#2a2418", 9)},
                 {"type": "path", "d": road, "stroke": stroke("#6a5e48", 6)}]
    tile += [{"type": "path", "d": river, "stroke": stroke("#3a4a2a", 22)},
             {"type": "path", "d": river, "stroke": stroke("#1c3e5a", 16)},
             {"type": "path", "d": river, "stroke": stroke("#2a5a78", 5)}]
    for y in (130, 350):
        tile.append({"type": "roundedRect", "rect": [TILE_W // 2 - 16, y - 6, 32, 12], "radius": 3,
                     "fill": linear(0, y - 6, 0, y + 6, [[0, "#8a7a60"], [1, "#4a3e30"]]),
                     "stroke": stroke("#1a140e", 1.5)})
    ground = write_ground("Land_Fields", tile)

    villages = []
    for k in range(2):
        shapes = [{"type": "path", "d": blob(60, 50, 54, 42, rng, 10, 0.15), "fill": "#3a3a26a0"}]
        for _ in range(9):
            x, y = rng.uniform(18, 92), rng.uniform(16, 76)
            shapes.append({"type": "rect", "rect": [round(x, 1), round(y + 6, 1), 12, 9], "fill": "#6a6050",
                           "stroke": stroke("#1a140e", 1)})
            shapes.append({"type": "polygon", "points": [[x - 1, y + 7], [x + 6, y], [x + 13, y + 7]],
                           "fill": linear(x, y, x + 12, y + 8, [[0, "#8a4a2a"], [1, "#4a2414"]]),
                           "stroke": stroke("#1a0e08", 1)})
        villages.append(write_art(f"Land_Village{k + 1}", (120, 100), shapes))
    bird = write_art("Land_Bird", (22, 12), [
        {"type": "path", "d": "M 1 7 Q 6 1 11 7 Q 16 1 21 7 Q 16 4 11 10 Q 6 4 1 7 Z",
         "fill": "#1a1a1e", "stroke": stroke("#000000", 0.8)}], ppu=60)
    cloud = cloud_art("Land_Cloud", rng, "#f0ebe4", "#8a8898", 0.6)
    return {"ground": ground, "layers": [],
            "far": [(villages[0], -1.2, 0.0), (villages[1], 1.3, 6.5)],
            "near": [],
            "decor": [(bird, 0.022, -0.5, 1.0), (bird, 0.026, 1.0, 3.0), (cloud, 0.03, -1.0, 5.0),
                      (cloud, 0.036, 1.5, 9.0)]}


# ---- art: rough land

def rough_art(rng):
    tile = [{"type": "rect", "rect": [0, 0, TILE_W, TILE_H],
             "fill": linear(0, 0, TILE_W, 0, [[0, "#241a18"], [0.5, "#34261e"], [1, "#241a18"]])}]
    for _ in range(7):  # ridges with a lit and a shaded flank
        cx, cy, w = rng.uniform(30, 270), rng.uniform(50, 430), rng.uniform(40, 70)
        tile.append({"type": "polygon", "points": [[cx - w, cy + 20], [cx, cy - 26], [cx, cy + 24]],
                     "fill": linear(cx - w / 2, cy + 22, cx, cy - 26, [[0, "#3a2a20"], [1, "#7a5e44"]]),
                     "stroke": stroke("#140e0a", 1.5)})
        tile.append({"type": "polygon", "points": [[cx, cy - 26], [cx + w, cy + 18], [cx, cy + 24]],
                     "fill": linear(cx, cy - 26, cx + w / 2, cy + 22, [[0, "#2a1e18"], [1, "#140e0c"]]),
                     "stroke": stroke("#140e0a", 1.5)})
    for _ in range(18):  # cracks
        x, y = rng.uniform(10, 290), rng.uniform(10, 440)
        tile.append({"type": "path", "d": f"M {x:.1f} {y:.1f} l {rng.uniform(-14, 14):.1f} {rng.uniform(6, 16):.1f} "
                                          f"l {rng.uniform(-10, 10):.1f} {rng.uniform(6, 14):.1f}",
                     "stroke": stroke("#120c0a", 1.5)})
    lava = river_path(TILE_W // 2, rng, 34)
    tile += [{"type": "path", "d": lava, "stroke": stroke("#3a1008", 26)},
             {"type": "path", "d": lava, "stroke": stroke("#9a2a0a", 16)},
             {"type": "path", "d": lava, "stroke": stroke("#e86a1a", 7)},
             {"type": "path", "d": lava, "stroke": stroke("#ffc060", 2)}]
    ground = write_ground("Rough_Canyon", tile)

    mesas = []
    for k, (w, h) in enumerate([(120, 96), (90, 74)]):
        shapes = [
            {"type": "ellipse", "center": [w / 2 + 6, h / 2 + 6], "radii": [w / 2 - 6, h / 2 - 6], "fill": "#00000060"},
            {"type": "path", "d": blob(w / 2, h / 2, w / 2 - 8, h / 2 - 8, rng, 9, 0.2),
             "fill": linear(0, 0, w, h, [[0, "#8a6a4a"], [0.5, "#5a4030"], [1, "#2a1c14"]]),
             "stroke": stroke("#140c08", 2)},
            {"type": "path", "d": blob(w / 2 - 4, h / 2 - 4, w / 2 - 22, h / 2 - 20, rng, 8, 0.2),
             "fill": linear(0, 0, w, h, [[0, "#9a7a56"], [1, "#6a4c34"]]), "stroke": stroke("#3a2818", 1.2)},
        ]
        if k == 0:
            shapes.append({"type": "circle", "center": [w * 0.6, h * 0.55], "radius": 9,
                           "fill": radial(w * 0.6, h * 0.55, 10, [[0, "#ffd070"], [0.5, "#e0501a"], [1, "#5a1a08"]])})
        mesas.append(write_art(f"Rough_Mesa{k + 1}", (w, h), shapes))
    rock = write_art("Rough_Rock", (34, 28), [
        {"type": "path", "d": blob(17, 14, 14, 11, rng, 7, 0.25),
         "fill": linear(0, 0, 34, 28, [[0, "#7a6a5e"], [0.5, "#3e322a"], [1, "#1a1410"]]),
         "stroke": stroke("#0a0806", 1.5)}])
    ash = cloud_art("Rough_Ash", rng, "#6a5a56", "#2a2020", 0.6)
    return {"ground": ground, "layers": [],
            "far": [(mesas[0], -1.3, 0.5), (mesas[1], 1.4, 7.0)],
            "near": [],
            "decor": [(rock, 0.024, -1.0, 2.0), (rock, 0.03, 1.2, 6.0), (ash, 0.032, 0.0, 8.0)]}


# ---- the scene objects

def renderer(sprite, order, flip=False):
    fields = {"sprite": sprite, "sortingOrder": order}
    if flip:
        fields["flipX"] = True
    return {"type": "SpriteRenderer", "fields": fields}


def scroller(start, end, speed):
    return {"type": "BackgroundObject", "fields": {"startPos": [0, start, 0], "endPos": [0, end, 0], "speedMove": speed}}


def background(name, art, speeds):
    ground_speed, far_speed, near_speed = speeds
    children = [{
        "name": "Ground",
        "components": [scroller(-TILE_UNITS, 0, ground_speed)],
        "children": [{"name": "Tiles", "transform": {"position": [0, VIEW_TOP, 0]},
                      "components": [renderer(art["ground"], ORDER_GROUND)]}],
    }]
    for k, (sprite, speed) in enumerate(art["layers"]):  # more tiled columns over the ground
        children.append({
            "name": f"Layer{k + 1}",
            "components": [scroller(-TILE_UNITS, 0, speed)],
            "children": [
                {"name": "Tile1", "components": [renderer(sprite, ORDER_FAR)]},
                {"name": "Tile2", "transform": {"position": [0, TILE_UNITS, 0]},
                 "components": [renderer(sprite, ORDER_FAR, flip=True)]},
            ],
        })
    # A piece placed at y scrolls to below the view, jumps above it and scrolls down again.
    for group, speed, order in (("far", far_speed, ORDER_NEAR - 2), ("near", near_speed, ORDER_NEAR)):
        for k, entry in enumerate(art.get(group, [])):
            sprite, x, y = entry[:3]
            children.append({
                "name": f"{group.capitalize()}{k + 1}",
                "transform": {"position": [x, y, 0]},
                "components": [renderer(sprite, order), scroller(-8 - y, 8 - y, speed)],
            })
    decor = []
    for k, (sprite, speed, x, y) in enumerate(art["decor"]):
        order = ORDER_CLOUD if "Cloud" in sprite or "Ash" in sprite else ORDER_DECOR
        decor.append({
            "name": f"Decor{k + 1}",
            "transform": {"position": [x, VIEW_TOP + 1 + y, 0]},
            "components": [renderer(sprite, order), {"type": "DecorMove", "fields": {"Speed": speed}}],
        })
    children.append({"name": "Decor", "children": decor})
    return {"name": name, "active": False, "components": [{"type": "BackgroundObjectParent"}], "children": children}


def main():
    rng = random.Random(20)
    arts = [night_art(rng), sea_art(rng), land_art(rng), rough_art(rng)]
    names = ["NightSky", "Sea", "Land", "RoughLand"]
    # Ground, far pieces and near pieces, world units per second.
    speeds = [(0.2, 0.35, 0.5), (0.3, 0.45, 0.7), (0.35, 0.5, 0.7), (0.3, 0.45, 0.6)]
    container = {
        "name": "Backgrounds",
        "components": [{"type": "BackgroundContainer", "fields": {
            "backgrounds": [{"ref": f"Background/Backgrounds/{n}"} for n in names],
            "backgroundsObject": []}}],
        "children": [background(n, a, s) for n, a, s in zip(names, arts, speeds)],
    }
    root = {"name": "Background", "components": [{"type": "BackgroundMove"}],
            "children": [container, {"name": "LandDecor", "components": [{"type": "DecorManager"}]}]}

    scene = json.loads(SCENE.read_text())
    objects = [o for o in scene["objects"] if o.get("name") != "Background"]
    at = next(i for i, o in enumerate(objects) if o.get("name") == "mapRoot") + 1
    objects.insert(at, root)
    scene["objects"] = objects
    SCENE.write_text(json.dumps(scene, indent=1))

    clouds = [cloud_art("Land1_Cloud", rng, "#e0d8d0", "#7a7888", 0.5),
              cloud_art("Land2_Cloud", rng, "#f0dcc0", "#8a6a58", 0.5),
              cloud_art("Land3_Cloud", rng, "#d8e4f4", "#6a7898", 0.5)]
    for zone, (cloud, nodes) in enumerate(zip(clouds, LAND_NODES), start=1):
        write_land(zone, cloud, nodes)


def land_map(zone, nodes):
    """A serpentine path up the 540 x 960 map panel: rows of three nodes, left to right, then
    right to left, each node nudged off the grid so the path winds."""
    columns, left, step, low, high = 3, 120, 150, 220, 660
    rows = (nodes + columns - 1) // columns
    rise = min(190.0, (high - low) / max(1, rows - 1))
    bottom = (low + high - rise * (rows - 1)) / 2
    rng = random.Random(100 + zone)
    points = []
    for i in range(nodes):
        row, col = divmod(i, columns)
        if row % 2:
            col = columns - 1 - col
        x = left + col * step + rng.uniform(-22, 22)
        y = bottom + row * rise + rng.uniform(-18, 18) + (30 if col == 1 else 0)
        points.append({"position": [round(x, 1), round(y, 1)], "levelName": f"{zone}-{i + 1}"})
    return points


def write_land(zone, cloud, nodes):
    decor = f"LandDecor{zone}"
    DECOR_DIR.mkdir(parents=True, exist_ok=True)
    (DECOR_DIR / f"{decor}.json").write_text(json.dumps({
        "kind": "template", "name": decor,
        "children": [{"name": f"Cloud{k + 1}", "transform": {"position": [x, VIEW_TOP + 2 + k * 3, 0]},
                      "components": [renderer(cloud, ORDER_CLOUD), {"type": "DecorMove", "fields": {"Speed": s}}]}
                     for k, (x, s) in enumerate([(-1.0, 0.03), (1.2, 0.04)])],
    }, indent=1) + "\n")
    LAND_DIR.mkdir(parents=True, exist_ok=True)
    (LAND_DIR / f"Land{zone}.json").write_text(json.dumps({"kind": "data", "type": "LandData", "fields": {
        "map": land_map(zone, nodes), "nodeButtonPrefab": LEVEL_NODE,
        "decorPrefab": f"Pindle/Prefabs/Backgrounds/{decor}"}}, indent=2) + "\n")

if __name__ == "__main__":
    main()
