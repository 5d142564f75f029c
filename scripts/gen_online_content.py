#!/usr/bin/env python3
"""Writes the online screens' content: the art under Art/Store/Online, the templates under
Store/Prefabs/Online (a full promotion slot, a small one, the install-for-coins box with its
card, the house-ad tile and the four social screens), the run-aid scene "TestOnline" and its
friend list under Test/Online.

Run from the repository root: scripts/gen_online_content.py
"""
import json

from art_json import linear, outline, write
from gen_shop_content import button, call, image, label, obj, rect, text

ART = "Art/Store/Online/"
PREFABS = "Store/Prefabs/Online/"


def panel(w, h, top, bottom, stroke, radius=18):
    return {"size": [w, h], "shapes": [
        {"type": "roundedRect", "rect": [3, 3, w - 6, h - 6], "radius": radius,
         "fill": linear(0, 0, 0, h, [[0, top], [1, bottom]]), "stroke": outline(stroke, 4)}]}


def write_art():
    write(ART + "SlotFrame.json", panel(300, 150, "#2a3f8f", "#141c48", "#ffd34d", 16))
    write(ART + "SlotSmall.json", panel(96, 96, "#2a3f8f", "#141c48", "#ffd34d", 18))
    write(ART + "BoxBack.json", panel(500, 330, "#1f2f6e", "#0d1436", "#8fb3ff"))
    write(ART + "CardBack.json", panel(480, 84, "#2c4a96", "#19285e", "#5f7fd0", 14))
    write(ART + "ListBack.json", panel(262, 430, "#1f2f6e", "#0d1436", "#8fb3ff"))
    write(ART + "CellBack.json", panel(244, 62, "#2c4a96", "#19285e", "#5f7fd0", 12))
    write(ART + "ButtonInstall.json", panel(120, 48, "#70e070", "#208020", "#104010", 16))
    write(ART + "ButtonClaim.json", panel(120, 48, "#ffe070", "#e09010", "#7a4a00", 16))
    write(ART + "ButtonBlue.json", panel(120, 48, "#7fb0ff", "#2f5fc0", "#142a60", 16))
    write(ART + "Field.json", {"size": [200, 40], "shapes": [
        {"type": "roundedRect", "rect": [2, 2, 196, 36], "radius": 10, "fill": "#0a1030",
         "stroke": outline("#8fb3ff", 2)}]})
    write(ART + "ToggleBox.json", {"size": [32, 32], "shapes": [
        {"type": "roundedRect", "rect": [2, 2, 28, 28], "radius": 6, "fill": "#0a1030",
         "stroke": outline("#8fb3ff", 3)}]})
    write(ART + "Check.json", {"size": [32, 32], "shapes": [
        {"type": "polygon", "points": [[6, 16], [13, 24], [27, 8], [24, 5], [13, 18], [9, 13]],
         "fill": "#6fe08a"}]})
    write(ART + "AvatarFrame.json", {"size": [52, 52], "shapes": [
        {"type": "circle", "center": [26, 26], "radius": 24, "fill": "#0a1030",
         "stroke": outline("#ffd34d", 3)}]})
    write(ART + "Silhouette.json", {"size": [44, 44], "shapes": [
        {"type": "circle", "center": [22, 22], "radius": 21, "fill": "#34446e"},
        {"type": "circle", "center": [22, 16], "radius": 8, "fill": "#8a9ac8"},
        {"type": "ellipse", "center": [22, 36], "radii": [14, 9], "fill": "#8a9ac8"}]})
    write(ART + "SlotClose.json", {"size": [32, 32], "shapes": [
        {"type": "circle", "center": [16, 16], "radius": 14, "fill": "#e0303a", "stroke": outline("#600010", 2)},
        {"type": "polygon", "points": [[10, 8], [16, 14], [22, 8], [24, 10], [18, 16], [24, 22], [22, 24],
                                       [16, 18], [10, 24], [8, 22], [14, 16], [8, 10]], "fill": "#ffffff"}]})


def raw(name, pos, size, id=None, active=None):
    return obj(name, rect(pos, size), {"type": "RawImage", "fields": {"color": "#FFFFFF", "raycastTarget": False}},
               id=id, active=active)


def avatar(name, pos, id):
    # See-through until a picture arrives, over the silhouette drawn behind it.
    return obj(name, rect(pos, (44, 44)), {"type": "RawImage", "fields": {"color": "#FFFFFF00", "raycastTarget": False}},
               id=id)


def left_label(name, value, pos, size, font, color="#FFFFFF", id=None):
    return obj(name, rect(pos, size), text(value, font, color, align="MiddleLeft"), id=id)


def inset(margin):
    return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                                "anchoredPosition": [0, 0], "sizeDelta": [-margin, -margin]}}


def slot(name, full, size, frame):
    w, h = size
    return {"kind": "template", "name": name, "components": [
        rect((0, 0), size), image(frame, raycast=True),
        {"type": "Button", "fields": {"onClick": {"calls": [call(".", "MoregameItemUi", "OnClick")]}}},
        {"type": "MoregameItemUi", "fields": {"isFull": full, "UseNativeSize": False, "IconView": {"ref": "#icon"}}}],
        "children": [
            obj("Icon", inset(20), {"type": "RawImage", "fields": {"color": "#FFFFFF", "raycastTarget": False}},
                id="icon", active=False),
            obj("Close", {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1],
                                                              "pivot": [0.5, 0.5], "anchoredPosition": [-8, -8],
                                                              "sizeDelta": [28, 28]}},
                image(ART + "SlotClose", raycast=True),
                {"type": "Button", "fields": {"onClick": {"calls": [call(".", "MoregameItemUi", "OnClickClose")]}}}),
        ]}


def card():
    return obj("Card", rect((0, 0), (480, 78)), image(ART + "CardBack"),
               {"type": "GameElement", "id": "card", "fields": {
                   "Icon": {"ref": "#cardIcon"}, "Title": {"ref": "#cardTitle"},
                   "Description": {"ref": "#cardDescription"}, "Price": {"ref": "#cardPrice"},
                   "ButtonText": {"ref": "#cardLabel"}, "installButton": {"ref": "#cardButton"},
                   "claimSprite": ART + "ButtonClaim"}},
               {"type": "LayoutElement", "fields": {"preferredWidth": 480, "preferredHeight": 78}},
               id="cardRoot", active=False, children=[
                   obj("IconFrame", rect((-202, 0), (64, 64)), image(color="#0a1030")),
                   obj("Icon", rect((-202, 0), (60, 60)),
                       {"type": "RawImage", "fields": {"color": "#FFFFFF00", "raycastTarget": False}}, id="cardIcon"),
                   left_label("Title", "", (-60, 14), (170, 30), 23, id="cardTitle"),
                   left_label("Description", "", (-60, -16), (170, 26), 16, "#c0c8e0", id="cardDescription"),
                   label("Price", "", (74, 0), (80, 34), 23, "#ffe070", id="cardPrice"),
                   button("Button", (180, 0), (112, 46), ART + "ButtonInstall",
                          [call("#cardRoot", "GameElement", "OnOpenButtonClick")], id="cardButton",
                          children=[label("Label", "Install", (0, 0), (108, 40), 18, id="cardLabel")]),
               ])


def write_box():
    write(PREFABS + "FreeCoinBox.json", {"kind": "template", "name": "FreeCoinBox", "components": [
        rect((0, 0), (500, 330)), image(ART + "BoxBack"),
        {"type": "FreeCoinBox", "fields": {"Content": {"ref": "#boxContent"}, "elementPrefab": {"ref": "#card"}}}],
        "children": [
            label("Title", "FREE COINS", (0, 135), (400, 40), 30, "#ffd34d"),
            label("Hint", "Install a game, come back and claim", (0, 106), (460, 26), 18, "#c0c8e0"),
            obj("Content", rect((0, -40), (480, 244)),
                {"type": "VerticalLayoutGroup", "fields": {"spacing": 5, "childForceExpandWidth": False,
                                                           "childForceExpandHeight": False,
                                                           "childAlignment": "UpperCenter"}},
                id="boxContent"),
            card(),
        ]})


def write_tile():
    write(PREFABS + "AppInfoItem.json", {"kind": "template", "name": "AppInfoItem", "components": [
        rect((0, 0), (110, 130)), image(ART + "SlotSmall", raycast=True),
        {"type": "Button", "fields": {"onClick": {"calls": [call(".", "AppInfoItem", "OnOpenButtonClick")]}}},
        {"type": "AppInfoItem", "fields": {"Icon": {"ref": "#tileIcon"}, "Name": {"ref": "#tileName"}}}],
        "children": [
            raw("Icon", (0, 12), (80, 80), id="tileIcon", active=False),
            obj("Name", rect((0, -46), (104, 26)), text("", 17, "#FFFFFF"), id="tileName", active=False),
        ]})


def scroller(name, pos, size, cell_id):
    w, h = size
    return obj(name, rect(pos, size), {"type": "ScrollRect", "fields": {
        "content": {"ref": "#" + name + "Content"}, "viewport": {"ref": "#" + name + "Viewport"},
        "horizontal": False, "vertical": True}},
        {"type": "RecyclingList", "id": cell_id, "fields": {"scrollRect": {"ref": "#" + name + "Scroll"},
                                                           "spacing": 6}},
        id=name + "Scroll", children=[
            obj("Viewport", rect(stretch=True), {"type": "RectMask2D"}, id=name + "Viewport", children=[
                obj("Content", rect((0, 0), (w, h), anchor=(0.5, 1), pivot=(0.5, 1)), id=name + "Content")])])


def friend_cell():
    return obj("FriendCell", rect((0, 0), (244, 62)), image(ART + "CellBack"),
               {"type": "FriendItem", "fields": {
                   "cellIdentifier": "friend", "nameText": {"ref": "#friendName"},
                   "avatarImage": {"ref": "#friendAvatar"}, "claminButton": {"ref": "#friendClaim"}}},
               id="friendCell", active=False, children=[
                   obj("Frame", rect((-92, 0), (52, 52)), image(ART + "AvatarFrame")),
                   obj("Silhouette", rect((-92, 0), (44, 44)), image(ART + "Silhouette")),
                   avatar("Avatar", (-92, 0), "friendAvatar"),
                   left_label("Name", "", (-12, 0), (100, 30), 17, id="friendName"),
                   button("Claim", (84, 0), (70, 40), ART + "ButtonClaim",
                          [call("#friendCell", "FriendItem", "OnClickClaim")], id="friendClaim",
                          children=[label("Label", "+1000", (0, 0), (70, 36), 16, "#3a2000")]),
               ])


def invite_cell():
    return obj("InviteCell", rect((0, 0), (244, 62)), image(ART + "CellBack"),
               {"type": "AddFriendItem", "fields": {
                   "cellIdentifier": "invite", "nameText": {"ref": "#inviteName"},
                   "avatarImage": {"ref": "#inviteAvatar"}, "toggle": {"ref": "#inviteToggle"}}},
               id="inviteCell", active=False, children=[
                   obj("Toggle", rect((-96, 0), (32, 32)), image(ART + "ToggleBox", raycast=True),
                       {"type": "Toggle", "fields": {"graphic": {"ref": "#inviteCheck"}}}, id="inviteToggle",
                       children=[obj("Check", rect((0, 0), (30, 30)), image(ART + "Check"), id="inviteCheck")]),
                   obj("Frame", rect((-50, 0), (52, 52)), image(ART + "AvatarFrame")),
                   obj("Silhouette", rect((-50, 0), (44, 44)), image(ART + "Silhouette")),
                   avatar("Avatar", (-50, 0), "inviteAvatar"),
                   left_label("Name", "", (40, 0), (130, 30), 19, id="inviteName"),
               ])


def write_friends_panel():
    write(PREFABS + "FriendsPanel.json", {"kind": "template", "name": "FriendsPanel", "components": [
        rect((0, 0), (262, 430)), image(ART + "ListBack"),
        {"type": "FriendsPanel", "fields": {"friendItemPrefab": {"ref": "#friendCell"},
                                            "scroller": {"ref": "#friendsList"}}}],
        "children": [
            label("Title", "FRIENDS", (0, 188), (240, 36), 28, "#ffd34d"),
            label("Hint", "Claim 1000 coins per friend", (0, 160), (250, 24), 16, "#c0c8e0"),
            scroller("friends", (0, -30), (244, 350), "friendsList"),
            friend_cell(),
        ]})


def invite_box(name, kind, extra_fields, invite_target):
    fields = {"friendItemPrefab": {"ref": "#inviteCell"}, "inputField": {"ref": "#search"},
              "selectedText": {"ref": "#selected"}, "selectAllText": {"ref": "#selectAllLabel"},
              "scroller": {"ref": "#inviteList"}, "toggleCheck": {"ref": "#selectAllToggle"}}
    fields.update(extra_fields)
    return {"kind": "template", "name": name, "components": [
        rect((0, 0), (262, 430)), image(ART + "ListBack"), {"type": kind, "id": "box", "fields": fields}],
        "children": [
            label("Title", "INVITE", (0, 188), (240, 36), 28, "#ffd34d"),
            obj("Search", rect((0, 150), (230, 40)), image(ART + "Field", raycast=True),
                {"type": "InputField", "fields": {"textComponent": {"ref": "#searchText"},
                                                  "placeholder": {"ref": "#searchHint"}}},
                id="search", children=[
                    left_label("Text", "", (6, 0), (210, 34), 19, id="searchText"),
                    left_label("Hint", "Search friends", (6, 0), (210, 34), 18, "#6a78a0", id="searchHint")]),
            left_label("Selected", "0 Selected", (-50, 112), (130, 28), 18, "#c0c8e0", id="selected"),
            obj("SelectAll", rect((66, 112), (112, 34)), image(ART + "ButtonBlue", raycast=True),
                {"type": "Toggle", "fields": {}}, {"type": "Button", "fields": {"onClick": {"calls": [
                    call("#box", kind, "ToggleAll")]}}}, id="selectAllToggle",
                children=[label("Label", "Select All", (0, 0), (110, 30), 17, id="selectAllLabel")]),
            scroller("invite", (0, -42), (244, 250), "inviteList"),
            button("Invite", (0, -188), (150, 44), ART + "ButtonInstall", [call("#box", kind, invite_target)],
                   children=[label("Label", "INVITE", (0, 0), (140, 40), 22)]),
            invite_cell(),
        ]}


def write_high_scores():
    row = obj("Row", rect((0, 0), (244, 62)), image(ART + "CellBack"),
              {"type": "FBHighScoreUserDetailPanel", "fields": {
                  "UI_Image_UserAvater": {"ref": "#rowAvatar"}, "UI_Text_UserScore": {"ref": "#rowScore"},
                  "UI_Text_UserInfor": {"ref": "#rowName"}}},
              id="row", active=False, children=[
                  obj("Frame", rect((-92, 0), (52, 52)), image(ART + "AvatarFrame")),
                  obj("Silhouette", rect((-92, 0), (44, 44)), image(ART + "Silhouette")),
                  avatar("Avatar", (-92, 0), "rowAvatar"),
                  left_label("Name", "", (-6, 10), (150, 26), 18, id="rowName"),
                  left_label("Score", "", (-6, -14), (150, 24), 17, "#ffe070", id="rowScore")])
    write(PREFABS + "FBHighScorePanel.json", {"kind": "template", "name": "FBHighScorePanel", "components": [
        rect((0, 0), (262, 430)), image(ART + "ListBack"),
        {"type": "FBHighScorePanel", "fields": {"scrollRect": {"ref": "#scoreList"},
                                                "itemContainer": {"ref": "#scoresContent"},
                                                "userViewPrefab": {"ref": "#row"}}}],
        "children": [
            label("Title", "HIGH SCORES", (0, 188), (240, 36), 26, "#ffd34d"),
            obj("Scores", rect((0, -20), (244, 360)), {"type": "ScrollRect", "fields": {
                "content": {"ref": "#scoresContent"}, "viewport": {"ref": "#scoresViewport"},
                "horizontal": False, "vertical": True}},
                {"type": "LoopingList", "id": "scoreList", "fields": {
                    "scrollRect": {"ref": "#scoresScroll"}, "rowTemplate": {"ref": "#row"}, "rowCount": 6,
                    "totalCount": 0, "rowSize": 62, "spacing": 6}},
                id="scoresScroll", children=[
                    obj("Viewport", rect(stretch=True), {"type": "RectMask2D"}, id="scoresViewport", children=[
                        obj("Content", rect((0, 0), (244, 360), anchor=(0.5, 1), pivot=(0.5, 1)),
                            id="scoresContent")])]),
            row,
        ]})


def placed(template, name, pos, size=None, id=None, active=None):
    fields = {"anchoredPosition": list(pos)}
    if size:
        fields["sizeDelta"] = list(size)
    entry = {"template": PREFABS + template, "name": name, "overrides": [{"type": "RectTransform", "fields": fields}]}
    if id:
        entry["id"] = id
    if active is not None:
        entry["active"] = active
    return entry


def write_test_scene():
    canvas = obj("Canvas", {"type": "RectTransform"}, {"type": "Canvas", "fields": {
        "renderMode": "ScreenSpaceOverlay", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [540, 960]}},
        children=[
            obj("Background", rect(stretch=True), image(color="#0b1030")),
            label("Title", "MORE GAMES", (0, 448), (400, 40), 30, "#ffd34d"),
            placed("MoregameFull", "FullSlot", (-145, 372), (220, 110), id="fullSlot"),
            placed("MoregameSmall", "SmallSlot1", (17, 372), (90, 90), id="smallSlot1"),
            placed("MoregameSmall", "SmallSlot2", (113, 372), (90, 90), id="smallSlot2"),
            placed("AppInfoItem", "Tile", (214, 372), (96, 120), id="tile"),
            placed("FreeCoinBox", "FreeCoinBox", (0, 140), id="box"),
            placed("FriendsPanel", "FriendsPanel", (-136, -255), id="friends"),
            placed("InviteBox", "InviteBox", (136, -255), id="invite"),
        ])
    write("Scenes/TestOnline.json", {"kind": "scene", "objects": [
        {"name": "MessageBus", "components": [{"type": "MessageBusStart"}]},
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"orthographicSize": 4.8, "backgroundColor": "#0b1030"}}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "CrossManager", "components": [{"type": "CrossManager", "fields": {
            "AndroidSheetId": "TESTSHEET", "GridIdSmall": "0"}}]},
        canvas,
        {"name": "Feed", "components": [{"type": "OnlineTestFeed", "fields": {
            "friendsPanel": {"ref": "#friends"}, "inviteBox": {"ref": "#invite"}, "tile": {"ref": "#tile"}}}]},
    ]})


def write_friends():
    names = ["Ann Lee", "bob marsh", "Carla Diaz", "Dev Patel", "Eli Stone", "Fay Moreno"]
    friends = []
    for i, name in enumerate(names):
        friends.append({"id": str(1001 + i), "name": name, "picture": {"data": {
            "is_silhouette": i == 4, "url": "/avatars/%d.png" % (1001 + i)}}})
    write("Test/Online/friends.json", friends)


if __name__ == "__main__":
    write_art()
    write(PREFABS + "MoregameFull.json", slot("MoregameFull", True, (300, 150), ART + "SlotFrame"))
    write(PREFABS + "MoregameSmall.json", slot("MoregameSmall", False, (96, 96), ART + "SlotSmall"))
    write_box()
    write_tile()
    write_friends_panel()
    write(PREFABS + "InviteBox.json", invite_box("InviteBox", "InviteBox", {}, "OnClickInviteButton"))
    write(PREFABS + "InviteAllBox.json", invite_box("InviteAllBox", "InviteAllBox",
                                                    {"JSONData": "[]", "SenderName": "Pilot"},
                                                    "OnClickInviteButton"))
    write_high_scores()
    write_test_scene()
    write_friends()
