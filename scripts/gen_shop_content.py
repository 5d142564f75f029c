#!/usr/bin/env python3
"""Writes the shop's content: the "Shop" scene, its item view and unlock effect templates,
the art under Art/Shop, the star sprites the cards repeat, and the upgrade sound.

Run from the repository root: scripts/gen_shop_content.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Rank colours of the stars: C, B, A, S and the fifth step.
STAR_COLOURS = {1: "#9fd3ff", 2: "#6fe08a", 3: "#ffd030", 4: "#ff8a3c", 5: "#ff5ad0"}


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- art

def star_points(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        pts.append([round(cx + r * math.cos(a), 2), round(cy + r * math.sin(a), 2)])
    return pts


def star(fill):
    return {"size": [32, 32], "shapes": [
        {"type": "polygon", "points": star_points(16, 17, 15, 6.5), "fill": fill,
         "stroke": {"color": "#1a1a28", "width": 2}}]}


def rounded(size, radius, top, bottom, stroke, width=4):
    w, h = size
    return {"type": "roundedRect", "rect": [2, 2, w - 4, h - 4], "radius": radius,
            "fill": {"linear": {"from": [0, 0], "to": [0, h], "stops": [[0, top], [1, bottom]]}},
            "stroke": {"color": stroke, "width": width}}


def write_art():
    for n, colour in STAR_COLOURS.items():
        write("Art/Ui/Star%d.json" % n, star(colour))
    write("Art/Ui/StarOff.json", star("#3a4258"))
    write("Art/Shop/Card.json", {"size": [160, 200], "shapes": [
        rounded((160, 200), 16, "#2c4a96", "#141c44", "#8fb3ff"),
        {"type": "roundedRect", "rect": [12, 12, 136, 110], "radius": 10, "fill": "#0b1030cc"}]})
    write("Art/Shop/PreviewFrame.json", {"size": [500, 380], "shapes": [
        {"type": "roundedRect", "rect": [3, 3, 494, 374], "radius": 18, "fill": "#00000000",
         "stroke": {"color": "#8fb3ff", "width": 6}}]})
    write("Art/Shop/TopBar.json", {"size": [540, 90], "shapes": [
        {"type": "rect", "rect": [0, 0, 540, 90],
         "fill": {"linear": {"from": [0, 0], "to": [0, 90], "stops": [[0, "#1d2c66"], [1, "#0b1030"]]}}},
        {"type": "rect", "rect": [0, 86, 540, 4], "fill": "#8fb3ff"}]})
    write("Art/Shop/CoinIcon.json", {"size": [40, 40], "shapes": [
        {"type": "circle", "center": [20, 20], "radius": 18, "fill": "#ffc830",
         "stroke": {"color": "#8a5a00", "width": 3}},
        {"type": "circle", "center": [20, 20], "radius": 10, "fill": "#ffe070"}]})
    write("Art/Shop/Glow.json", {"size": [300, 120], "shapes": [
        {"type": "ellipse", "center": [150, 60], "radii": [148, 58],
         "fill": {"radial": {"center": [150, 60], "radius": 148,
                             "stops": [[0, "#fff2a0ff"], [0.6, "#ffd03080"], [1, "#ffd03000"]]}}}]})
    write("Art/Shop/Ribbon.json", {"size": [120, 34], "shapes": [
        {"type": "polygon", "points": [[0, 0], [120, 0], [108, 17], [120, 34], [0, 34]], "fill": "#e0303a",
         "stroke": {"color": "#600010", "width": 2}}]})
    write("Art/Shop/Arrow.json", {"size": [48, 64], "shapes": [
        {"type": "polygon", "points": [[40, 4], [8, 32], [40, 60]], "fill": "#ffffff",
         "stroke": {"color": "#2a3a80", "width": 4}}]})
    write("Art/Shop/UpgradeBar.json", {"size": [460, 300], "shapes": [
        rounded((460, 300), 20, "#22356ecc", "#0f1638cc", "#8fb3ff", 5)]})
    burst = []
    for i in range(12):
        a = i * math.pi / 6
        burst.append({"type": "polygon", "points": [
            [100 + 12 * math.cos(a - 0.2), 100 + 12 * math.sin(a - 0.2)],
            [100 + 96 * math.cos(a), 100 + 96 * math.sin(a)],
            [100 + 12 * math.cos(a + 0.2), 100 + 12 * math.sin(a + 0.2)]], "fill": "#fff2a0cc"})
    burst.append({"type": "circle", "center": [100, 100], "radius": 30,
                  "fill": {"radial": {"center": [100, 100], "radius": 30,
                                      "stops": [[0, "#ffffffff"], [1, "#ffd03000"]]}}})
    write("Art/Shop/Burst.json", {"size": [200, 200], "shapes": burst})


def write_sound():
    write("Pindle/Audio/ShopUpgrade.json", {"kind": "clip", "layers": [
        {"wave": "square", "frequency": 523, "frequencyEnd": 1046, "duration": 0.25, "volume": 0.3,
         "duty": 0.5, "envelope": {"attack": 0.003, "decay": 0.05, "sustain": 0.6, "release": 0.05}},
        {"wave": "sine", "frequency": 1046, "duration": 0.35, "volume": 0.2,
         "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.4, "release": 0.1}}]})


# ---- UI building blocks

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                                    "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                "pivot": list(pivot), "anchoredPosition": list(pos),
                                                "sizeDelta": list(size)}}


def image(sprite=None, color="#FFFFFF", raycast=False):
    fields = {"color": color, "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
    return {"type": "Image", "fields": fields}


def text(value, size=28, color="#FFFFFF", bold=True, align="MiddleCenter"):
    fields = {"text": value, "fontSize": size, "alignment": align, "color": color, "raycastTarget": False,
              "horizontalOverflow": "Overflow", "verticalOverflow": "Overflow"}
    if bold:
        fields["fontStyle"] = "Bold"
    return {"type": "Text", "fields": fields}


def obj(name, *components, children=None, id=None, active=None):
    o = {"name": name, "components": list(components)}
    if children:
        o["children"] = children
    if id:
        o["id"] = id
    if active is not None:
        o["active"] = active
    return o


def label(name, value, pos=(0, 0), size=(200, 40), font=28, color="#FFFFFF", id=None, active=None):
    return obj(name, rect(pos, size), text(value, font, color), id=id, active=active)


def call(target, component, method, arg=None):
    c = {"target": {"ref": target}, "component": component, "method": method}
    if arg is not None:
        c["argument"] = arg
    return c


def button(name, pos, size, sprite, calls, children=None, id=None):
    return obj(name, rect(pos, size), image(sprite, raycast=True),
               {"type": "Button", "fields": {"onClick": {"calls": calls}}}, children=children, id=id)


# ---- templates

def write_item_view():
    stars = [obj("Star%d" % i, rect((-48 + 24 * i, -36), (22, 22)), image("Art/Ui/StarOff")) for i in range(5)]
    sale_value = obj("SaleValue", rect((0, -88), (150, 28)), text("", 18, "#c0c8e0"),
                     children=[obj("Strike", rect((0, 0), (90, 4)), image("Art/Store/StrikeLine"))])
    view = {
        "kind": "template",
        "name": "ItemView",
        "components": [
            rect((0, 0), (160, 200)),
            image("Art/Shop/Card"),
            {"type": "InfinityItemInterface", "fields": {
                "image_stars": [{"ref": "Stars/Star%d" % i} for i in range(5)],
                "sprite_starActive": "Art/Ui/Star1",
                "sprite_starDisactive": "Art/Ui/StarOff",
                "UI_ItemView": {"ref": "Picture"},
                "UI_itemName": {"ref": "Name"},
                "UI_textRank": {"ref": "Rank"},
                "UI_textPower": {"ref": "Power"},
                "UI_text_buyByCoinValue": {"ref": "CoinButton/Value"},
                "UI_text_buyByMoneyValue": {"ref": "MoneyButton/Value"},
                "UI_text_saleValue": {"ref": "SaleValue"},
                "UI_text_salePercent": {"ref": "SaleRibbon/Percent"},
                "UI_SaleValue": {"ref": "SaleValue"},
                "UI_SalePercent": {"ref": "SaleRibbon"},
                "UI_Button_BuyByCoin": {"ref": "CoinButton"},
                "UI_Button_BuyByMoney": {"ref": "MoneyButton"},
            }},
        ],
        "children": [
            obj("Picture", rect((0, 34), (110, 100)), image()),
            label("Rank", "C", (-60, 82), (30, 30), 22, "#ffd030"),
            label("Power", "+0", (56, 82), (50, 30), 20, "#6fe08a"),
            label("Name", "", (0, -16), (150, 26), 20),
            obj("Stars", rect((0, 0), (160, 200)), children=stars),
            obj("CoinButton", rect((0, -66), (140, 28)), children=[
                obj("Icon", rect((-50, 0), (22, 22)), image("Art/Shop/CoinIcon")),
                obj("Value", rect((10, 0), (100, 28)), text("", 20, "#ffe070"))]),
            obj("MoneyButton", rect((0, -66), (150, 28)), children=[
                obj("Value", rect((0, 0), (150, 28)), text("", 18, "#ffffff"))]),
            sale_value,
            obj("SaleRibbon", rect((-30, 96), (110, 30)), image("Art/Shop/Ribbon"), children=[
                obj("Percent", rect((-6, 0), (100, 30)), text("", 16))]),
        ],
    }
    write("Shop/Prefabs/ItemView.json", view)


def write_unlock_effect():
    write("Shop/Prefabs/UnlockEffect.json", {
        "kind": "template",
        "name": "UnlockEffect",
        "components": [
            {"type": "SpriteRenderer", "fields": {"sprite": "Art/Shop/Burst", "sortingOrder": 20}},
            {"type": "AutoDel", "fields": {"delTime": 1.0}},
        ],
    })


# ---- the scene

def carousel(name, key, catalogue, y, holder, info):
    return obj(name, rect((0, y), (540, 210)), image(color="#00000001", raycast=True),
               {"type": "InfinityScroll", "fields": {
                   "shopInputData": catalogue,
                   "itemUIPrefab": "Shop/Prefabs/ItemView",
                   "pos_left": {"ref": "#%sLeft" % key},
                   "pos_right": {"ref": "#%sRight" % key},
                   "itemDistance": 175,
                   "moveTime": 0.2,
                   "easeMove": "OutQuad",
                   "onSelectScale": 1.0,
                   "onDisselectScale": 0.8,
                   "UI_ButtonNext": {"ref": "#%sNext" % key},
                   "UI_ButtonBack": {"ref": "#%sBack" % key},
                   "UI_Text_infor": {"ref": info},
                   "previewContain": {"ref": holder}}},
               children=[
                   obj("Left", rect((-350, 0), (10, 10)), id=key + "Left"),
                   obj("Right", rect((350, 0), (10, 10)), id=key + "Right"),
                   # +1 (toward the start) on the left, as the row slides right.
                   obj("Next", rect((-250, 0), (48, 64)), image("Art/Shop/Arrow", raycast=True),
                       {"type": "Button"}, id=key + "Next"),
                   dict(obj("Back", rect((250, 0), (48, 64)), image("Art/Shop/Arrow", raycast=True),
                            {"type": "Button"}, id=key + "Back"), transform={"scale": [-1, 1]}),
               ])


def write_scene():
    upgrade_stars = [obj("Star%d" % i, rect((-180 + 40 * i, 40), (34, 34)), image("Art/Ui/Star3"))
                     for i in range(10)]
    upgrade_view = obj(
        "UpgradeView", rect((0, -250), (460, 400)),
        {"type": "ShopUpgradePanel", "id": "upgrade", "fields": {
            "UI_Image_UpgradeTitle": {"ref": "#upgradeTitle"},
            "UI_Image_itemShow": {"ref": "#upgradePicture"},
            "UI_text_upgradeDetaild": {"ref": "#upgradeDetail"},
            "UI_Text_UpgradeValue": {"ref": "#upgradeCost"},
            "UI_image_UpgradeStars": [{"ref": "#upgradeStar%d" % i} for i in range(10)],
            "UI_Text_powerText": {"ref": "#upgradePower"},
            "UI_Button_Upgrade": {"ref": "#upgradeButton"},
            "UI_Button_Back": {"ref": "#upgradeBack"},
            "Effect_Upgrade": {"ref": "#upgradeEffect"},
            "upgradeSound": "Pindle/Audio/ShopUpgrade"}},
        children=[
            obj("Frame", rect((0, 40), (460, 300)), image("Art/Shop/UpgradeBar")),
            obj("Title", rect((0, 166), (300, 40)), image(color="#00000000"), id="upgradeTitle",
                children=[label("Label", "UPGRADE", (0, 0), (300, 40), 30, "#ffd030")]),
            obj("Picture", rect((-150, 100), (90, 80)), image(), id="upgradePicture"),
            label("Power", "+0", (150, 100), (100, 40), 34, "#6fe08a", id="upgradePower"),
            obj("Stars", rect((0, 0), (460, 400)), children=[dict(s, id="upgradeStar%d" % i)
                                                              for i, s in enumerate(upgrade_stars)]),
            label("Detail", "", (0, -20), (420, 40), 22, "#c0c8e0", id="upgradeDetail"),
            button("UpgradeButton", (0, -150), (260, 80), "Art/Ui/Button",
                   [call("#upgrade", "ShopUpgradePanel", "UpgradeItem")], id="upgradeButton", children=[
                       label("Label", "UPGRADE", (0, 12), (240, 30), 26),
                       obj("Coin", rect((-50, -16), (22, 22)), image("Art/Shop/CoinIcon")),
                       label("Cost", "", (14, -16), (140, 26), 22, "#ffe070", id="upgradeCost")]),
            button("Back", (-200, -150), (60, 60), "Art/Ui/BackArrow",
                   [call("#shop", "ShopSceneManager", "OnUpgradeBackButton")], id="upgradeBack"),
            obj("Effect", rect((0, 100), (260, 200)), image("Art/Shop/Burst"), id="upgradeEffect"),
        ], id="upgradeView")

    buy_view = obj("BuyView", rect(stretch=True), id="buyView", children=[
        carousel("ShipRow", "ship", "Data/Shop/Ships", -78, "#shipHolder", "#shipInfo"),
        carousel("SupporterRow", "supporter", "Data/Shop/Supporters", -282, "#supporterHolder", "#supporterInfo"),
        obj("Glow", rect((0, -430), (320, 130)), image("Art/Shop/Glow"), id="glow"),
        button("BuyButton", (0, -430), (260, 86), "Art/Ui/Button", [], id="buy", children=[
            label("Label", "", (0, 0), (250, 80), 28, id="buyLabel"),
            label("CoinLabel", "", (0, 0), (250, 80), 28, "#ffe070", id="buyCoinLabel")]),
    ])

    main_event = obj("MainEvent", rect(stretch=True), id="mainEvent", children=[
        obj("TopBar", rect((0, 0), (540, 90), anchor=(0.5, 1), pivot=(0.5, 1)), image("Art/Shop/TopBar"),
            children=[
                button("BackButton", (-225, 0), (64, 64), "Art/Ui/BackArrow",
                       [call("#shop", "ShopSceneManager", "OnBackButtonClick")]),
                label("Title", "SHOP", (0, 0), (200, 60), 44),
                obj("CoinIcon", rect((110, 0), (40, 40)), image("Art/Shop/CoinIcon")),
                obj("Coins", rect((190, 0), (120, 40)), text("0", 28, "#ffe070", align="MiddleLeft"),
                    {"type": "TextTween"}, id="coins"),
            ]),
        obj("Preview", rect((0, 205), (480, 360)),
            {"type": "RawImage", "fields": {"texture": PREVIEW_TEXTURE, "raycastTarget": False}},
            id="previewImage", children=[
                obj("Frame", rect((0, 0), (500, 380)), image("Art/Shop/PreviewFrame")),
                label("ShipName", "", (-120, -160), (200, 30), 22, "#8fb3ff", id="shipInfo"),
                label("SupporterName", "", (120, -160), (200, 30), 22, "#6fe08a", id="supporterInfo"),
            ]),
        buy_view,
        upgrade_view,
    ])

    # The preview ships stand far right of the main camera's view; the preview camera's top is
    # the main camera's top, so beams cut off there end where they do in battle.
    scene = {"kind": "scene", "objects": [
        obj("ShopSceneManager", {"type": "ShopSceneManager", "id": "shop", "fields": {
            "shipPreviewTexture": PREVIEW_TEXTURE,
            "shipPreviewCamera": {"ref": "#previewCamera"},
            "UI_Panel_MainEvent": {"ref": "#mainEvent"},
            "UI_Panel_Inapp": {"ref": "#inappHolder"},
            "UI_Panel_Buy": {"ref": "#buyView"},
            "UI_Panel_Upgrade": {"ref": "#upgradeView"},
            "UI_Text_UserCoins": {"ref": "#coins"},
            "infinityScrolls": [{"ref": "Canvas/MainEvent/BuyView/ShipRow"},
                                {"ref": "Canvas/MainEvent/BuyView/SupporterRow"}],
            "upgradePanel": {"ref": "#upgrade"},
            "UI_2light": {"ref": "#glow"},
            "UI_Button_Buy": {"ref": "#buy"},
            "UI_Text_ButtonBuy": {"ref": "#buyLabel"},
            "UI_Text_ButtonBuyCoin": {"ref": "#buyCoinLabel"},
            "Prefab_EffectUnlock": "Shop/Prefabs/UnlockEffect",
            "inappController": {"ref": "#store"}}}),
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"orthographicSize": 4.8, "backgroundColor": "#0b1030",
                                                      "cullingMask": MAIN_MASK}}]},
        {"name": "PreviewCamera", "id": "previewCameraObject", "transform": {"position": [100, 1.8, -10]},
         "components": [{"type": "Camera", "id": "previewCamera", "fields": {
             "orthographicSize": 3.0, "aspect": 480.0 / 360.0, "depth": -1, "backgroundColor": "#060a20",
             "cullingMask": PREVIEW_MASK}}]},
        {"name": "PreviewShips", "id": "shipHolder", "transform": {"position": [99.0, -0.3, 0]}},
        {"name": "PreviewSupporters", "id": "supporterHolder", "transform": {"position": [101.2, -0.6, 0]}},
        obj("EventSystem", {"type": "EventSystem"}),
        {"template": "Core/MusicManager", "name": "MusicManager"},
        {"template": "Store/Prefabs/AdsFront", "name": "AdsFront"},
        {"template": "Store/Prefabs/InappController", "name": "InappController", "id": "store"},
        # In the main camera's view rather than over it, so the unlock burst (a sprite of a
        # higher order, spawned where the card stands) is drawn over the card.
        obj("Canvas", {"type": "RectTransform"},
            {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceCamera", "sortingOrder": 0,
                                          "scaleMode": "ScaleWithScreenSize", "referenceResolution": [540, 960]}},
            children=[
                obj("Background", rect(stretch=True), image("Art/Frontend/StarField")),
                main_event,
            ]),
        {"name": "InappHolder", "id": "inappHolder", "active": False,
         "children": [{"template": "Store/Prefabs/InappPanel", "name": "InappPanel"}]},
    ]}
    write("Scenes/Shop.json", scene)
    # The preview camera films into it and the preview window shows it, pixel for pixel.
    write(PREVIEW_TEXTURE + ".json", {"kind": "renderTexture", "width": 480, "height": 360})


# Layers the preview camera films (the ships, their projectiles and beams); the main camera
# leaves them out.
PREVIEW_LAYERS = [9, 10]
PREVIEW_TEXTURE = "Shop/ShipPreview"
PREVIEW_MASK = sum(1 << layer for layer in PREVIEW_LAYERS)
MAIN_MASK = -1 & ~PREVIEW_MASK

if __name__ == "__main__":
    write_art()
    write_sound()
    write_item_view()
    write_unlock_effect()
    write_scene()
