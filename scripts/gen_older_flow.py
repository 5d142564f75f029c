#!/usr/bin/env python3
"""Writes the older front-end flow: the scenes "MainMenu", "ChooseZone" and "ChooseLevel",
the zone card and level node templates, their vector art under "Art/OldFlow", the map and
node materials, and the reflection gradient "_Glimra_Gradient2". The lands themselves (map
points, node template path, decorations) come from gen_backgrounds.py."""
import math

from art_json import linear, outline, radial, write

ART = "Art/OldFlow"
NODE_TEMPLATE = "Pindle/Prefabs/Lands/LevelNode"
ZONE_TEMPLATE = "Pindle/Prefabs/Lands/ZoneButton"
MAP_MATERIAL = "Frontend/Materials/OldLevelMap"
DIM_MATERIAL = "Frontend/Materials/NodeDim"
LANDS = ["Data/Lands/Land1", "Data/Lands/Land2", "Data/Lands/Land3"]


# ---- objects

def rect(pos=(0, 0), size=(0, 0), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def full():
    return rect(anchor=(0, 0), anchor_max=(1, 1))


def image(sprite=None, color="#FFFFFF", raycast=False, material=None, cid=None):
    fields = {"color": color, "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
    if material:
        fields["material"] = material
    c = {"type": "Image", "fields": fields}
    if cid:
        c["id"] = cid
    return c


def text(value, size, color="#FFFFFF", align="MiddleCenter", cid=None):
    c = {"type": "Text", "fields": {
        "text": value, "fontSize": size, "fontStyle": "Bold", "alignment": align, "color": color,
        "raycastTarget": False, "horizontalOverflow": "Overflow", "verticalOverflow": "Overflow"}}
    if cid:
        c["id"] = cid
    return c


def click(target, component, method):
    return {"type": "Button", "fields": {"onClick": {"calls": [
        {"target": {"ref": target}, "component": component, "method": method}]}}}


def node(name, components, children=(), active=True, oid=None):
    o = {"name": name, "components": components}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    if oid:
        o["id"] = oid
    return o


def labelled_button(name, pos, size, sprite, label, target, component, method, font=30):
    return node(name, [rect(pos, size), image(sprite, raycast=True), click(target, component, method)],
                [node("Label", [full(), text(label, font)])])


def scene(controller, canvas_children, background="#070b22"):
    return {"kind": "scene", "objects": [
        node("Main Camera", [{"type": "Camera", "fields": {"orthographicSize": 4.8, "backgroundColor": background}}])
        | {"tag": "MainCamera", "transform": {"position": [0, 0, -10]}},
        # The pointer module: the option box's dials read the pointer through it.
        node("EventSystem", [{"type": "EventSystem"}, {"type": "PointerInputModule"}]),
        controller,
        {"template": "Core/MusicManager", "name": "MusicManager"},
        node("Canvas", [{"type": "RectTransform"}, {"type": "Canvas", "fields": {
            "renderMode": "ScreenSpaceOverlay", "sortingOrder": 0, "scaleMode": "ScaleWithScreenSize",
            "referenceResolution": [540, 960]}}], canvas_children),
    ]}


# ---- art

def art(name, size, shapes):
    write(f"{ART}/{name}.json", {"size": list(size), "shapes": shapes})
    return f"{ART}/{name}"


def button_art(name, top, bottom, edge):
    return art(name, (240, 80), [
        {"type": "roundedRect", "rect": [3, 6, 234, 71], "radius": 22, "fill": "#00000060"},
        {"type": "roundedRect", "rect": [3, 3, 234, 70], "radius": 22, "fill": linear(0, 3, 0, 73, [[0, top], [1, bottom]]),
         "stroke": outline(edge, 3)},
        {"type": "roundedRect", "rect": [14, 9, 212, 22], "radius": 11, "fill": "#ffffff38"},
    ])


def planet(name, light, dark, ring=None, spots=()):
    shapes = [{"type": "circle", "center": [80, 80], "radius": 62,
               "fill": radial(60, 58, 90, [[0, light], [1, dark]]), "stroke": outline("#ffffff90", 2)}]
    for (x, y, r, colour) in spots:
        shapes.append({"type": "circle", "center": [x, y], "radius": r, "fill": colour})
    shapes.append({"type": "path", "d": "M 30 112 Q 80 150 136 100 Q 110 142 62 138 Z", "fill": "#00000048"})
    if ring:
        shapes.append({"type": "ellipse", "center": [80, 84], "radii": [78, 16], "stroke": outline(ring, 5)})
    return art(name, (160, 160), shapes)


def chevron(name, fill):
    return art(name, (80, 80), [
        {"type": "circle", "center": [40, 40], "radius": 36, "fill": "#0b1030c0", "stroke": outline(fill, 4)},
        {"type": "path", "d": "M 18 50 L 40 26 L 62 50", "stroke": outline(fill, 10)},
    ])


# A block font of strokes on a 4 x 6 grid (y down), enough for the difficulty captions.
GLYPHS = {
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "A": [[(0, 6), (0, 2), (2, 0), (4, 2), (4, 6)], [(0, 4), (4, 4)]],
    "S": [[(4, 0), (0, 0), (0, 3), (4, 3), (4, 6), (0, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(0, 0), (4, 0), (4, 6), (0, 6), (0, 0)]],
    "R": [[(0, 6), (0, 0), (4, 0), (4, 3), (0, 3)], [(1.5, 3), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3), (4, 0), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "D": [[(0, 0), (3, 0), (4, 1.5), (4, 4.5), (3, 6), (0, 6), (0, 0)]],
}


def caption(name, word, colour):
    cell, gap, pad, height = 7.0, 14.0, 18.0, 6 * 7.0
    width = int(pad * 2 + len(word) * 4 * cell + (len(word) - 1) * gap)
    shapes = [{"type": "roundedRect", "rect": [2, 2, width - 4, height + 2 * pad - 4], "radius": 18,
               "fill": "#0b1030d0", "stroke": outline(colour, 3)}]
    for i, letter in enumerate(word):
        x0 = pad + i * (4 * cell + gap)
        for stroke in GLYPHS[letter]:
            d = " ".join(("M" if k == 0 else "L") + f" {x0 + x * cell:.1f} {pad + y * cell:.1f}"
                         for k, (x, y) in enumerate(stroke))
            shapes.append({"type": "path", "d": d, "stroke": outline("#00000080", 10)})
            shapes.append({"type": "path", "d": d, "stroke": outline(colour, 7)})
    return art(name, (width, int(height + 2 * pad)), shapes)


def write_art():
    a = {}
    a["blue"] = button_art("ButtonBlue", "#5d8cff", "#2a47b8", "#c8d8ff")
    a["green"] = button_art("ButtonGreen", "#6fe08a", "#1f9a48", "#d8ffe0")
    a["orange"] = button_art("ButtonOrange", "#ffb347", "#d86a10", "#fff0d0")
    a["round"] = art("RoundButton", (80, 80), [
        {"type": "circle", "center": [40, 42], "radius": 36, "fill": "#00000060"},
        {"type": "circle", "center": [40, 40], "radius": 36, "fill": radial(32, 28, 50, [[0, "#6a90ff"], [1, "#27409a"]]),
         "stroke": outline("#c8d8ff", 3)}])
    a["back"] = art("Back", (80, 80), [{"type": "path", "d": "M 48 20 L 26 40 L 48 60", "stroke": outline("#ffffff", 9)}])
    a["cart"] = art("Cart", (80, 80), [
        {"type": "path", "d": "M 14 22 L 24 22 L 32 50 L 60 50 L 66 30 L 27 30", "stroke": outline("#ffffff", 6)},
        {"type": "circle", "center": [35, 60], "radius": 5, "fill": "#ffffff"},
        {"type": "circle", "center": [57, 60], "radius": 5, "fill": "#ffffff"}])
    a["banner"] = art("TitleBanner", (480, 150), [
        {"type": "path", "d": "M 20 40 L 460 40 L 440 75 L 460 110 L 20 110 L 40 75 Z", "fill": "#00000050"},
        {"type": "path", "d": "M 20 34 L 460 34 L 440 70 L 460 106 L 20 106 L 40 70 Z",
         "fill": linear(0, 34, 0, 106, [[0, "#3b2a8a"], [1, "#151040"]]), "stroke": outline("#ffd45a", 4)}])
    a["planet_menu"] = planet("MenuPlanet", "#ff9a5a", "#6a1f3a", ring="#ffd7a0b0",
                              spots=[(60, 60, 10, "#ffffff30"), (104, 92, 14, "#00000030")])
    a["zones"] = [
        planet("Zone1", "#8cf0a0", "#1d6a4a", spots=[(58, 70, 14, "#2f9a5a"), (100, 54, 9, "#2f9a5a"), (96, 104, 12, "#1b7a8a")]),
        planet("Zone2", "#ffd27a", "#9a4a14", ring="#ffe6b0c0", spots=[(62, 64, 12, "#c07030"), (104, 100, 16, "#b05a20")]),
        planet("Zone3", "#bfe6ff", "#3a3a9a", spots=[(66, 60, 16, "#ffffff70"), (100, 98, 10, "#8a8aff")]),
    ]
    a["card"] = art("ZoneCard", (460, 200), [
        {"type": "roundedRect", "rect": [4, 10, 452, 186], "radius": 26, "fill": "#00000060"},
        {"type": "roundedRect", "rect": [4, 4, 452, 186], "radius": 26,
         "fill": linear(0, 4, 460, 190, [[0, "#2b4fa8"], [1, "#16225a"]]), "stroke": outline("#9fc0ff", 4)},
        {"type": "roundedRect", "rect": [18, 14, 424, 40], "radius": 16, "fill": "#ffffff20"}])
    star = [[24 + 22 * math.cos(math.radians(-90 + 36 * k)) * (1 if k % 2 == 0 else 0.45),
             25 + 22 * math.sin(math.radians(-90 + 36 * k)) * (1 if k % 2 == 0 else 0.45)] for k in range(10)]
    a["star"] = art("Star", (48, 48), [{"type": "polygon", "points": [[round(x, 2), round(y, 2)] for x, y in star],
                                        "fill": radial(20, 18, 26, [[0, "#fff2a0"], [1, "#f0a010"]]), "stroke": outline("#8a5200", 2)}])
    a["coin"] = art("Trophy", (48, 48), [
        {"type": "path", "d": "M 12 6 L 36 6 L 34 24 Q 24 34 14 24 Z", "fill": "#ffd23a", "stroke": outline("#a86a00", 2)},
        {"type": "rect", "rect": [21, 28, 6, 8], "fill": "#ffd23a"},
        {"type": "roundedRect", "rect": [12, 36, 24, 8], "radius": 3, "fill": "#ffd23a", "stroke": outline("#a86a00", 2)}])
    a["backdrop"] = art("LevelBackdrop", (270, 480), [
        {"type": "rect", "rect": [0, 0, 270, 480], "fill": linear(0, 0, 0, 480, [[0, "#10275a"], [0.55, "#3a1a6a"], [1, "#0a0c2a"]])},
        {"type": "circle", "center": [60, 110], "radius": 80, "fill": radial(60, 110, 80, [[0, "#5fd0ff70"], [1, "#5fd0ff00"]])},
        {"type": "circle", "center": [210, 330], "radius": 110, "fill": radial(210, 330, 110, [[0, "#ff6ad070"], [1, "#ff6ad000"]])},
        {"type": "circle", "center": [220, 80], "radius": 34, "fill": radial(210, 70, 40, [[0, "#7af0c0"], [1, "#1a6a6a"]])},
        {"type": "circle", "center": [40, 400], "radius": 22, "fill": radial(34, 394, 26, [[0, "#ffd07a"], [1, "#8a4a1a"]])},
    ] + [{"type": "circle", "center": [(i * 53) % 270, (i * 97) % 480], "radius": 1.2 + (i % 3) * 0.6, "fill": "#ffffffc0"}
         for i in range(60)])
    a["node"] = art("Node", (96, 96), [
        {"type": "circle", "center": [48, 51], "radius": 40, "fill": "#00000070"},
        {"type": "circle", "center": [48, 48], "radius": 40, "fill": radial(38, 36, 52, [[0, "#ffe27a"], [1, "#e07a10"]]),
         "stroke": outline("#fff6d0", 4)},
        {"type": "ellipse", "center": [40, 30], "radii": [20, 9], "fill": "#ffffff50"}])
    a["arrows"] = [chevron("Arrow0", "#6fe08a"), chevron("Arrow1", "#ffd24a"), chevron("Arrow2", "#ff5a5a")]
    a["captions"] = [caption("CaptionEasy", "EASY", "#6fe08a"), caption("CaptionNormal", "NORMAL", "#ffd24a"),
                     caption("CaptionHard", "HARD", "#ff5a5a")]
    a["light"] = art("Light", (200, 200), [
        {"type": "circle", "center": [100, 100], "radius": 98, "fill": radial(100, 100, 98, [[0, "#ffffffd0"], [0.5, "#ffffff50"], [1, "#ffffff00"]])}])
    a["marker"] = "Art/Frontend/Marker"
    write("_Glimra_Gradient2.json", {"size": [128, 32], "shapes": [
        {"type": "rect", "rect": [0, 0, 128, 32], "fill": linear(0, 0, 128, 0, [
            [0, "#ffffff00"], [0.4, "#fff3c040"], [0.5, "#ffffffe0"], [0.6, "#fff3c040"], [1, "#ffffff00"]])}]})
    return a


# ---- templates

def write_templates(a):
    write(f"{DIM_MATERIAL}.json", {"shader": "Sprites/Dim", "floats": {"_Dim": 0.65}})
    write(f"{MAP_MATERIAL}.json", {"shader": "Sprites/HueShift", "floats": {"_HueShift": 0}})
    write(f"{NODE_TEMPLATE}.json", node("LevelNode", [
        rect(size=(96, 96), anchor=(0, 0)),
        image(a["node"], raycast=True, material=DIM_MATERIAL, cid="body"),
        {"type": "Button", "id": "button", "fields": {"interactable": False, "onClick": {"calls": [
            {"target": {"ref": "."}, "component": "LevelButton", "method": "OnClickLevelButton"}]}}},
        {"type": "LevelButton", "fields": {"rect": {"ref": "."}, "levelText": {"ref": "#number"},
                                           "body": {"ref": "#body"}, "button": {"ref": "#button"}}},
    ], [node("Number", [full(), text("1", 38, "#3a1a00", cid="number")])]) | {"kind": "template"})
    card_images = ["#frame", "#main", "#ship"]
    write(f"{ZONE_TEMPLATE}.json", node("ZoneButton", [
        rect(size=(460, 200)),
        {"type": "Button", "fields": {"transition": "None"}},
        {"type": "Animator", "id": "ani", "fields": {"controller": "Animators/ZoneButton"}},
        {"type": "ZoneButton", "fields": {
            "fx": {"ref": "#shine"}, "ani": {"ref": "#ani"}, "UI_i_main": {"ref": "#main"},
            "UI_i_ship": {"ref": "#ship"}, "UI_inButtonSprite": [{"ref": r} for r in card_images]}},
    ], [
        node("Frame", [full(), image(a["card"], raycast=True, cid="frame"),
                       {"type": "ShineEffect", "id": "shine", "fields": {"width": 0.18, "glow": 0.7, "duration": 1.2, "interval": 1.8}}]),
        node("Main", [rect((-140, 0), (160, 160)), image(None, cid="main")]),
        node("Ship", [rect((150, 0), (130, 130)), image(None, cid="ship")]),
    ]) | {"kind": "template"})


# ---- scenes

def main_menu(a):
    levels = node("LevelRow", [rect((0, 100), (500, 160), anchor=(0.5, 0)), {"type": "GridLayoutGroup", "fields": {
        "cellSize": [150, 70], "spacing": [20, 20], "childAlignment": "MiddleCenter"}}], [
        node(f"Level{i + 1}", [rect(size=(150, 70)), image(a["orange"], raycast=True),
                               {"type": "ChooseButton", "id": f"choose{i}"}, {"type": "Button", "fields": {"onClick": {"calls": [
                                   {"target": {"ref": f"#choose{i}"}, "component": "ChooseButton", "method": "OnClick"}]}}}],
             [node("Label", [full(), text("Level", 24)])]) for i in range(6)], oid="levelrow")
    controller = node("MainMenuScene", [{"type": "MainMenuScene", "id": "menu", "fields": {"mainMenuSoundTrack": "Audio/MusicHome"}},
                                        {"type": "ChooseSceneManager", "fields": {"buttonsParent": {"ref": "#levelrow"}}}])
    children = [
        node("Background", [full(), image("Art/Frontend/StarField", material="Frontend/Materials/MapNormal")]),
        node("Planet", [rect((150, 250), (300, 300)), image(a["planet_menu"])]),
        node("Ship", [rect((-20, 110), (170, 170)), image("Art/Ships/Falcon")]),
        node("Banner", [rect((0, 330), (500, 156)), image(a["banner"])]),
        node("Title", [rect((0, 336), (460, 90)), text("KELVARIN", 76, "#ffd45a"),
                       {"type": "Glimra_Shiny_Reflect2", "fields": {"duration": 1.4, "interval": 1.6, "power": 1.2}}]),
        node("Subtitle", [rect((0, 258), (460, 40)), text("STAR SQUADRON", 28, "#c8d8ff")]),
        labelled_button("PlayButton", (0, -70), (300, 100), a["green"], "PLAY", "#menu", "MainMenuScene", "OnClickPlayButton", 46),
        labelled_button("SettingButton", (0, -170), (300, 76), a["blue"], "SETTINGS", "#menu", "MainMenuScene", "OnClickSettingButton"),
        labelled_button("LeaderBoardButton", (0, -258), (300, 76), a["blue"], "LEADERBOARD", "#menu", "MainMenuScene", "OnClickLeaderBoardButton"),
    ]
    children.append(levels)
    write("Scenes/MainMenu.json", scene(controller, children))


def choose_zone(a):
    ships = ["Art/Ships/Falcon", "Art/Ships/Hornet", "Art/Ships/Phantom"]
    controller = node("ChooseZoneScene", [{"type": "ChooseZoneScene", "id": "zones", "fields": {
        "zoneListParent": {"ref": "#list"}, "starText": {"ref": "#stars"}, "scoreText": {"ref": "#score"},
        "mainMenuSoundTrack": "Audio/MusicHome", "prefab_button": {"template": ZONE_TEMPLATE},
        "landDatas": LANDS, "sprites_mainZone": a["zones"], "sprites_shipZone": ships}}])
    children = [
        node("Background", [full(), image("Art/Frontend/StarField", material="Frontend/Materials/MapNormal")]),
        node("TopBar", [rect((0, 0), (0, 150), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)), image(None, "#0e1430d0")], [
            node("Title", [rect((0, -42), (500, 60), anchor=(0.5, 1)), text("SELECT ZONE", 44, "#ffd45a")]),
            node("StarIcon", [rect((60, -110), (44, 44), anchor=(0, 1)), image(a["star"])]),
            node("Stars", [rect((150, -110), (140, 44), anchor=(0, 1)), text("0", 34, "#ffffff", "MiddleLeft", cid="stars")]),
            node("ScoreIcon", [rect((300, -110), (44, 44), anchor=(0, 1)), image(a["coin"])]),
            node("Score", [rect((400, -110), (160, 44), anchor=(0, 1)), text("0", 34, "#ffffff", "MiddleLeft", cid="score")]),
        ]),
        node("ZoneList", [rect((0, -30), (480, 660)), {"type": "VerticalLayoutGroup", "fields": {
            "spacing": 24, "childAlignment": "MiddleCenter", "childForceExpandWidth": False, "childForceExpandHeight": False}}],
             oid="list"),
        node("BackButton", [rect((70, 70), (90, 90), anchor=(0, 0)), image(a["round"], raycast=True),
                            click("#zones", "ChooseZoneScene", "OnClickBackButton")], [node("Icon", [full(), image(a["back"])])]),
        node("ShopButton", [rect((-70, 70), (90, 90), anchor=(1, 0)), image(a["round"], raycast=True),
                            click("#zones", "ChooseZoneScene", "OnClickShopEvent")], [node("Icon", [full(), image(a["cart"])])]),
    ]
    write("Scenes/ChooseZone.json", scene(controller, children))


def choose_level(a):
    controller = node("ChooseLevelScene", [{"type": "::ChooseLevelScene", "id": "map", "fields": {
        "arrowSprites": a["arrows"], "textSprites": a["captions"],
        "colors": ["#6fe08a", "#ffd24a", "#ff5a5a"], "hues": [0, 140, 300],
        "line": {"ref": "#line"}, "mapPanel": {"ref": "#panel"}, "downButton": {"ref": "#down"},
        "upButton": {"ref": "#up"}, "diffImage": {"ref": "#caption"}, "lightImage": {"ref": "#light"},
        "levelMat": MAP_MATERIAL, "current": {"ref": "#marker"}, "starText": {"ref": "#stars"},
        "mainMenuSoundTrack": "Audio/MusicHome", "SelectShipPanel": {"ref": "SelectShipPanel"}}}])

    def arrow(bid, method):
        return {"type": "Button", "id": bid, "fields": {"transition": "None", "onClick": {"calls": [
            {"target": {"ref": "#map"}, "component": "::ChooseLevelScene", "method": method}]}}}

    children = [
        node("Backdrop", [full(), image(a["backdrop"], material=MAP_MATERIAL)]),
        node("Line", [rect(anchor=(0, 0), anchor_max=(1, 1), pivot=(0, 0)),
                      {"type": "UIPolyline", "id": "line", "fields": {"color": "#bfe0ffd0", "lineThickness": 10, "raycastTarget": False}}]),
        node("MapPanel", [rect(anchor=(0, 0), anchor_max=(1, 1), pivot=(0, 0))], oid="panel"),
        # Drawn above the point it marks, so the node's number stays in sight.
        node("Marker", [rect((0, 0), (60, 60), anchor=(0, 0), pivot=(0.5, -0.45)), image(a["marker"])], oid="marker"),
        node("TopBar", [rect((0, 0), (0, 190), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)), image(None, "#0a0e28c0")], [
            node("BackButton", [rect((60, -55), (80, 80), anchor=(0, 1)), image(a["round"], raycast=True),
                                click("#map", "::ChooseLevelScene", "OnClickBackButton")], [node("Icon", [full(), image(a["back"])])]),
            node("StarIcon", [rect((-150, -55), (44, 44), anchor=(1, 1)), image(a["star"])]),
            node("Stars", [rect((-70, -55), (110, 44), anchor=(1, 1)), text("0 / 0", 30, "#ffffff", cid="stars")]),
            node("Light", [rect((0, -130), (360, 120), anchor=(0.5, 1)), image(a["light"], cid="light")]),
            node("Caption", [rect((0, -130), (200, 78), anchor=(0.5, 1)), image(a["captions"][0], cid="caption")]),
            node("Down", [rect((-200, -130), (80, 80), anchor=(0.5, 1)), image(a["arrows"][0], raycast=True),
                          arrow("down", "OnClickDownButton")]) | {"transform": {"rotation": 180}},
            node("Up", [rect((200, -130), (80, 80), anchor=(0.5, 1)), image(a["arrows"][1], raycast=True),
                        arrow("up", "OnClickUpButton")]),
        ]),
    ]
    level_map = scene(controller, children, background="#0a0c2a")
    # The ship pick panel has a canvas of its own, above the map's.
    level_map["objects"].append({"template": "Quillon2x/Prefabs/Legacy/SelectShipPanelV2",
                                 "name": "SelectShipPanel", "active": False})
    write("Scenes/ChooseLevel.json", level_map)


def main():
    a = write_art()
    write_templates(a)
    main_menu(a)
    choose_zone(a)
    choose_level(a)


if __name__ == "__main__":
    main()
