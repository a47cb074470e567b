#!/usr/bin/env python3
"""Writes the contents of the night searches, the storm summit missions and the capture and
animal kinds played from the command line (assets/templates/mission/*.json), at their places
of the map layouts (assets/world/mapN.json). Objects that stand on the ground carry SnapToGround,
so only their map position is written here. Run from the source tree:

    python3 tools/gen_storm_missions.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "assets", "templates", "mission")


def place(map_n, name):
    with open(os.path.join(ROOT, "assets", "world", "map%d.json" % map_n)) as f:
        return json.load(f)["places"][name]


def box(name, pos, size, color, rot=None, collider=False, layer=None, extra=None, children=None, tag=None):
    o = {"name": name, "position": [round(v, 3) for v in pos],
         "components": [{"type": "MeshFilter", "shape": "box", "size": size},
                        {"type": "MeshRenderer", "color": color}]}
    if rot:
        o["rotation"] = rot
    if collider:
        o["components"].append({"type": "BoxCollider", "size": size})
    if layer is not None:
        o["layer"] = layer
    if tag:
        o["tag"] = tag
    if extra:
        o["components"] += extra
    if children:
        o["children"] = children
    return o


def shape(name, kind, pos, size, color, rot=None, unlit=False, emission=None):
    r = {"type": "MeshRenderer", "color": color}
    if unlit:
        r["unlit"] = True
    if emission:
        r["emission"] = emission
    o = {"name": name, "position": pos, "components": [{"type": "MeshFilter", "shape": kind, "size": size}, r]}
    if rot:
        o["rotation"] = rot
    return o


def grounded(name, x, z, height=0.0, rot_y=0.0, components=None, children=None, active=True, tag=None, layer=None):
    o = {"name": name, "position": [round(x, 2), 0, round(z, 2)], "rotation": [0, rot_y, 0],
         "components": [{"type": "SnapToGround", "height": height}] + (components or []),
         "children": children or []}
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    return o


# ---------------------------------------------------------------- pieces

def truck_parts():
    blue, dark, grey, tarp = [0.16, 0.24, 0.33, 1], [0.05, 0.05, 0.06, 1], [0.45, 0.46, 0.48, 1], [0.28, 0.3, 0.2, 1]
    parts = [shape("Cab", "box", [0, 1.55, 2.9], [2.3, 1.9, 2.0], blue),
             shape("Windscreen", "box", [0, 2.0, 3.92], [2.0, 0.8, 0.05], [0.1, 0.14, 0.2, 1]),
             shape("Chassis", "box", [0, 0.75, 0], [2.4, 0.5, 8.0], grey),
             shape("Cargo", "box", [0, 2.2, -1.1], [2.4, 2.4, 5.4], tarp)]
    for i, (x, z) in enumerate([(-1.1, 2.8), (1.1, 2.8), (-1.1, -1.6), (1.1, -1.6), (-1.1, -3.0), (1.1, -3.0)]):
        parts.append(shape("Wheel%d" % i, "cylinder", [x, 0.5, z], [1.0, 0.35, 1.0], dark, rot=[0, 0, 90]))
    return parts


def cow_parts():
    white, black, pink = [0.92, 0.9, 0.86, 1], [0.08, 0.08, 0.08, 1], [0.85, 0.6, 0.6, 1]
    parts = [shape("Body", "box", [0, 1.25, 0], [1.0, 1.0, 2.1], white),
             shape("Patch1", "box", [0.51, 1.35, 0.3], [0.02, 0.6, 0.7], black),
             shape("Patch2", "box", [-0.51, 1.2, -0.4], [0.02, 0.5, 0.6], black),
             shape("Head", "box", [0, 1.55, 1.3], [0.6, 0.6, 0.7], white),
             shape("Muzzle", "box", [0, 1.4, 1.68], [0.5, 0.35, 0.1], pink),
             shape("HornL", "box", [-0.32, 1.92, 1.2], [0.08, 0.25, 0.08], white),
             shape("HornR", "box", [0.32, 1.92, 1.2], [0.08, 0.25, 0.08], white)]
    for i, (x, z) in enumerate([(-0.35, 0.75), (0.35, 0.75), (-0.35, -0.75), (0.35, -0.75)]):
        parts.append(shape("Leg%d" % i, "box", [x, 0.38, z], [0.22, 0.76, 0.22], black))
    return parts


def shed(name, x, z, rot_y, w=9.0, d=7.0, h=4.5, color=(0.45, 0.28, 0.18, 1)):
    walls = list(color)
    roof = [0.3, 0.3, 0.32, 1]
    return grounded(name, x, z, 0, rot_y, children=[
        box("Walls", [0, h / 2, 0], [w, h, d], walls, collider=True, layer=9),
        box("Roof", [0, h + 0.25, 0], [w + 1, 0.5, d + 1], roof)])


def tree(name, x, z, s=1.0):
    return grounded(name, x, z, 0, 0, children=[
        shape("Trunk", "cylinder", [0, 2 * s, 0], [0.6 * s, 4 * s, 0.6 * s], [0.3, 0.2, 0.1, 1]),
        shape("Crown", "sphere", [0, 5.5 * s, 0], [5 * s, 5 * s, 5 * s], [0.1, 0.28, 0.12, 1])])


def spotlight():
    """The searchlight: a spot light on a kinematic body of its own (so that its beam is not
    part of the helicopter), and the beam as stacked trigger boxes widening like the cone."""
    beams = []
    for i, (z0, z1, w) in enumerate([(0, 50, 18), (50, 100, 40), (100, 165, 66)]):
        beams.append({"name": "Beam%d" % (i + 1), "layer": 2, "position": [0, 0, (z0 + z1) / 2],
                      "components": [{"type": "BoxCollider", "size": [w, w, z1 - z0], "isTrigger": True}]})
    return {"name": "Spotlight", "layer": 2,
            "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                           {"type": "Light", "lightType": "spot", "color": [1.0, 0.95, 0.82, 1],
                            "intensity": 4.0, "range": 170, "spotAngle": 30},
                           {"type": "checkSpotlight"}],
            "children": beams}


def capture_hud():
    """The capture marker that follows the goal on screen, the distance readout and the
    "capturing" label."""
    return {"name": "CaptureHud",
            "components": [{"type": "Canvas", "referenceResolution": [800, 480], "matchWidthOrHeight": 1,
                            "sortingOrder": 4},
                           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
            "children": [
                {"name": "CaptureMarker",
                 "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                 "sizeDelta": [90, 90]},
                                {"type": "captureTargeto", "UI_Element": "./Mission/CaptureHud/CaptureMarker",
                                 "CanvasRect": "./Mission/CaptureHud"}],
                 "children": [{"name": "TargetFrame", "active": False,
                               "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                               "sizeDelta": [0, 0]},
                                              {"type": "UIImage", "sprite": "fx/target_ring",
                                               "color": [0.3, 1, 0.3, 0.9]}]}]},
                {"name": "DistanceText",
                 "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                 "anchoredPosition": [0, -70], "sizeDelta": [240, 30]},
                                {"type": "UIText", "text": "", "fontSize": 22, "alignment": 4,
                                 "color": [1, 1, 1, 1]}]},
                {"name": "Capturing", "active": False,
                 "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                 "anchoredPosition": [0, -70], "sizeDelta": [300, 30]},
                                {"type": "UIText", "text": "", "fontSize": 22, "alignment": 4,
                                 "color": [0.3, 1, 0.3, 1]},
                                {"type": "setLanguageString", "LocalizationName": "capturing"}]},
            ]}


def beacon(x, z, height=0.0):
    rings = [{"name": "BeaconRing%d" % (i + 1), "position": [0, 2 + 7.5 * i, 0], "rotation": [90, 0, 0],
              "components": [{"type": "MeshFilter", "shape": "torus", "size": [5, 0.25, 5], "segments": 24},
                             {"type": "MeshRenderer", "color": [1, 0.8, 0.2, 0.7], "unlit": True,
                              "transparent": True, "castShadow": False},
                             {"type": "BeaconRing"}]} for i in range(4)]
    return grounded("Beacon", x, z, height, 0, components=[{"type": "Beacon", "minY": 0, "maxY": 30, "Speed": 6}],
                    children=rings)


# ---------------------------------------------------------------- night searches

def night_search(mid, map_n, area, target_offset, cow, hideouts):
    ax, az = place(map_n, area)
    root = "M%d_Content" % mid
    tx, tz = ax + target_offset[0], az + target_offset[1]
    target_children = cow_parts() if cow else truck_parts()
    target = grounded("Target", tx, tz, 0, 35 if cow else -20, active=False, tag="spotTarget",
                      components=[{"type": "BoxCollider", "size": [1.2, 2.0, 2.6] if cow else [2.6, 3.6, 8.2],
                                   "center": [0, 1.0 if cow else 1.8, 0]},
                                  {"type": "AudioSource", "clip": "sounds/moo" if cow else "sounds/car_engine",
                                   "loop": not cow, "volume": 0.6, "spatialBlend": 1, "playOnAwake": True}],
                      children=target_children)
    # Crates and a lantern left around the hiding place, shown with the target.
    props = grounded("Hideout", tx + 4, tz + 3, 0, 10, active=False, children=[
        box("Crate1", [0, 0.5, 0], [1, 1, 1], [0.5, 0.36, 0.2, 1]),
        box("Crate2", [1.2, 0.5, 0.3], [1, 1, 1], [0.5, 0.36, 0.2, 1]),
        box("Crate3", [0.6, 1.5, 0.1], [1, 1, 1], [0.45, 0.32, 0.18, 1]),
        {"name": "Lantern", "position": [-1.5, 1.2, 0],
         "components": [{"type": "Light", "lightType": "point", "color": [1, 0.7, 0.3, 1], "intensity": 1.5,
                         "range": 8}]}])
    zone = grounded("SearchArea", ax, az, 0, 0, layer=16,
                    components=[{"type": "BoxCollider", "size": [90, 120, 90], "center": [0, 40, 0],
                                 "isTrigger": True},
                                {"type": "DockerBslow2"}])
    area_mark = grounded("AreaMark", ax, az, 0.15, 0, children=[
        shape("Ring", "torus", [0, 0, 0], [90, 0.4, 90], [1, 0.8, 0.2, 0.35], unlit=True)])
    mission = {
        "name": "Mission",
        "components": [
            {"type": "ChaseMission1", "speedAdd": 14, "isCowFind": cow, "isNightVision": False,
             "placeFind": "./Mission/AreaMark", "goalCapture": "./Mission/Target", "targetobj": "./Mission/Hideout",
             "bodyFix": "./Mission/AreaMark/Ring", "fix2": "./Mission/Target/%s" % ("Body" if cow else "Cargo"),
             "targetUI": "./Mission/CaptureHud/CaptureMarker/TargetFrame",
             "distanceText": "./Mission/CaptureHud/DistanceText", "capturingText": "./Mission/CaptureHud/Capturing",
             "capture": "./Mission/CaptureHud/CaptureMarker", "spotlighto": "./Mission/Spotlight", "audioOk": "./Mission",
             "fogColor": [0.02, 0.03, 0.07, 1], "fogDensity": 0.0045, "ambientColor": [0.06, 0.07, 0.12, 1],
             "nightSky": [0.05, 0.06, 0.13, 1]},
            {"type": "AudioSource", "clip": "sounds/ok", "playOnAwake": False}],
        "children": [zone, area_mark, target, props, spotlight(), capture_hud()] + hideouts(ax, az),
    }
    return {"comment": "Generated by tools/gen_storm_missions.py: night search of mission %d at %s." % (mid, area),
            "root": {"name": root, "children": [mission, beacon(ax, az)]}}


def hideouts_36(ax, az):
    return [shed("Shed1", ax + 26, az - 10, 15), shed("Shed2", ax - 22, az + 18, -30, 12, 8, 5),
            shed("Garage", ax + 6, az + 30, 80, 8, 6, 4, (0.4, 0.4, 0.42, 1)),
            tree("Tree1", ax - 30, az - 25), tree("Tree2", ax + 12, az - 34, 1.2), tree("Tree3", ax - 8, az + 5, 0.9)]


def hideouts_39(ax, az):
    return [shed("Barn", ax - 28, az + 14, 20, 14, 10, 6, (0.55, 0.12, 0.1, 1)),
            grounded("HayStack", ax + 18, az + 22, 0, 0, children=[
                shape("Hay", "cylinder", [0, 1.2, 0], [3, 2.4, 3], [0.8, 0.7, 0.3, 1])]),
            tree("Tree1", ax + 25, az - 20, 1.1), tree("Tree2", ax - 10, az - 30), tree("Tree3", ax + 5, az + 35, 0.8),
            tree("Tree4", ax - 35, az - 8, 1.3)]


# ---------------------------------------------------------------- capture kinds (command line)

def lap_route(cx, cz, radius, n=8):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        pts.append(grounded("P%d" % i, cx + radius * math.sin(a), cz + radius * math.cos(a), 0.3, 0))
    return {"name": "Route", "components": [{"type": "TrackLapDriver", "cars": "./Mission/Cars", "changeDistance": 12}],
            "children": pts}


def capture_kind(kind, template, centre, radius, main):
    cx, cz = centre
    car = {"template": template, "name": "Fleeing", "position": [round(cx + radius, 2), 0, round(cz, 2)],
           "rotation": [0, 180, 0],
           "components": [{"type": "SnapToGround", "height": 0.6}],
           "children": [{"name": "Beacon", "position": [0, 2.5, 0]}]}
    if kind == "chase":
        car["components"].append({"type": "AudioSource", "clip": "sounds/siren", "loop": True, "volume": 0,
                                  "playOnAwake": True})
    children = [lap_route(cx, cz, radius), {"name": "Cars", "children": [car]}, capture_hud()]
    if kind == "radar":
        children.append({"name": "RadarDisplay", "components": [
            {"type": "Canvas", "referenceResolution": [800, 480], "matchWidthOrHeight": 1, "sortingOrder": 4}],
            "children": [{"name": "RadarDisc", "components": [
                {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                 "anchoredPosition": [-12, 110], "sizeDelta": [120, 120]},
                {"type": "UIImage", "sprite": "radar/background", "color": [1, 1, 1, 0.85]}]}]})
    mission = {"name": "Mission", "components": [main, {"type": "AudioSource", "clip": "sounds/ok", "playOnAwake": False}],
               "children": children}
    return {"comment": "Generated by tools/gen_storm_missions.py: the %s capture kind." % kind,
            "root": {"name": "Kind_%s_Content" % kind, "children": [mission]}}


def capture_main(kind):
    main = {"type": "ChaseMission" if kind == "chase" else "RadarMission", "speedAdd": 9, "minDistance": 30,
            "bodyFix": "./Mission/Cars/Fleeing/Body", "targetUI": "./Mission/CaptureHud/CaptureMarker/TargetFrame",
            "capture": "./Mission/CaptureHud/CaptureMarker", "audioOk": "./Mission"}
    if kind == "chase":
        main.update({"aicar": "./Mission/Cars/Fleeing", "siren": "./Mission/Cars/Fleeing", "sirenDist": 150,
                     "distanceText": "./Mission/CaptureHud/DistanceText",
                     "capturingText": "./Mission/CaptureHud/Capturing"})
    else:
        main["Radar"] = "./Mission/RadarDisplay"
    return main


def write(name, data):
    path = os.path.join(OUT, name + ".json")
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


def main():
    write("M36_Content", night_search(36, 2, "M36_SearchArea", (24, -20), False, hideouts_36))
    write("M39_Content", night_search(39, 2, "M39_SearchArea", (-22, 26), True, hideouts_39))
    write("Kind_chase_Content", capture_kind("chase", "cars/Car", (260, -347), 60, capture_main("chase")))
    write("Kind_radar_Content", capture_kind("radar", "cars/Van", (744, -744), 70, capture_main("radar")))


if __name__ == "__main__":
    main()
