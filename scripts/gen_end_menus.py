#!/usr/bin/env python3
"""Writes the older flow's end screens: the "MainGame" scene (a backdrop, the level's name, the
win menu shown with 3 stars and 1500 points, the end menu and the gift box switched off), the
debug panel template "Quillon2x/Prefabs/Boxs/CPanel", the art under Art/EndMenus, and the
three unlabelled controls of the debug lock at the end of the "MainHome" canvas.

Run from the repository root: scripts/gen_end_menus.py
"""
import json
import math
import random

from art_json import CONTENT, linear, outline, radial
from gen_shop_content import button, call, image, label, obj, rect, star_points, text, write

ART = "Art/EndMenus/"


# ---- art

def panel_art(w, h, top, bottom, edge):
    return {"size": [w, h], "shapes": [
        {"type": "roundedRect", "rect": [4, 4, w - 8, h - 8], "radius": 28,
         "fill": linear(0, 0, 0, h, [[0, top], [1, bottom]]), "stroke": outline(edge, 6)},
        {"type": "roundedRect", "rect": [16, 16, w - 32, h - 32], "radius": 20, "fill": "#00000000",
         "stroke": outline(edge + "55", 2)}]}


def ribbon_art():
    w, h = 420, 90
    return {"size": [w, h], "shapes": [
        {"type": "polygon", "points": [[0, 22], [60, 22], [60, 82], [0, 82], [22, 52]], "fill": "#a8262e"},
        {"type": "polygon", "points": [[w, 22], [w - 60, 22], [w - 60, 82], [w, 82], [w - 22, 52]],
         "fill": "#a8262e"},
        {"type": "roundedRect", "rect": [40, 6, w - 80, 66], "radius": 12,
         "fill": linear(0, 6, 0, 72, [[0, "#ff5a5f"], [1, "#d02a36"]]), "stroke": outline("#5a0a14", 4)}]}


def star_art(fill_top, fill_bottom, stroke):
    return {"size": [128, 128], "shapes": [
        {"type": "polygon", "points": star_points(64, 68, 60, 26),
         "fill": linear(0, 8, 0, 124, [[0, fill_top], [1, fill_bottom]]), "stroke": outline(stroke, 6)},
        {"type": "polygon", "points": star_points(64, 66, 36, 16), "fill": "#ffffff30"}]}


def rays_art(size, colour, count=16):
    c = size / 2
    shapes = []
    for i in range(count):
        a = 2 * math.pi * i / count
        b = a + math.pi / count * 0.9
        shapes.append({"type": "polygon", "points": [
            [c, c], [round(c + c * math.cos(a), 1), round(c + c * math.sin(a), 1)],
            [round(c + c * math.cos(b), 1), round(c + c * math.sin(b), 1)]], "fill": colour})
    shapes.append({"type": "circle", "center": [c, c], "radius": c * 0.45,
                   "fill": radial(c, c, c * 0.45, [[0, "#fff6c0d0"], [1, "#fff6c000"]])})
    return {"size": [size, size], "shapes": shapes}


def glow_art(w, h, colour):
    return {"size": [w, h], "shapes": [
        {"type": "ellipse", "center": [w / 2, h / 2], "radii": [w / 2 - 2, h / 2 - 2],
         "fill": radial(w / 2, h / 2, w / 2, [[0, colour + "ff"], [0.55, colour + "80"], [1, colour + "00"]])}]}


def round_button_art(size, top, bottom, edge):
    c = size / 2
    return {"size": [size, size], "shapes": [
        {"type": "circle", "center": [c, c + 3], "radius": c - 3, "fill": "#00000060"},
        {"type": "circle", "center": [c, c], "radius": c - 4,
         "fill": linear(0, 0, 0, size, [[0, top], [1, bottom]]), "stroke": outline(edge, 5)},
        {"type": "ellipse", "center": [c, c * 0.62], "radii": [c * 0.62, c * 0.28], "fill": "#ffffff30"}]}


def icon_map():
    return {"size": [64, 64], "shapes": [
        {"type": "polygon", "points": [[6, 14], [22, 8], [42, 14], [58, 8], [58, 50], [42, 56], [22, 50], [6, 56]],
         "fill": "#ffffff", "stroke": outline("#1a2a50", 3)},
        {"type": "path", "d": "M 22 8 L 22 50 M 42 14 L 42 56", "stroke": outline("#1a2a50", 3)},
        {"type": "circle", "center": [32, 30], "radius": 6, "fill": "#e53935"}]}


def icon_retry():
    return {"size": [64, 64], "shapes": [
        {"type": "path", "d": "M 50 32 C 50 44 42 52 32 52 C 21 52 12 43 12 32 "
                              "C 12 21 21 12 32 12 C 38 12 43 14 46 18",
         "stroke": outline("#ffffff", 8)},
        {"type": "polygon", "points": [[52, 6], [54, 26], [36, 22]], "fill": "#ffffff"}]}


def icon_play():
    return {"size": [64, 64], "shapes": [
        {"type": "polygon", "points": [[18, 8], [56, 32], [18, 56]], "fill": "#ffffff",
         "stroke": outline("#0f3a1a", 3)}]}


def gift_box_art():
    return {"size": [256, 256], "shapes": [
        {"type": "ellipse", "center": [128, 236], "radii": [100, 14], "fill": "#00000055"},
        {"type": "roundedRect", "rect": [36, 108, 184, 124], "radius": 10,
         "fill": linear(0, 108, 0, 232, [[0, "#ff5a6a"], [1, "#b0182c"]]), "stroke": outline("#5a0812", 5)},
        {"type": "roundedRect", "rect": [24, 76, 208, 44], "radius": 10,
         "fill": linear(0, 76, 0, 120, [[0, "#ff8a94"], [1, "#e03040"]]), "stroke": outline("#5a0812", 5)},
        {"type": "rect", "rect": [112, 76, 32, 156], "fill": linear(112, 0, 144, 0, [[0, "#ffd54a"], [1, "#e0a020"]])},
        {"type": "path", "d": "M 128 76 C 100 30 56 40 70 66 C 78 80 110 78 128 76",
         "fill": "#ffd54a", "stroke": outline("#8a5a00", 4)},
        {"type": "path", "d": "M 128 76 C 156 30 200 40 186 66 C 178 80 146 78 128 76",
         "fill": "#ffd54a", "stroke": outline("#8a5a00", 4)},
        {"type": "circle", "center": [128, 76], "radius": 12, "fill": "#ffe27a", "stroke": outline("#8a5a00", 3)}]}


def coins_art():
    shapes = [{"type": "ellipse", "center": [128, 226], "radii": [96, 14], "fill": "#00000055"}]
    for cx, cy, r in [(84, 170, 46), (172, 170, 46), (128, 140, 54), (100, 90, 40), (160, 84, 40)]:
        shapes.append({"type": "circle", "center": [cx, cy], "radius": r, "fill": "#ffc830",
                       "stroke": outline("#8a5a00", 5)})
        shapes.append({"type": "circle", "center": [cx, cy], "radius": r * 0.62, "fill": "#ffe070",
                       "stroke": outline("#d09010", 3)})
        shapes.append({"type": "rect", "rect": [cx - r * 0.12, cy - r * 0.36, r * 0.24, r * 0.72],
                       "fill": "#d09010"})
    return {"size": [256, 256], "shapes": shapes}


def capsules_art():
    shapes = [{"type": "ellipse", "center": [128, 228], "radii": [96, 14], "fill": "#00000055"}]
    for cx, tilt in [(92, -0.35), (164, 0.35)]:
        dx, dy = math.sin(tilt) * 60, math.cos(tilt) * 60
        top, bottom = (cx + dx, 128 - dy), (cx - dx, 128 + dy)
        shapes.append({"type": "path", "d": "M %.1f %.1f L %.1f %.1f" % (top + bottom),
                       "stroke": outline("#10304a", 64)})
        shapes.append({"type": "path", "d": "M %.1f %.1f L %.1f %.1f" % (top + bottom),
                       "stroke": outline("#4fd8ff", 52)})
        shapes.append({"type": "path", "d": "M %.1f %.1f L %.1f %.1f" % (top + (cx, 128)),
                       "stroke": outline("#b388ff", 52)})
        shapes.append({"type": "circle", "center": [cx, 128], "radius": 16, "fill": "#ffffff",
                       "stroke": outline("#10304a", 4)})
    return {"size": [256, 256], "shapes": shapes}


def backdrop_art():
    rng = random.Random(25)
    w, h = 540, 960
    shapes = [{"type": "rect", "rect": [0, 0, w, h],
               "fill": linear(0, 0, 0, h, [[0, "#070b26"], [0.55, "#1c1f5c"], [1, "#3a2a6a"]])}]
    for _ in range(90):
        shapes.append({"type": "circle", "center": [round(rng.uniform(0, w), 1), round(rng.uniform(0, h * 0.7), 1)],
                       "radius": round(rng.choice([0.8, 1.2, 1.6, 2.4]), 1), "fill": rng.choice(["#ffffff", "#cfe0ff", "#fff2b0"])})
    shapes.append({"type": "circle", "center": [420, 190], "radius": 70,
                   "fill": radial(400, 170, 90, [[0, "#ffcf7a"], [0.7, "#e0704a"], [1, "#8a3050"]])})
    shapes.append({"type": "ellipse", "center": [420, 190], "radii": [120, 18], "fill": "#00000000",
                   "stroke": outline("#ffd9a080", 4)})
    for base, colour, amp in [(720, "#2c2468", 60), (800, "#201a50", 46), (880, "#140f38", 34)]:
        pts = [[0, h]]
        for i in range(0, 13):
            x = i * w / 12
            pts.append([round(x, 1), round(base - amp * (0.5 + 0.5 * math.sin(i * 1.3 + base)) - rng.uniform(0, 18), 1)])
        pts.append([w, h])
        shapes.append({"type": "polygon", "points": pts, "fill": colour})
    return {"size": [w, h], "shapes": shapes}


def write_art():
    write(ART + "Backdrop.json", backdrop_art())
    write(ART + "WinPanel.json", panel_art(460, 560, "#2e4a9a", "#141c46", "#8fb3ff"))
    write(ART + "EndPanel.json", panel_art(460, 440, "#3a2e7a", "#181242", "#b39dff"))
    write(ART + "DebugPanel.json", panel_art(380, 660, "#333a48", "#161a22", "#ffb74a"))
    write(ART + "Ribbon.json", ribbon_art())
    write(ART + "Star.json", star_art("#fff08a", "#ffb020", "#7a4a00"))
    write(ART + "StarSlot.json", star_art("#2a3158", "#1a1f3c", "#0a0e22"))
    write(ART + "Rays.json", rays_art(512, "#9ec4ffc0"))
    write(ART + "Glow.json", glow_art(420, 200, "#ffd76a"))
    write(ART + "RoundBlue.json", round_button_art(120, "#6fa8ff", "#2a4fb0", "#10204a"))
    write(ART + "RoundOrange.json", round_button_art(120, "#ffb45a", "#d0601a", "#4a2006"))
    write(ART + "RoundGreen.json", round_button_art(160, "#7ff09a", "#1f9a44", "#0f3a1a"))
    write(ART + "IconMap.json", icon_map())
    write(ART + "IconRetry.json", icon_retry())
    write(ART + "IconPlay.json", icon_play())
    write(ART + "GiftBox.json", gift_box_art())
    write(ART + "Coins.json", coins_art())
    write(ART + "Capsules.json", capsules_art())


# ---- scene pieces

def stretch(*components, name, children=None, id=None, active=None):
    return obj(name, rect(stretch=True), *components, children=children, id=id, active=active)


def round_button(name, pos, size, sprite, icon, caption, calls, id):
    return button(name, pos, (size, size), ART + sprite, calls, id=id, children=[
        obj("Icon", rect((0, 6), (size * 0.5, size * 0.5)), image(ART + icon)),
        obj("Caption", rect((0, -size / 2 - 18), (160, 30)), text(caption, 22, "#ffffff"))])


def menu_calls(component, method):
    return [call("#" + component.lower(), component, method)]


def win_menu():
    stars = []
    slots = []
    for i, (x, y, s) in enumerate([(-120, 150, 110), (0, 178, 136), (120, 150, 110)]):
        slots.append(obj("Slot%d" % i, rect((x, y), (s, s)), image(ART + "StarSlot")))
        stars.append(obj("Star%d" % i, rect((x, y), (s, s)), image(ART + "Star"), id="star%d" % i))
    panel = obj("MainPanel", rect((0, 60), (460, 560)), image(ART + "WinPanel"), id="mainPanel", children=[
        obj("DecorLight", rect((0, 160), (420, 200)), image(ART + "Glow", "#FFFFFFCC"), id="decorLight"),
        *slots, *stars,
        obj("Ribbon", rect((0, 270), (420, 90)), image(ART + "Ribbon"), children=[
            obj("Title", rect((0, 6), (360, 60)), text("LEVEL COMPLETE", 34, "#ffffff"))]),
        label("ScoreCaption", "SCORE", (0, 20), (300, 40), 30, "#8fb3ff"),
        obj("Score", rect((0, -50), (360, 90)), text("0", 72, "#ffe070"), id="scoreText"),
        label("Hint", "Best scores are kept for each level", (0, -170), (420, 36), 20, "#c0c8e0")])
    menu = {"type": "WinMenu", "id": "winmenu", "fields": {
        "Star": 3, "Score": 1500,
        "sfx_swipeIn": "Pindle/Audio/EndSwipe", "sfx_button": "Pindle/Audio/EndClick",
        "stars": [{"ref": "#star%d" % i} for i in range(3)],
        "lightImage": {"ref": "#winLight"}, "mainPanel": {"ref": "#mainPanel"},
        "decorLight": {"ref": "#decorLight"}, "backButton": {"ref": "#winBack"},
        "restartButton": {"ref": "#winRestart"}, "nextLevelButton": {"ref": "#winNext"},
        "scoreText": {"ref": "#scoreText"}}}
    return stretch(menu, name="WinMenu", children=[
        stretch(image(color="#00000080", raycast=True), name="Dim"),
        obj("Light", rect((0, 220), (620, 620)), image(ART + "Rays", "#FFFFFF60"), id="winLight"),
        panel,
        round_button("BackButton", (-170, -340), 110, "RoundBlue", "IconMap", "MAP",
                     menu_calls("WinMenu", "OnClickBackToMapButton"), "winBack"),
        round_button("NextButton", (0, -350), 150, "RoundGreen", "IconPlay", "NEXT",
                     menu_calls("WinMenu", "OnClickNextLevelButton"), "winNext"),
        round_button("RestartButton", (170, -340), 110, "RoundOrange", "IconRetry", "RETRY",
                     menu_calls("WinMenu", "OnClickRestartButton"), "winRestart")])


def end_menu():
    menu = {"type": "EndGameMenu", "id": "endgamemenu", "fields": {
        "sfx_swipeIn": "Pindle/Audio/EndSwipe", "sfx_button": "Pindle/Audio/EndClick"}}
    return stretch(menu, name="EndGameMenu", active=False, children=[
        stretch(image(color="#000000A0", raycast=True), name="Dim"),
        obj("Panel", rect((0, 80), (460, 440)), image(ART + "EndPanel"), children=[
            obj("Ribbon", rect((0, 200), (420, 90)), image(ART + "Ribbon"), children=[
                obj("Title", rect((0, 6), (360, 60)), text("LEVEL OVER", 34, "#ffffff"))]),
            label("Message", "Try again or fly on", (0, 40), (400, 50), 30, "#e0e6ff")]),
        round_button("BackButton", (-170, -260), 110, "RoundBlue", "IconMap", "MAP",
                     menu_calls("EndGameMenu", "OnClickBackToMapButton"), None),
        round_button("NextButton", (0, -270), 150, "RoundGreen", "IconPlay", "NEXT",
                     menu_calls("EndGameMenu", "OnClickNextLevelButton"), None),
        round_button("RestartButton", (170, -260), 110, "RoundOrange", "IconRetry", "RETRY",
                     menu_calls("EndGameMenu", "OnClickRestartButton"), None)])


def gift_box():
    box = {"type": "BoxPanel", "id": "boxpanel", "fields": {
        "boxImage": {"ref": "#giftBox"}, "strenght": 24, "randomness": 90, "vibrato": 12, "duration": 1.0,
        "lightImage": {"ref": "#giftLight"}, "backgroundImage": {"ref": "#giftBackground"},
        "boxDefault": {"ref": "#giftRest"}, "getGiftButton": {"ref": "#claim"},
        "itemGiftSprites": [ART + "Coins", ART + "Capsules"],
        "giftItemImage": {"ref": "#giftItem"}, "giftText": {"ref": "#giftText"}}}
    return stretch(box, name="BoxPanel", active=False, children=[
        stretch(image(color="#0a0e2a", raycast=True), name="Background", id="giftBackground"),
        obj("Light", rect((0, 60), (640, 640)), image(ART + "Rays", "#FFFFFFB0"), id="giftLight"),
        dict(obj("Rest", rect((170, -380), (260, 260)), image(ART + "GiftBox", "#FFFFFF00"), id="giftRest"),
             transform={"scale": 0.35}),
        obj("GiftItem", rect((0, 60), (280, 280)), image(ART + "Coins"), id="giftItem"),
        obj("Box", rect((0, 0), (260, 260)), image(ART + "GiftBox"), id="giftBox"),
        obj("GiftText", rect((0, -140), (440, 70)), text("200 coin", 52, "#ffe070"), id="giftText"),
        label("Caption", "A GIFT FOR YOU", (0, 330), (440, 60), 40, "#ffffff"),
        button("ClaimButton", (0, -300), (240, 72), "Art/Ui/Button", menu_calls("BoxPanel", "OnClickGetGift"),
               id="claim", children=[obj("Label", rect((0, 0), (220, 60)), text("CLAIM", 34))])])


def write_scene():
    scene = {"kind": "scene", "objects": [
        {"name": "Main Camera", "components": [{"type": "Camera", "fields": {
            "orthographicSize": 4.8, "backgroundColor": "#070b26"}}],
         "tag": "MainCamera", "transform": {"position": [0, 0, -10]}},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"template": "Core/MusicManager", "name": "MusicManager"},
        {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {
            "renderMode": "ScreenSpaceOverlay", "sortingOrder": 0, "scaleMode": "ScaleWithScreenSize",
            "referenceResolution": [540, 960]}}], "children": [
            stretch(image(ART + "Backdrop"), name="Backdrop"),
            obj("LevelName", rect((0, 420), (500, 70)), text("LEVEL 1-1", 44, "#ffffff"),
                {"type": "CurrentLevelLabel", "fields": {"prefix": "LEVEL "}}),
            win_menu(), end_menu(), gift_box()]}]}
    write("Scenes/MainGame.json", scene)


def write_debug_panel():
    names = [("INVULNERABLE", "OnClickInvul"), ("VULNERABLE", "OnClickOffInvul"), ("SPEED x3", "OnClickSpeed"),
             ("+1000 COINS", "OnClickGold"), ("+10 CAPSULES", "OnClickCapsule"), ("UNLOCK ALL", "OnClickUnlockAll")]
    buttons = [button(method[7:], (0, 190 - 84 * i), (300, 68), "Art/Ui/Button" if i % 2 == 0 else "Art/Ui/ButtonRed",
                      [call(".", "CPanel", method)], children=[obj("Label", rect((0, 0), (280, 56)), text(caption, 28))])
               for i, (caption, method) in enumerate(names)]
    template = {"kind": "template", "name": "CPanel", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 300,
                                      "scaleMode": "ScaleWithScreenSize", "referenceResolution": [540, 960]}},
        {"type": "CPanel"}],
        "children": [
            stretch(image(color="#00000080"), name="Overlay"),
            obj("Frame", rect((0, 0), (380, 660)), image(ART + "DebugPanel"), children=[
                label("Title", "DEBUG", (0, 280), (340, 56), 40, "#ffb74a"), *buttons])]}
    write("Quillon2x/Prefabs/Boxs/CPanel.json", template)


def write_sounds():
    write("Pindle/Audio/EndSwipe.json", {"kind": "clip", "layers": [
        {"wave": "noise", "frequency": 800, "frequencyEnd": 3000, "duration": 0.35, "volume": 0.25,
         "envelope": {"attack": 0.05, "decay": 0.1, "sustain": 0.5, "release": 0.15}}]})
    write("Pindle/Audio/EndClick.json", {"kind": "clip", "layers": [
        {"wave": "square", "frequency": 880, "frequencyEnd": 660, "duration": 0.08, "volume": 0.25, "duty": 0.5,
         "envelope": {"attack": 0.002, "decay": 0.03, "sustain": 0.4, "release": 0.03}}]})


# The three unlabelled controls of the debug lock, last on the home canvas: transparent squares
# in the empty strip along the bottom edge, under the home buttons and clear of the home
# panel's own hidden corner controls.
def write_home_lock():
    path = CONTENT / "Scenes/MainHome.json"
    scene = json.loads(path.read_text())
    canvas = next(o for o in scene["objects"] if o.get("name") == "Canvas")
    children = [c for c in canvas["children"] if c.get("name") != "CScript"]
    controls = [obj("B%d" % (i + 1), rect((x, 0), (80, 48)), image(color="#00000000", raycast=True),
                    {"type": "Button", "fields": {"onClick": {"calls": [
                        call("#cscript", "CScript", "OnClickB%d" % (i + 1))]}}}, id="cscript_b%d" % (i + 1))
                for i, x in enumerate([-110, 0, 110])]
    children.append(obj("CScript", rect((0, LOCK_Y), (540, 48)),
                        {"type": "CScript", "id": "cscript", "fields": {
                            "b1": {"ref": "#cscript_b1"}, "b2": {"ref": "#cscript_b2"}, "b3": {"ref": "#cscript_b3"}}},
                        children=controls))
    canvas["children"] = children
    write("Scenes/MainHome.json", scene)


LOCK_Y = -452

if __name__ == "__main__":
    write_art()
    write_sounds()
    write_scene()
    write_debug_panel()
    write_home_lock()
