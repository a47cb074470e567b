#!/usr/bin/env python3
"""Writes assets/templates/screens/Dialogs.json: the pause, win, lose and loading panels of a
flight map on one canvas (800 x 480 virtual screen, y up, origin at the panel centre), and
assets/templates/screens/Garage.json: the garage button and invitation of free flight.

Edit the layout here and run `python3 tools/gen_screens.py`; the JSON is the data the game loads.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "assets", "templates", "screens", "Dialogs.json")

WHITE = [1, 1, 1, 1]
GOLD = [1, 0.84, 0.29, 1]
SOFT = [0.86, 0.9, 1, 1]


def rect(pos, size, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def stretch(inset=(0, 0), offset=(0, 0)):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "anchoredPosition": list(offset), "sizeDelta": [-inset[0], -inset[1]], "pivot": [0.5, 0.5]}


def text(size, align=4, color=WHITE, max_size=None, min_size=9, bold=False, shadow=True):
    t = {"type": "UIText", "text": "", "fontSize": size, "alignment": align, "color": color, "wrap": False,
         "resizeTextForBestFit": True, "resizeTextMinSize": min_size, "resizeTextMaxSize": max_size or size}
    if bold:
        t["fontStyle"] = 1
    if shadow:
        t["shadowOffset"] = [1, 1]
    return t


def label(name, pos, size, key=None, fsize=18, align=4, color=WHITE, bold=False):
    comps = [rect(pos, size), text(fsize, align, color, bold=bold)]
    if key:
        comps.append({"type": "setLanguageString", "LocalizationName": key})
    return {"name": name, "components": comps}


def image(name, pos, size, sprite, color=WHITE, sliced=None, raycast=False):
    img = {"type": "UIImage", "sprite": sprite, "color": color, "raycastTarget": raycast}
    if sliced:
        img.update({"imageType": 1, "border": [sliced] * 4})
    return {"name": name, "components": [rect(pos, size), img]}


def button(name, pos, size, target, component, method, key=None, sprite="ui/button", icon=None, fsize=18):
    comps = [rect(pos, size),
             {"type": "UIImage", "sprite": sprite, "imageType": 1, "border": [24, 24, 24, 24]},
             {"type": "UIButton", "onClick": {"target": target, "component": component, "method": method}}]
    children = []
    if icon:
        children.append(image("Icon", (-size[0] / 2 + size[1] / 2 + 4, 0), (size[1] - 16, size[1] - 16), icon))
        inset = (size[1] + 12, 8)
        lab = {"name": "Label", "components": [stretch(inset, (size[1] / 2, 0)), text(fsize, 4, bold=True)]}
    else:
        lab = {"name": "Label", "components": [stretch((20, 8)), text(fsize, 4, bold=True)]}
    if key:
        lab["components"].append({"type": "setLanguageString", "LocalizationName": key})
    children.append(lab)
    return {"name": name, "components": comps, "children": children}


def panel(name, size, pos=(0, -40), children=()):
    return {"name": name, "components": [stretch()],
            "children": [{"name": "Frame", "components": [rect(pos, size),
                          {"type": "UIImage", "sprite": "gui/panel", "imageType": 1, "border": [18, 18, 18, 18],
                           "color": [1, 1, 1, 0.92]}],
                          "children": list(children)}]}


def promo():
    # Cross-promotion slot: an empty holder, hidden until the promotion service fills it.
    return {"name": "IASi6", "active": False, "components": [rect((0, -270), (300, 60)),
            {"type": "RawImage", "texture": "", "raycastTarget": True}]}


# ---------------------------------------------------------------- pause
P = "PauseBox"
pause = panel("PauseUI", (740, 350), children=[
    label("ControlsTitle", (-185, 145), (340, 30), "controls", 20, color=GOLD, bold=True),
    button("CtrlEZ", (-295, 90), (104, 64), P, "PauseGui", "onClick_ControlEZ", sprite="ui/button_green",
           icon=None),
    button("CtrlHARD", (-185, 90), (104, 64), P, "PauseGui", "onClick_ControlHARD", sprite="ui/button"),
    button("CtrlGYRO", (-75, 90), (104, 64), P, "PauseGui", "onClick_ControlGYRO", sprite="ui/button"),
    label("TextControl", (-185, 40), (340, 28), None, 17, color=SOFT),
    button("ResetGyro", (-185, -8), (260, 44), P, "PauseGui", "onClick_ResetGyro", "reset_gyro", fsize=16),
    label("TutorialGyro", (-185, -52), (340, 26), "tutorial_gyro", 14, color=GOLD),
    label("QualityTitle", (185, 145), (340, 30), "quality", 20, color=GOLD, bold=True),
    {"name": "SliderQuality", "components": [
        rect((185, 90), (280, 28)),
        {"type": "UIImage", "sprite": "gui/slider", "imageType": 1, "border": [8, 8, 8, 8]},
        {"type": "Slider", "value": 1, "fillRect": "DialogCanvas/PauseUI/Frame/SliderQuality/Fill",
         "handleRect": "DialogCanvas/PauseUI/Frame/SliderQuality/Handle",
         "onValueChanged": {"target": P, "component": "PauseGui", "method": "onClick_Quality"}}],
     "children": [
         {"name": "Fill", "components": [
             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
              "anchoredPosition": [0, 0], "pivot": [0.5, 0.5]},
             {"type": "UIImage", "sprite": "gui/slider_fill", "imageType": 1, "border": [8, 8, 8, 8],
              "raycastTarget": False}]},
         {"name": "Handle", "components": [
             {"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [40, 40],
              "anchoredPosition": [0, 0], "pivot": [0.5, 0.5]},
             {"type": "UIImage", "sprite": "gui/slider_thumb", "raycastTarget": False}]}]},
    label("TextQuality", (185, 40), (340, 28), None, 17, color=SOFT),
    button("Resume", (-270, -125), (170, 54), P, "PauseGui", "onClick_Resume", "resume", "ui/button_green",
           icon="ui/icon_play"),
    button("Respawn", (-90, -125), (170, 54), P, "PauseGui", "onClick_Retry", "respawn", icon="ui/icon_retry"),
    button("Abort", (-90, -125), (170, 54), P, "PauseGui", "onClick_Retry", "abort_mission", "ui/button_red"),
    button("Garage", (90, -125), (170, 54), P, "PauseGui", "onClick_Garage", "garage", icon="ui/icon_garage"),
    button("RetryMission", (90, -125), (170, 54), P, "PauseGui", "onClick_RetryMission", "retry_mission",
           icon="ui/icon_retry"),
    button("Home", (270, -125), (170, 54), P, "PauseGui", "onClick_Home", "main_menu", icon="ui/icon_home"),
])
# Scheme pictures: an icon on each of the three scheme buttons.
frame = pause["children"][0]["children"]
for child in frame:
    if child["name"] in ("CtrlEZ", "CtrlHARD", "CtrlGYRO"):
        icon = {"CtrlEZ": "ui/icon_joystick", "CtrlHARD": "ui/icon_joystick", "CtrlGYRO": "ui/icon_tilt"}[child["name"]]
        child["children"] = [image("Icon", (0, 0), (52, 52), icon)]
        if child["name"] == "CtrlHARD":
            child["children"].append(label("Two", (30, -18), (30, 26), None, 18, bold=True, color=GOLD))
            child["children"][-1]["components"][1]["text"] = "2"

# ---------------------------------------------------------------- win
W = "WinBox"


def goal_row(name, y, stars):
    kids = [image("S%d" % i, (-300 + 24 * i, 0), (22, 22), "img/star_on") for i in range(stars)]
    kids.append(label("Text", (40, 0), (560, 28), None, 17, align=3))
    return {"name": name, "components": [rect((0, y), (660, 30))], "children": kids}


win = panel("WinUI", (700, 350), children=[
    image("Star1", (-125, 105), (96, 96), "img/star_off"),
    image("Star2", (0, 118), (116, 116), "img/star_off"),
    image("Star3", (125, 105), (96, 96), "img/star_off"),
    label("Score", (0, 30), (640, 34), None, 24, color=GOLD, bold=True),
    goal_row("Goal3", -12, 3),
    goal_row("Goal2", -42, 2),
    goal_row("Goal1", -72, 1),
    button("Replay", (-130, -130), (220, 56), W, "WinGui", "onClick_Replay", "retry_mission",
           icon="ui/icon_retry"),
    button("Continue", (130, -130), (220, 56), W, "WinGui", "onClick_Continue", "continue", "ui/button_green",
           icon="ui/icon_play"),
])

# ---------------------------------------------------------------- lose
L = "LostBox"
lost = panel("LostUI", (620, 200), pos=(0, -60), children=[
    button("Retry", (-200, 0), (180, 60), L, "LostGui", "onClick_Retry", None, "ui/button_green",
           icon="ui/icon_retry"),
    button("Abort", (0, 0), (180, 60), L, "LostGui", "onClick_Abort", "abort_mission", "ui/button_red"),
    button("Home", (200, 0), (180, 60), L, "LostGui", "onClick_Home", "main_menu", icon="ui/icon_home"),
])

# ---------------------------------------------------------------- loading
G = "LoadingMissionBox"
loading = panel("LoadingUI", (740, 400), pos=(0, -30), children=[{
    "name": "Mission", "components": [stretch()], "children": [
        label("NbMission", (0, 170), (660, 40), None, 30, color=GOLD, bold=True),
        label("NameMission", (0, 140), (660, 24), None, 16),
        image("Star1", (-60, 125), (40, 40), "img/star_off"),
        image("Star2", (0, 130), (48, 48), "img/star_off"),
        image("Star3", (60, 125), (40, 40), "img/star_off"),
        label("ObjectiveTitle", (0, 88), (660, 24), "objective", 16, color=SOFT),
        label("Objective", (0, 62), (660, 30), None, 22, bold=True),
        label("Label1", (0, 28), (660, 26), None, 18),
        label("Label2", (0, 2), (660, 26), None, 18),
        label("Label3", (0, -24), (660, 26), None, 18, color=SOFT),
        goal_row("Goal3", -60, 3),
        goal_row("Goal2", -88, 2),
        goal_row("Goal1", -116, 1),
        button("BtGo", (0, -162), (240, 60), G, "LoadingMissionGui", "onClick_Go", "go", "ui/button_green",
               icon="ui/icon_play", fsize=22),
        {"name": "BtLoading", "components": [rect((0, -162), (240, 60)),
                                             {"type": "UIImage", "sprite": "ui/button_disabled", "imageType": 1,
                                              "border": [24, 24, 24, 24]}],
         "children": [label("Loading", (0, 0), (220, 50), "loading", 20)]},
    ]}])

canvas = {
    "name": "DialogCanvas", "active": False,
    "components": [{"type": "Canvas", "referenceResolution": [800, 480], "matchWidthOrHeight": 1,
                    "sortingOrder": 20}],
    "children": [
        # Dims the flight view below the top band, where the text layer writes the screen's title.
        {"name": "Shade", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, -48],
             "sizeDelta": [0, -96], "pivot": [0.5, 0.5]},
            {"type": "UIImage", "sprite": "ui/black", "color": [0, 0, 0, 0.45], "raycastTarget": True}]},
        pause, win, lost, loading, promo()]}

W_ = "DialogCanvas/WinUI/Frame/"
P_ = "DialogCanvas/PauseUI/Frame/"
L_ = "DialogCanvas/LostUI/Frame/"
G_ = "DialogCanvas/LoadingUI/Frame/Mission/"


def audio(name, clip):
    return {"name": name, "components": [{"type": "AudioSource", "clip": clip, "playOnAwake": False,
                                          "spatialBlend": 0}]}


template = {
    "name": "Dialogs",
    "components": [{"type": "ManageDialog", "Canvas": "DialogCanvas",
                    "PauseUI": "DialogCanvas/PauseUI", "WinUI": "DialogCanvas/WinUI",
                    "LostUI": "DialogCanvas/LostUI", "LoadingMission": "DialogCanvas/LoadingUI",
                    "PauseFirst": P_ + "Resume", "WinFirst": W_ + "Continue", "LostFirst": L_ + "Retry",
                    "LoadingFirst": G_ + "BtGo"}],
    "children": [
        {"name": "PauseBox", "components": [{
            "type": "PauseGui", "textQuality": P_ + "TextQuality", "textControl": P_ + "TextControl",
            "imgCtrlButton": P_ + "CtrlEZ", "imgCtrlWheel": P_ + "CtrlHARD", "imgCtrlGyro": P_ + "CtrlGYRO",
            "ctrlEZ1": "ui/button_green", "ctrlEZ2": "ui/button", "ctrlHARD1": "ui/button_green",
            "ctrlHARD2": "ui/button", "ctrlGYRO1": "ui/button_green", "ctrlGYRO2": "ui/button",
            "sliderQuality": P_ + "SliderQuality", "buttonResetGyro": P_ + "ResetGyro",
            "tutorialGyro": P_ + "TutorialGyro", "buttonGarage": P_ + "Garage",
            "buttonRetryMission": P_ + "RetryMission", "buttonAbortMission": P_ + "Abort",
            "buttonRespawn": P_ + "Respawn", "buttonGyro": P_ + "CtrlGYRO", "IASi6": "DialogCanvas/IASi6"}]},
        {"name": "WinBox", "components": [{
            "type": "WinGui", "Star1": W_ + "Star1", "Star2": W_ + "Star2", "Star3": W_ + "Star3",
            "StarOn": "img/star_on", "StarOff": "img/star_off", "audioWin": "WinBox/WinSound",
            "audioStar": "WinBox/StarSound", "myScore": W_ + "Score", "goalScore1": W_ + "Goal1/Text",
            "goalScore2": W_ + "Goal2/Text", "goalScore3": W_ + "Goal3/Text", "IASi6": "DialogCanvas/IASi6"}],
         "children": [audio("WinSound", "win"), audio("StarSound", "star")]},
        {"name": "LostBox", "components": [{
            "type": "LostGui", "myRetry": L_ + "Retry/Label", "myBTAbortMission": L_ + "Abort",
            "audioLost": "LostBox/LostSound", "IASi6": "DialogCanvas/IASi6"}],
         "children": [audio("LostSound", "fail")]},
        {"name": "LoadingMissionBox", "components": [{
            "type": "LoadingMissionGui", "UILoadingMission": "DialogCanvas/LoadingUI/Frame/Mission",
            "NbMission": G_ + "NbMission", "NameMission": G_ + "NameMission", "goalScore1": G_ + "Goal1/Text",
            "goalScore2": G_ + "Goal2/Text", "goalScore3": G_ + "Goal3/Text", "Label1": G_ + "Label1",
            "Label2": G_ + "Label2", "Label3": G_ + "Label3", "Objective": G_ + "Objective",
            "Loading": G_ + "BtLoading/Loading", "Star1": G_ + "Star1", "Star2": G_ + "Star2",
            "Star3": G_ + "Star3", "StarOn": "img/star_on", "StarOff": "img/star_off", "BtGo": G_ + "BtGo",
            "BtLoading": G_ + "BtLoading"}]},
        canvas,
    ]}

# The garage of free flight: the round button that opens it (hidden during missions) and the
# invitation the mission manager shows after ten minutes of play, on a canvas of their own.
GARAGE_OUT = os.path.join(ROOT, "assets", "templates", "screens", "Garage.json")
garage_message = panel("GarageMessage", (520, 190), (0, 10), [
    label("Text", (0, 38), (480, 80), "garage_invite", fsize=20),
    button("Ok", (-120, -50), (200, 60), "GarageCanvas", "GaragePrompt", "onClick_Ok", "garage",
           sprite="ui/button_green", icon="ui/icon_garage"),
    button("Later", (120, -50), (200, 60), "GarageCanvas", "GaragePrompt", "onClick_Later", "garage_later"),
])
garage_message["active"] = False
garage_message["children"][0]["children"][0]["components"][1]["wrap"] = True
garage_button = {"name": "GarageButton", "components": [
    rect((-44, -44), (64, 64), anchor=(1, 1)),
    {"type": "UIImage", "sprite": "ui/button_round", "color": [1, 1, 1, 0.9]},
    {"type": "UIButton", "onClick": {"target": "GarageCanvas", "component": "GaragePrompt",
                                     "method": "onClick_Garage"}}],
    "children": [image("Icon", (0, 0), (40, 40), "ui/icon_garage")]}
garage = {
    "name": "GarageCanvas",
    "components": [{"type": "Canvas", "referenceResolution": [800, 480], "matchWidthOrHeight": 1,
                    "sortingOrder": 15}, {"type": "GaragePrompt"}],
    "children": [garage_button, garage_message]}

for path, data in ((OUT, template), (GARAGE_OUT, garage)):
    with open(path, "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))
