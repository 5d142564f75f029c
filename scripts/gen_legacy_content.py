#!/usr/bin/env python3
"""Writes the older screens' content: the option box with its two dials, the ship pick panels
and their buttons, the slot row, the legacy shop and upgrade panel, their skill assets, the
art under Art/Legacy and the run-aid scene "TestLegacy" that shows them one after another.

Run from the repository root: scripts/gen_legacy_content.py
"""
import math

from gen_shop_content import button, call, image, label, obj, rect, text, write

GOLD = "#FFD54A"
REFERENCE = [540, 960]


def canvas(order):
    return {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": order,
                                         "scaleMode": "ScaleWithScreenSize", "referenceResolution": REFERENCE}}


RAYCASTER = {"type": "GraphicRaycaster"}


def stretch():
    return rect(stretch=True)


def caption_button(name, pos, size, value, calls, colour, font=26, children=None, id=None):
    kids = [label("Label", value, (0, 0), size, font)] + (children or [])
    return obj(name, rect(pos, size), image("Art/Legacy/Button", colour, raycast=True),
               {"type": "Button", "fields": {"onClick": {"calls": calls}}}, children=kids, id=id)


# ---- art

def ring_segment(cx, cy, r0, r1, a0, a1, steps=4):
    outer = [(cx + r1 * math.cos(a0 + (a1 - a0) * i / steps), cy - r1 * math.sin(a0 + (a1 - a0) * i / steps))
             for i in range(steps + 1)]
    inner = [(cx + r0 * math.cos(a1 - (a1 - a0) * i / steps), cy - r0 * math.sin(a1 - (a1 - a0) * i / steps))
             for i in range(steps + 1)]
    return [[round(x, 2), round(y, 2)] for x, y in outer + inner]


def mix(c0, c1, t):
    a = [int(c0[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(a[k] + (b[k] - a[k]) * t) for k in range(3))


def write_art():
    # The dial: a half ring from the left end (quiet, blue) over the top to the right end
    # (loud, gold), its centre at the bottom middle of the picture.
    w, h, cx, cy = 240, 128, 120, 124
    shapes = [{"type": "polygon", "points": ring_segment(cx, cy, 84, 118, 0, math.pi, 24), "fill": "#0b1030cc",
               "stroke": {"color": "#8fb3ff", "width": 3}}]
    segments = 18
    for i in range(segments):
        a1 = math.pi - math.pi * i / segments
        a0 = math.pi - math.pi * (i + 1) / segments
        shapes.append({"type": "polygon", "points": ring_segment(cx, cy, 92, 110, a0 + 0.02, a1 - 0.02),
                       "fill": mix("#3a7bff", "#ffd030", i / (segments - 1))})
    write("Art/Legacy/Dial.json", {"size": [w, h], "shapes": shapes})
    # The needle points left: its tip at x 0, its base (the pivot) at the right end.
    write("Art/Legacy/Needle.json", {"size": [104, 18], "shapes": [
        {"type": "polygon", "points": [[0, 9], [96, 1], [104, 9], [96, 17]], "fill": "#ff5a3c",
         "stroke": {"color": "#ffffff", "width": 2}}]})
    write("Art/Legacy/Hub.json", {"size": [36, 36], "shapes": [
        {"type": "circle", "center": [18, 18], "radius": 16, "fill": "#e8ecff", "stroke": {"color": "#1a2450", "width": 3}}]})
    write("Art/Legacy/MinMark.json", {"size": [64, 30], "shapes": [
        {"type": "roundedRect", "rect": [1, 1, 62, 28], "radius": 14, "fill": "#c0392b",
         "stroke": {"color": "#ffffff", "width": 2}}]})
    write("Art/Legacy/Button.json", {"size": [200, 70], "shapes": [
        {"type": "roundedRect", "rect": [2, 2, 196, 66], "radius": 18,
         "fill": {"linear": {"from": [0, 0], "to": [0, 70], "stops": [[0, "#ffffff"], [1, "#b8c0d8"]]}},
         "stroke": {"color": "#1a2450", "width": 3}}]})
    write("Art/Legacy/Slot.json", {"size": [110, 110], "shapes": [
        {"type": "roundedRect", "rect": [3, 3, 104, 104], "radius": 16, "fill": "#141c44cc",
         "stroke": {"color": "#8fb3ff", "width": 4}},
        {"type": "path", "d": "M 55 35 L 55 75 M 35 55 L 75 55", "stroke": {"color": "#5a6a9a", "width": 6}}]})
    write("Art/Legacy/SlotSupport.json", {"size": [110, 110], "shapes": [
        {"type": "roundedRect", "rect": [3, 3, 104, 104], "radius": 16, "fill": "#2a1444cc",
         "stroke": {"color": "#d08fff", "width": 4}},
        {"type": "path", "d": "M 55 35 L 55 75 M 35 55 L 75 55", "stroke": {"color": "#8a5a9a", "width": 6}}]})
    write("Art/Legacy/Highlight.json", {"size": [120, 120], "shapes": [
        {"type": "roundedRect", "rect": [4, 4, 112, 112], "radius": 18, "fill": "#00000000",
         "stroke": {"color": "#ffd030", "width": 7}}]})
    write("Art/Legacy/Tick.json", {"size": [36, 36], "shapes": [
        {"type": "circle", "center": [18, 18], "radius": 16, "fill": "#2ecc71", "stroke": {"color": "#ffffff", "width": 2}},
        {"type": "path", "d": "M 10 18 L 16 25 L 27 11", "stroke": {"color": "#ffffff", "width": 4}}]})
    write("Art/Legacy/Cross.json", {"size": [32, 32], "shapes": [
        {"type": "circle", "center": [16, 16], "radius": 15, "fill": "#c0392b", "stroke": {"color": "#ffffff", "width": 2}},
        {"type": "path", "d": "M 10 10 L 22 22 M 22 10 L 10 22", "stroke": {"color": "#ffffff", "width": 4}}]})
    write("Art/Legacy/Card.json", {"size": [420, 420], "shapes": [
        {"type": "roundedRect", "rect": [3, 3, 414, 414], "radius": 26,
         "fill": {"linear": {"from": [0, 0], "to": [0, 420], "stops": [[0, "#2c4a96"], [1, "#141c44"]]}},
         "stroke": {"color": "#8fb3ff", "width": 5}},
        {"type": "roundedRect", "rect": [30, 60, 360, 220], "radius": 18, "fill": "#0b1030cc"}]})
    write("Art/Legacy/Row.json", {"size": [500, 220], "shapes": [
        {"type": "roundedRect", "rect": [3, 3, 494, 214], "radius": 20,
         "fill": {"linear": {"from": [0, 0], "to": [0, 220], "stops": [[0, "#22356e"], [1, "#0f1638"]]}},
         "stroke": {"color": "#8fb3ff", "width": 4}}]})
    write("Art/Legacy/Mark.json", {"size": [30, 30], "shapes": [
        {"type": "polygon", "points": [[15, 1], [29, 15], [15, 29], [1, 15]], "fill": "#ffd030",
         "stroke": {"color": "#6a4a00", "width": 2}}]})
    write("Art/Legacy/MarkRunning.json", {"size": [30, 30], "shapes": [
        {"type": "polygon", "points": [[15, 1], [29, 15], [15, 29], [1, 15]], "fill": "#6fe08a",
         "stroke": {"color": "#1a5a2a", "width": 2}}]})
    write("Art/Legacy/MarkOff.json", {"size": [30, 30], "shapes": [
        {"type": "polygon", "points": [[15, 1], [29, 15], [15, 29], [1, 15]], "fill": "#2a3258",
         "stroke": {"color": "#5a6a9a", "width": 2}}]})
    write("Art/Legacy/StarCoin.json", {"size": [40, 40], "shapes": [
        {"type": "circle", "center": [20, 20], "radius": 18, "fill": "#6a3ab0", "stroke": {"color": "#ffffff", "width": 2}},
        {"type": "polygon", "points": star(20, 21, 13, 5.5), "fill": "#ffd030"}]})
    for name, colour, d in (("Cannon", "#ff8a3c", "M 12 44 L 52 44 L 52 30 L 40 20 L 24 20 L 12 30 Z"),
                            ("Gatling", "#6fe08a", "M 10 40 L 54 40 M 10 32 L 54 32 M 10 24 L 54 24"),
                            ("Piercer", "#9fd3ff", "M 8 32 L 56 32 M 44 20 L 56 32 L 44 44")):
        write("Art/Legacy/Skill%s.json" % name, {"size": [64, 64], "shapes": [
            {"type": "roundedRect", "rect": [2, 2, 60, 60], "radius": 14, "fill": "#0b1030",
             "stroke": {"color": colour, "width": 3}},
            {"type": "path", "d": d, "stroke": {"color": colour, "width": 5}}]})


def star(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        pts.append([round(cx + r * math.cos(a), 2), round(cy + r * math.sin(a), 2)])
    return pts


# ---- option box

def dial(name, y):
    # The dial's pivot is the centre of its half circle; the rectangle reaches below it so a
    # pointer held under the centre still drives the needle.
    return obj(name, {"type": "RectTransform", "fields": {
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.35],
        "anchoredPosition": [0, y], "sizeDelta": [260, 220]}},
        image(None, "#00000000", raycast=True),
        {"type": "RadialSlider", "fields": {"target": {"ref": "MainPanel/%s/Needle" % name}}},
        children=[
            obj("Arc", {"type": "RectTransform", "fields": {
                "anchorMin": [0.5, 0.35], "anchorMax": [0.5, 0.35], "pivot": [0.5, 0.03],
                "anchoredPosition": [0, 0], "sizeDelta": [240, 128]}}, image("Art/Legacy/Dial")),
            label("Quiet", "MIN", (-105, 62), (70, 24), 16, "#9fb8ff"),
            label("Loud", "MAX", (105, 62), (70, 24), 16, "#ffe070"),
            obj("Needle", {"type": "RectTransform", "fields": {
                "anchorMin": [0.5, 0.35], "anchorMax": [0.5, 0.35], "pivot": [0.96, 0.5],
                "anchoredPosition": [0, 0], "sizeDelta": [104, 18]}}, image("Art/Legacy/Needle")),
            obj("Hub", rect((0, 0), (36, 36), anchor=(0.5, 0.35)), image("Art/Legacy/Hub")),
            obj("MinVolume", rect((0, -42), (64, 30), anchor=(0.5, 0.35)), image("Art/Legacy/MinMark"),
                children=[label("Label", "MUTE", (0, 0), (64, 30), 16)], active=False),
        ])


def toggle(name, x, value, on):
    return obj(name, rect((x, -300), (190, 60)),
               {"type": "Toggle", "fields": {"graphic": {"ref": "MainPanel/Controls/%s/Box/Check" % name},
                                             "isOn": on, "group": {"ref": "#controls"}}},
               children=[
                   obj("Box", rect((-62, 0), (52, 52)), image("Art/Rewards/ToggleBack", raycast=True), children=[
                       obj("Check", rect((0, 0), (52, 52)), image("Art/Rewards/ToggleCheck"))]),
                   obj("Label", rect((30, 0), (120, 40)), text(value, 24, "#FFFFFF", align="MiddleLeft"))])


def write_option_box():
    box = {
        "kind": "template",
        "name": "OptionBox",
        "components": [
            {"type": "RectTransform"},
            canvas(90),
            RAYCASTER,
            {"type": "OptionBox", "fields": {
                "mainPanel": {"ref": "MainPanel"},
                "musicSlider": {"ref": "MainPanel/MusicDial"},
                "soundSlider": {"ref": "MainPanel/SoundDial"},
                "swipeToggle": {"ref": "MainPanel/Controls/Swipe"},
                "followFingerToggle": {"ref": "MainPanel/Controls/Follow"},
                "musicMinVolume": {"ref": "MainPanel/MusicDial/MinVolume"},
                "soundMinVolume": {"ref": "MainPanel/SoundDial/MinVolume"},
                "soundClip": "Audio/Click",
            }},
        ],
        "children": [
            obj("BlackGround", stretch(), image(None, "#000000a0", raycast=True)),
            obj("MainPanel", rect((0, 0), (480, 740)), image("Art/Frontend/Frame"), children=[
                label("Title", "OPTIONS", (0, 320), (440, 60), 40, GOLD),
                label("MusicLabel", "MUSIC", (0, 262), (300, 36), 28),
                dial("MusicDial", 110),
                label("SoundLabel", "SOUND", (0, 0), (300, 36), 28),
                dial("SoundDial", -150),
                label("ControlsLabel", "CONTROLS", (0, -246), (300, 32), 24, "#9fb8ff"),
                obj("Controls", rect((0, 0), (480, 740)), {"type": "ToggleGroup", "id": "controls",
                                                           "fields": {"allowSwitchOff": False}},
                    children=[toggle("Swipe", -110, "SWIPE", False), toggle("Follow", 110, "FOLLOW", True)]),
                caption_button("CloseButton", (212, 340), (56, 56), "X",
                               [call(".", "OptionBox", "OnClickCloseButton")], "#e0503a", 28),
            ]),
        ],
    }
    write("Quillon2x/Prefabs/Boxs/OptionBox.json", box)


# ---- pick panels

def remove_button(pos):
    return obj("Remove", rect(pos, (36, 36)), image("Art/Legacy/Cross", raycast=True),
               {"type": "Button", "fields": {}})


def write_pick_buttons():
    # The first child of a pick button is its remove button.
    write("Quillon2x/Prefabs/Legacy/SelectButton.json", {
        "kind": "template", "name": "SelectButton",
        "components": [rect((0, 0), (100, 100)), image(None, raycast=True), {"type": "Button", "fields": {}},
                       {"type": "SelectButtonUI"}],
        "children": [remove_button((38, 38))]})
    write("Quillon2x/Prefabs/Legacy/SelectButtonV2.json", {
        "kind": "template", "name": "SelectButtonV2",
        "components": [rect((0, 0), (100, 100)), image(None, raycast=True), {"type": "Button", "fields": {}},
                       {"type": "SelectButtonUIV2", "fields": {
                           "Object_Tick": {"ref": "Tick"}, "Object_2L": {"ref": "Highlight"},
                           "UI_Text_Power": {"ref": "Power"}}}],
        "children": [
            obj("Highlight", rect((0, 0), (116, 116)), image("Art/Legacy/Highlight"), active=False),
            label("Power", "+0", (-30, -38), (50, 24), 18, "#6fe08a"),
            obj("Tick", rect((34, -34), (36, 36)), image("Art/Legacy/Tick"), active=False)]})


def write_first_panel():
    slot_frames = [obj("Frame%d" % i, rect((-195 + 130 * i, -190), (110, 110)),
                       image("Art/Legacy/SlotSupport" if i == 3 else "Art/Legacy/Slot")) for i in range(4)]
    grid = lambda cols, gap=20: {"type": "GridLayoutGroup", "fields": {"cellSize": [100, 100], "spacing": [gap, 20],
                                                                "constraint": "FixedColumnCount",
                                                                "constraintCount": cols,
                                                                "childAlignment": "MiddleCenter"}}
    panel = {
        "kind": "template", "name": "SelectShipPanel",
        "components": [{"type": "RectTransform"}, canvas(30), RAYCASTER,
                       {"type": "SelectSceneManager", "fields": {
                           "shopShip": "Data/Shop/Ships", "shopMiniShip": "Data/Shop/Supporters",
                           "ButtonGame_Prefab": "Quillon2x/Prefabs/Legacy/SelectButton",
                           "UI_Content_ShipToSelect": {"ref": "ShipList"},
                           "UI_Content_MiniShipToSelect": {"ref": "SupportList"},
                           "UI_Content_ShipSelectTarget": {"ref": "ShipSlots"},
                           "UI_Content_MiniShipTarget": {"ref": "SupportSlot"},
                           "UI_Button_Back": {"ref": "BackButton"}, "UI_Button_Next": {"ref": "ReadyButton"},
                           "UI_Button_BuyShip": {"ref": "BuyShipButton"},
                           "UI_Button_BuyMiniShip": {"ref": "BuySupportButton"}}}],
        "children": [
            obj("Backdrop", stretch(), image("Art/Frontend/StarField", raycast=True)),
            label("Title", "CHOOSE YOUR SQUAD", (0, 410), (500, 60), 36, GOLD),
            label("ShipsLabel", "SHIPS", (0, 335), (300, 36), 26, "#9fb8ff"),
            obj("ShipList", rect((0, 210), (500, 220)), grid(4)),
            label("SupportLabel", "SUPPORT", (0, 80), (300, 36), 26, "#d0a0ff"),
            obj("SupportList", rect((0, 0), (500, 110)), grid(4)),
            label("SlotsLabel", "YOUR SQUAD", (0, -100), (300, 36), 26),
            obj("SlotFrames", rect((0, 0), (540, 960)), children=slot_frames),
            obj("ShipSlots", rect((-65, -190), (380, 110)), grid(3, 30)),
            obj("SupportSlot", rect((195, -190), (110, 110)), grid(1)),
            caption_button("BuyShipButton", (-120, -320), (210, 56), "+ SHIPS",
                           [call(".", "SelectSceneManager", "OnGoShopClickEvent", "Int")], "#5a8aff", 24),
            caption_button("BuySupportButton", (120, -320), (210, 56), "+ SUPPORT",
                           [dict(call(".", "SelectSceneManager", "OnGoShopClickEvent", "Int"), intArgument=1)],
                           "#a070ff", 24),
            caption_button("BackButton", (-140, -410), (200, 70), "BACK", [], "#8a94b0"),
            caption_button("ReadyButton", (140, -410), (200, 70), "READY", [], "#3DAA55"),
        ]}
    write("Quillon2x/Prefabs/Legacy/SelectShipPanel.json", panel)


TARGETS = ["SHIP", "SHIP", "SHIP", "SUPPORT"]


def target(i, kind):
    return obj("Target%d" % (i + 1), rect((-195 + 130 * i, 250), (110, 110)),
               image("Art/Legacy/SlotSupport" if kind == "SUPPORT" else "Art/Legacy/Slot", raycast=True),
               {"type": "Button", "fields": {}},
               {"type": "TargetButtonUIV2", "fields": {
                   "ButtonType": kind,
                   "defaultPicture": "Art/Legacy/SlotSupport" if kind == "SUPPORT" else "Art/Legacy/Slot",
                   "highLightObject": {"ref": "Targets/Target%d/Highlight" % (i + 1)},
                   "powerObject": {"ref": "Targets/Target%d/Power" % (i + 1)},
                   "UI_Text_Power": {"ref": "Targets/Target%d/Power/Value" % (i + 1)}}},
               children=[
                   remove_button((44, 44)),
                   obj("Highlight", rect((0, 0), (124, 124)), image("Art/Legacy/Highlight"), active=False),
                   obj("Power", rect((0, -44), (60, 24)), image("Art/Legacy/MinMark", "#1a2450"), children=[
                       label("Value", "+0", (0, 0), (60, 24), 16, "#6fe08a")]),
                   label("Caption", "SUPPORT" if kind == "SUPPORT" else "SHIP %d" % (i + 1), (0, -74), (120, 26), 18,
                         "#d0a0ff" if kind == "SUPPORT" else "#9fb8ff")])


def write_second_panel():
    grid = lambda: {"type": "GridLayoutGroup", "fields": {"cellSize": [100, 100], "spacing": [20, 20],
                                                          "constraint": "FixedColumnCount", "constraintCount": 4,
                                                          "childAlignment": "UpperCenter"}}
    panel = {
        "kind": "template", "name": "SelectShipPanelV2",
        "components": [{"type": "RectTransform"}, canvas(30), RAYCASTER,
                       {"type": "SelectSceneManagerV2", "fields": {
                           "shopShip": "Data/Shop/Ships", "shopMiniShip": "Data/Shop/Supporters",
                           "ButtonGame_Prefab": "Quillon2x/Prefabs/Legacy/SelectButtonV2",
                           "targetButtons": [{"ref": "Targets/Target%d" % (i + 1)} for i in range(4)],
                           "UI_Content_ShipToSelect": {"ref": "ShipList"},
                           "UI_Content_MiniShipToSelect": {"ref": "SupportList"},
                           "UI_Button_Back": {"ref": "BackButton"}, "UI_Button_Next": {"ref": "ReadyButton"},
                           "UI_Button_BuyShip": {"ref": "BuyShipButton"},
                           "UI_Button_BuyMiniShip": {"ref": "BuySupportButton"}}}],
        "children": [
            obj("Backdrop", stretch(), image("Art/Frontend/StarField", raycast=True)),
            label("Title", "SELECT SHIPS", (0, 400), (500, 60), 38, GOLD),
            obj("Targets", rect((0, 0), (540, 960)), children=[target(i, k) for i, k in enumerate(TARGETS)]),
            label("ShipsLabel", "SHIPS", (0, 120), (300, 36), 26, "#9fb8ff"),
            obj("ShipList", rect((0, -5), (500, 220)), grid()),
            label("SupportLabel", "SUPPORT", (0, -145), (300, 36), 26, "#d0a0ff"),
            obj("SupportList", rect((0, -220), (500, 110)), grid()),
            caption_button("BuyShipButton", (-120, -320), (210, 56), "+ SHIPS", [], "#5a8aff", 24),
            caption_button("BuySupportButton", (120, -320), (210, 56), "+ SUPPORT", [], "#a070ff", 24),
            caption_button("BackButton", (-140, -410), (200, 70), "BACK",
                           [call(".", "SelectSceneManagerV2", "OnButtonBackClick")], "#8a94b0"),
            caption_button("ReadyButton", (140, -410), (200, 70), "READY", [], "#3DAA55"),
        ]}
    write("Quillon2x/Prefabs/Legacy/SelectShipPanelV2.json", panel)


def write_slot_row():
    slots = [obj("Slot%d" % i, rect((-130 + 130 * i, 0), (110, 110)), image("Art/Legacy/Slot"),
                 {"type": "SelectTargetButton"}, children=[remove_button((44, 44))]) for i in range(3)]
    write("Quillon2x/Prefabs/Legacy/SlotRow.json", {
        "kind": "template", "name": "SlotRow",
        "components": [rect((0, 0), (420, 130)),
                       {"type": "SelectTargetPanel", "fields": {
                           "ButtonTargets": [{"ref": "Slot%d" % i} for i in range(3)],
                           "targetsImage": [{"ref": "Slot%d" % i} for i in range(3)]}}],
        "children": slots})


# ---- legacy shop and upgrade panel

RECORDS = [("Falcon MK-II", "B", "Art/Ships/Falcon", 1500, 5),
           ("Hornet X", "A", "Art/Ships/Hornet", 9000, 30),
           ("Tempest", "S", "Art/Ships/Tempest", 15000, 60),
           ("Leviathan", "SS", "Art/Ships/Leviathan", 48000, 250)]


def write_shop():
    shop = {
        "kind": "template", "name": "LegacyShop",
        "components": [{"type": "RectTransform"}, canvas(20), RAYCASTER,
                       {"type": "ShopUIManager", "fields": {
                           "items": [{"itemName": n, "itemRank": r, "itemSprite": s, "valueMoney": m, "valueStar": st}
                                     for n, r, s, m, st in RECORDS],
                           "UI_Text_playerMoney": {"ref": "TopBar/Points/Value"},
                           "UI_Text_playerStar": {"ref": "TopBar/Stars/Value"},
                           "UI_ButtonBuy": {"ref": "BuyButton"}, "UI_ButtonNext": {"ref": "NextButton"},
                           "UI_ButtonPre": {"ref": "PreButton"}, "UI_ShopItemDetail": {"ref": "Record"}}}],
        "children": [
            obj("Backdrop", stretch(), image("Art/Frontend/StarField", raycast=True)),
            obj("TopBar", rect((0, 435), (540, 90)), image("Art/Shop/TopBar"), children=[
                obj("Points", rect((-130, 0), (240, 60)), children=[
                    obj("Icon", rect((-80, 0), (40, 40)), image("Art/Shop/CoinIcon")),
                    obj("Value", rect((20, 0), (150, 44)), text("", 30, "#ffe070", align="MiddleLeft"))]),
                obj("Stars", rect((130, 0), (240, 60)), children=[
                    obj("Icon", rect((-80, 0), (40, 40)), image("Art/Legacy/StarCoin")),
                    obj("Value", rect((20, 0), (150, 44)), text("", 30, "#e0c8ff", align="MiddleLeft"))])]),
            label("Title", "HANGAR SHOP", (0, 330), (500, 60), 40, GOLD),
            obj("Record", rect((0, 40), (420, 420)), image("Art/Legacy/Card"),
                {"type": "ShopItemUIManager", "fields": {
                    "UI_itemName": {"ref": "Record/Name"}, "UI_itemRank": {"ref": "Record/Rank"},
                    "UI_itemMoney": {"ref": "Record/Money/Value"}, "UI_itemStar": {"ref": "Record/Star/Value"},
                    "UI_imageItem": {"ref": "Record/Picture"}}},
                children=[
                    label("Rank", "", (-165, 175), (70, 50), 34, "#ff8a3c"),
                    obj("Picture", rect((0, 70), (200, 200)), image()),
                    label("Name", "", (0, -70), (400, 44), 32),
                    obj("Money", rect((0, -125), (360, 44)), children=[
                        obj("Icon", rect((-90, 0), (36, 36)), image("Art/Shop/CoinIcon")),
                        obj("Value", rect((20, 0), (180, 40)), text("", 28, "#ffe070", align="MiddleLeft"))]),
                    obj("Star", rect((0, -170), (360, 44)), children=[
                        obj("Icon", rect((-90, 0), (36, 36)), image("Art/Legacy/StarCoin")),
                        obj("Value", rect((20, 0), (180, 40)), text("", 28, "#e0c8ff", align="MiddleLeft"))])]),
            caption_button("PreButton", (-200, 40), (70, 110), "<", [], "#5a8aff", 40),
            caption_button("NextButton", (200, 40), (70, 110), ">", [], "#5a8aff", 40),
            caption_button("BuyButton", (0, -260), (260, 80), "BUY", [], "#3DAA55", 32),
        ]}
    write("Quillon2x/Prefabs/Legacy/LegacyShop.json", shop)


SKILLS = [("Cannon", "CANNON", "Heavier cannon shells", "DefaultCanon", 200),
          ("Gatling", "GATLING", "A faster gatling spin", "GatlingCannon", 300),
          ("Piercer", "PIERCER", "Shells that pierce armour", "PiercingCannon", 450)]


def write_skills():
    for key, name, desc, _, base in SKILLS:
        write("Data/Skills/%s.json" % key, {"kind": "data", "type": "Skill", "fields": {
            "id": key.lower(), "skill_name": name, "description": desc, "icon": "Art/Legacy/Skill%s" % key,
            "price": [base * (k + 1) + 50 * k * k for k in range(10)],
            "quickUpgrade": [20 + 15 * k for k in range(10)],
            "timeUpgrade": [60.0 * (k + 1) for k in range(10)]}})


def info_row(i, key, weapon):
    base = "Rows/Row%d/" % i
    slots = [obj("Slot%d" % k, rect((-200 + 38 * k, -20), (30, 30)), image("Art/Legacy/MarkOff")) for k in range(10)]
    marks = [obj("Mark%d" % k, rect((-200 + 38 * k, -20), (30, 30)), image("Art/Legacy/Mark")) for k in range(10)]
    return obj("Row%d" % i, rect((0, 250 - 235 * i), (500, 220)), image("Art/Legacy/Row"),
               {"type": "CanvasGroup"},
               {"type": "InfoItem", "fields": {
                   "InfoIcon": {"ref": base + "Icon"}, "skillName": {"ref": base + "Name"},
                   "tipText": {"ref": base + "Tip"}, "descriptionText": {"ref": base + "Description"},
                   "priceUpgrade": {"ref": base + "BuyButton/Price"},
                   "priceQuickUpgrade": {"ref": base + "CompleteNowButton/Price"},
                   "complete": "Art/Legacy/Mark", "upgrading": "Art/Legacy/MarkRunning",
                   "listLevel": [{"ref": base + "Marks/Mark%d" % k} for k in range(10)],
                   "shipID": 0, "buttonBuy": {"ref": base + "BuyButton"},
                   "completeNowButton": {"ref": base + "CompleteNowButton"},
                   "maxButton": {"ref": base + "MaxButton"},
                   "completeNowText": {"ref": base + "CompleteNowText"},
                   "skill": "Data/Skills/%s" % key, "weaponDatabase": {"$type": weapon},
                   "colorGreen": "#6fe08a", "colorYellow": "#ffd030",
                   "canvasGroup": {"ref": "Rows/Row%d" % i},
                   "upgradeSound": "Pindle/Audio/ShopUpgrade"}},
               children=[
                   obj("Icon", rect((-200, 60), (64, 64)), image()),
                   obj("Name", rect((-40, 75), (240, 40)), text("", 28, "#ffffff", align="MiddleLeft")),
                   obj("Tip", rect((-110, 35), (80, 30)), text("", 20, "#6fe08a", align="MiddleLeft")),
                   obj("Description", rect((85, 35), (300, 30)), text("", 20, "#c0c8e0", bold=False, align="MiddleRight")),
                   obj("MarksBack", rect((0, 0), (500, 220)), children=slots),
                   obj("Marks", rect((0, 0), (500, 220)), children=marks),
                   caption_button("BuyButton", (150, -75), (170, 56), "", [call("Rows/Row%d" % i, "InfoItem", "OnClickUpgrade")],
                                  "#3DAA55", 22, children=[
                                      obj("Coin", rect((-55, 0), (30, 30)), image("Art/Shop/CoinIcon")),
                                      obj("Price", rect((15, 0), (110, 40)), text("", 24, "#ffffff"))]),
                   caption_button("CompleteNowButton", (150, -75), (170, 56), "",
                                  [call("Rows/Row%d" % i, "InfoItem", "OnClickUpgrade")], "#e0a030", 22, children=[
                                      obj("Coin", rect((-55, 0), (30, 30)), image("Art/Shop/CoinIcon")),
                                      obj("Price", rect((15, 0), (110, 40)), text("", 24, "#ffffff"))],
                                  ) | {"active": False},
                   label("CompleteNowText", "FINISH NOW", (-80, -75), (200, 30), 20, "#ffd030", active=False),
                   caption_button("MaxButton", (150, -75), (170, 56), "MAX", [], "#8a94b0", 24) | {"active": False},
               ])


def write_upgrade_panel():
    panel = {
        "kind": "template", "name": "UpgradePanel",
        "components": [{"type": "RectTransform"}, canvas(20), RAYCASTER, {"type": "UpgradePanel"}],
        "children": [
            obj("Backdrop", stretch(), image("Art/Frontend/StarField", raycast=True)),
            label("Title", "UPGRADE", (0, 420), (500, 60), 40, GOLD),
            obj("Rows", rect((0, 0), (540, 960)),
                children=[info_row(i, key, weapon) for i, (key, _, _, weapon, _) in enumerate(SKILLS)]),
            caption_button("HomeButton", (-140, -420), (200, 70), "HOME", [call(".", "UpgradePanel", "OnClickHome")],
                           "#8a94b0"),
            caption_button("ShopButton", (140, -420), (200, 70), "SHOP", [call(".", "UpgradePanel", "OnClickShop")],
                           "#5a8aff"),
        ]}
    write("Quillon2x/Prefabs/Legacy/UpgradePanel.json", panel)


# ---- the run-aid scene

SCREENS = ["Backdrop", "SelectShipPanelV2", "LegacyShop", "UpgradePanel", "SelectShipPanel"]


def write_scene():
    backdrop = obj("Backdrop", {"type": "RectTransform"}, canvas(0), children=[
        obj("Stars", stretch(), image("Art/Frontend/StarField")),
        obj("Logo", rect((0, 250), (420, 210)), image("Art/Frontend/Logo")),
        label("Caption", "OLDER SCREENS", (0, 80), (400, 40), 30, "#9fb8ff")])
    panels = [{"template": "Quillon2x/Prefabs/Legacy/%s" % name, "name": name, "active": False}
              for name in SCREENS[1:]]
    scene = {"kind": "scene", "objects": [
        {"name": "MessageBus", "components": [{"type": "MessageBusStart"}]},
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"orthographicSize": 4.8, "backgroundColor": "#0b1030"}}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}, {"type": "PointerInputModule"}]},
        {"template": "Core/MusicManager", "name": "MusicManager"},
        backdrop] + panels + [
        {"name": "TestLegacy", "components": [{"type": "TestLegacyScene", "fields": {
            "screens": [{"ref": name} for name in SCREENS],
            "rows": [{"ref": "UpgradePanel/Rows/Row%d" % i} for i in range(len(SKILLS))],
            "secondsPerScreen": 2.0}}]}]}
    write("Scenes/TestLegacy.json", scene)


if __name__ == "__main__":
    write_art()
    write_option_box()
    write_pick_buttons()
    write_first_panel()
    write_second_panel()
    write_slot_row()
    write_shop()
    write_skills()
    write_upgrade_panel()
    write_scene()
