#!/usr/bin/env python3
"""Writes the daily sale, the offer popup and the pack shortcut: their art under
Art/Store/Online, their templates under Store/Prefabs/Online, the test gift codes, and their
places in the "Choose" and "MainHome" scenes.

Run from the repository root: scripts/gen_sale_content.py
"""
import json
import os

from gen_shop_content import ROOT, button, call, image, label, obj, rect, rounded, text, write

SALE_IDS = ["combo1", "coin2", "itempack2", "combo3", "coin4"]
PACK_IDS = ["combo1", "combo2", "combo3"]


def stretch(colour=None, raycast=False):
    parts = [rect(stretch=True)]
    if colour:
        parts.append(image(None, colour, raycast))
    return parts


# ---- art

def write_art():
    write("Art/Store/Online/SaleButton.json", {"size": [140, 140], "shapes": [
        {"type": "circle", "center": [70, 70], "radius": 66,
         "fill": {"radial": {"center": [70, 56], "radius": 70, "stops": [[0, "#ff8a3c"], [1, "#c8202e"]]}},
         "stroke": {"color": "#ffe070", "width": 5}}]})
    write("Art/Store/Online/SaleTag.json", {"size": [120, 44], "shapes": [
        {"type": "polygon", "points": [[14, 0], [120, 0], [120, 44], [14, 44], [0, 22]], "fill": "#ffd030",
         "stroke": {"color": "#8a5a00", "width": 3}},
        {"type": "circle", "center": [18, 22], "radius": 4, "fill": "#8a5a00"}]})
    write("Art/Store/Online/OfferFrame.json", {"size": [480, 620], "shapes": [
        rounded((480, 620), 26, "#5a2a9e", "#1a0e44", "#ffd030", 6),
        {"type": "rect", "rect": [24, 96, 432, 4], "fill": "#ffd03080"}]})
    write("Art/Store/Online/OfferBanner.json", {"size": [440, 120], "shapes": [
        rounded((440, 120), 20, "#ffd030", "#e07a10", "#fff2a0", 4)]})
    write("Art/Store/Online/ClockFrame.json", {"size": [300, 80], "shapes": [
        rounded((300, 80), 16, "#0b1030", "#141c44", "#ff8a3c", 4)]})
    write("Art/Store/Online/PacksButton.json", {"size": [150, 70], "shapes": [
        rounded((150, 70), 18, "#c03ad0", "#5a1a88", "#ffb0ff", 4)]})
    write("Art/Store/Online/Close.json", {"size": [56, 56], "shapes": [
        {"type": "circle", "center": [28, 28], "radius": 25, "fill": "#c8202e",
         "stroke": {"color": "#ffffff", "width": 3}},
        {"type": "polygon", "points": [[18, 14], [28, 24], [38, 14], [42, 18], [32, 28], [42, 38], [38, 42],
                                       [28, 32], [18, 42], [14, 38], [24, 28], [14, 18]], "fill": "#ffffff"}]})


# ---- templates

def wrapped(name, pos):
    """A product name of up to two lines inside the popup's frame."""
    o = label(name, "", pos, (420, 64), 22, "#ffe070")
    o["components"][1]["fields"]["horizontalOverflow"] = "Wrap"
    return o


def sale_badge(pos):
    """A SaleObject with its tag image and text: "SALE" unless double rewards run."""
    tag = obj("Badge", rect((0, 0), (120, 44)), image("Art/Store/Online/SaleTag"),
              children=[obj("Text", rect((6, 0), (100, 36)), text("", 24, "#5a1a00"))])
    return obj("SaleTag", rect(pos, (120, 44)),
               {"type": "SaleObject", "fields": {"haveText": True, "customText": "SALE",
                                                 "UI_text": {"ref": "Panel_dailySale/SaleTag/Badge/Text"}}},
               children=[tag])


def write_daily_sale():
    sale = "."
    pack = obj("Pack", rect((0, 110), (400, 240)), children=[
        obj("PackBack", rect((0, 10), (220, 220)), image()),
        obj("PackMain", rect((0, 10), (170, 170)), image()),
        wrapped("PackName", (0, -140))], id="pack")
    item = obj("Item", rect((0, 110), (400, 240)), children=[
        obj("ItemMain", rect((0, 10), (190, 190)), image()),
        wrapped("ItemName", (0, -140))], id="item", active=False)
    real = obj("RealPrice", rect((-90, -90), (160, 40)), text("?", 26, "#c0c8e0"),
               children=[obj("Strike", rect((0, 0), (110, 4)), image("Art/Store/StrikeLine"))])
    popup = obj("Panel_dailySale", *stretch("#000000b0", True), children=[
        obj("Frame", rect((0, 0), (480, 620)), image("Art/Store/Online/OfferFrame", raycast=True)),
        label("Title", "DAILY SALE", (0, 258), (440, 60), 44, "#ffd030"),
        pack, item,
        real,
        label("SalePrice", "?", (80, -90), (200, 50), 38, "#6fe08a"),
        button("BuyButton", (0, -236), (260, 84), "Art/Store/ButtonBuy",
               [call(sale, "InappDailySale", "BuyCurrentSale")],
               children=[label("Label", "BUY", (0, 0), (240, 60), 36)]),
        button("CloseButton", (206, 276), (56, 56), "Art/Store/Online/Close",
               [call(sale, "InappDailySale", "HideDailySale")]),
        sale_badge((-170, 200))], active=False)
    # The map button comes after the popup, so its live countdown stays on top of the popup.
    # Bottom right, below the popup's frame, the clock to its left.
    map_button = button("SaleButton", (0, 0), (120, 120), "Art/Store/Online/SaleButton",
                        [call(sale, "InappDailySale", "ShowDailySale")], children=[
                            label("Caption", "SALE", (0, 0), (120, 40), 30, "#ffffff"),
                            obj("Clock", rect((-158, 0), (160, 44)), image("Art/Store/Online/ClockFrame"),
                                children=[label("Countdown", "", (0, 0), (150, 36), 26, "#ffe070",
                                                id="countdown")])])
    map_button["components"][0] = rect((-74, 96), (120, 120), anchor=(1, 0))
    fields = {
        "SaleIDs": SALE_IDS,
        "Object_DailySaleView": {"ref": "Panel_dailySale"},
        "UI_text_countdownTime": {"ref": "#countdown"},
        "ui_text_salePrice": {"ref": "Panel_dailySale/SalePrice"},
        "ui_text_realPrice": {"ref": "Panel_dailySale/RealPrice"},
        "object_pack": {"ref": "#pack"},
        "ui_image_packMain": {"ref": "Panel_dailySale/Pack/PackMain"},
        "ui_image_packBack": {"ref": "Panel_dailySale/Pack/PackBack"},
        "ui_text_packName": {"ref": "Panel_dailySale/Pack/PackName"},
        "object_item": {"ref": "#item"},
        "ui_image_itemMain": {"ref": "Panel_dailySale/Item/ItemMain"},
        "ui_text_itemName": {"ref": "Panel_dailySale/Item/ItemName"},
    }
    write("Store/Prefabs/Online/DailySale.json", {
        "kind": "template", "name": "DailySale",
        "components": [rect(stretch=True), {"type": "InappDailySale", "fields": fields}],
        "children": [popup, map_button]})


def write_offer_popup():
    banner = obj("Banner", rect((0, 0), (480, 620)),
                 {"type": "IAPJumpBannerPanel", "fields": {"UI_Text_TimeCount": {"ref": "Banner/Clock/Countdown"}}},
                 children=[
                     obj("Frame", rect((0, 0), (480, 620)), image("Art/Store/Online/OfferFrame", raycast=True)),
                     label("Title", "MEGA SALE", (0, 258), (440, 60), 46, "#ffd030"),
                     obj("Ribbon", rect((0, 120), (440, 120)), image("Art/Store/Online/OfferBanner"),
                         children=[label("Text", "DOUBLE REWARDS", (0, 0), (420, 60), 36, "#5a1a00")]),
                     label("EndsIn", "OFFER ENDS IN", (0, 10), (400, 36), 26, "#c0c8e0"),
                     obj("Clock", rect((0, -50), (300, 80)), image("Art/Store/Online/ClockFrame"),
                         children=[label("Countdown", "", (0, 0), (280, 60), 40, "#ffe070")]),
                     button("ShopButton", (0, -160), (260, 84), "Art/Store/ButtonBuy",
                            [call("Banner", "IAPJumpBannerPanel", "OnClickShop")],
                            children=[label("Label", "SHOP", (0, 0), (240, 60), 36)]),
                     button("HomeButton", (0, -250), (220, 70), "Art/Store/TabPlain",
                            [call("Banner", "IAPJumpBannerPanel", "OnClickHome")],
                            children=[label("Label", "HOME", (0, 0), (200, 50), 30)])],
                 active=False)
    # The item view keeps its own rectangle; a holder places it.
    viewer = obj("Viewer", rect((0, 30), (300, 300)),
                 children=[{"template": "Shop/Prefabs/ItemView", "name": "ItemView"}])
    ship = obj("ShipOffer", rect((0, 0), (480, 620)),
               {"type": "IAPJumpPopupPanel", "fields": {
                   "UI_Button_Buy": {"ref": "ShipOffer/BuyButton"},
                   "UI_shipViewer": {"ref": "ShipOffer/Viewer/ItemView"},
                   "shipDB": "Data/Shop/Ships",
                   "iapMainPanel": {"ref": "."}}},
               children=[
                   obj("Frame", rect((0, 0), (480, 620)), image("Art/Store/Online/OfferFrame", raycast=True)),
                   label("Title", "PACK SHIP", (0, 258), (440, 60), 46, "#ffd030"),
                   label("Subtitle", "Only in packs!", (0, 200), (440, 40), 26, "#c0c8e0"),
                   viewer,
                   button("BuyButton", (0, -160), (260, 84), "Art/Store/ButtonBuy", [],
                          children=[label("Label", "BUY NOW", (0, 0), (240, 60), 34)]),
                   button("HomeButton", (0, -250), (220, 70), "Art/Store/TabPlain",
                          [call("ShipOffer", "IAPJumpPopupPanel", "OnClickHome")],
                          children=[label("Label", "HOME", (0, 0), (200, 50), 30)])],
               active=False)
    write("Store/Prefabs/Online/OfferPopup.json", {
        "kind": "template", "name": "OfferPopup",
        "components": stretch("#000000b0", True) + [
            {"type": "IAPJumpMainPanel", "fields": {"UI_panel_banner": {"ref": "Banner"},
                                                    "UI_panel_ship": {"ref": "ShipOffer"},
                                                    "shop_player": "Data/Shop/Ships"}}],
        "children": [banner, ship]})


def write_packs_button():
    write("Store/Prefabs/Online/PacksButton.json", {
        "kind": "template", "name": "PacksButton",
        "components": [rect((0, 44), (150, 64), anchor=(0.5, 0)), image("Art/Store/Online/PacksButton", raycast=True),
                       {"type": "Button", "fields": {"onClick": {"calls": [call(".", "JumpToInappPack", "OnButtonClick")]}}},
                       {"type": "JumpToInappPack", "fields": {"packIDs": PACK_IDS}}],
        "children": [label("Label", "PACKS", (0, 0), (140, 50), 30)]})


def write_gift_codes():
    codes = {"list": [
        {"key": "KELVARINCOIN", "endDate": "2099-12-31", "datas": [{"Type": "Coin", "Value": "500"}]},
        {"key": "KELVARINHP", "endDate": "2099-12-31", "datas": [{"Type": "Hp", "Value": "3"}]},
        {"key": "KELVARINSHIP", "endDate": "2099-12-31", "datas": [{"Type": "Ship", "Value": "ship5"}]},
        {"key": "KELVARINPACK", "endDate": "2099-12-31", "datas": [{"Type": "PackIAP",
                                                                    "Value": "com.tamsel.kelvarin.itempack1"}]},
        {"key": "KELVARINOLD", "endDate": "2020-01-01", "datas": [{"Type": "Coin", "Value": "1"}]}]}
    write("Test/Online/remote_config.json", {"GiftCodeTest": codes})


# ---- scenes

def edit_scene(name, change):
    path = os.path.join(ROOT, "Scenes", name + ".json")
    with open(path) as f:
        scene = json.load(f)
    change(scene)
    with open(path, "w") as f:
        f.write(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


def named(entries, name):
    return next(i for i, e in enumerate(entries) if e.get("name") == name)


def place_choose(scene):
    canvas = scene["objects"][named(scene["objects"], "Canvas")]["children"]
    canvas[named(canvas, "DailySale")] = {"template": "Store/Prefabs/Online/DailySale", "name": "DailySale",
                                          "id": "dailysale_c"}
    controller = scene["objects"][named(scene["objects"], "ChooseLevelScene")]["components"][0]["fields"]
    controller["Panel_dailySale"] = {"ref": "Canvas/DailySale/Panel_dailySale"}


def place_home(scene):
    objects = scene["objects"]
    canvas = objects[named(objects, "Canvas")]["children"]
    canvas[named(canvas, "OfferPopup")] = {"template": "Store/Prefabs/Online/OfferPopup", "name": "OfferPopup",
                                           "id": "popup_c", "active": False}
    home = canvas[named(canvas, "HomePanel")]["children"]
    if not any(c.get("name") == "PacksButton" for c in home):
        home.append({"template": "Store/Prefabs/Online/PacksButton", "name": "PacksButton"})
    if not any(o.get("name") == "MyPlayFabManager" for o in objects):
        objects.append({"name": "MyPlayFabManager",
                        "components": [{"type": "MyPlayFabManager", "fields": {"KeyGiftCode": "GiftCodeTest"}}]})


if __name__ == "__main__":
    write_art()
    write_daily_sale()
    write_offer_popup()
    write_packs_button()
    write_gift_codes()
    edit_scene("Choose", place_choose)
    edit_scene("MainHome", place_home)
