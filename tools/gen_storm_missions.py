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


# ---------------------------------------------------------------- storm summits

def storm_object():
    """The storm: gusts (TempestStorm, with the gust's wind sound), rain that follows the
    helicopter, lightning with thunder."""
    drops = {"name": "Drops", "position": [0, 14, 0], "rotation": [90, 0, 0], "components": [
        {"type": "ParticleSystem", "duration": 5, "emissionRate": 700, "gravityModifier": 0.4, "looping": True,
         "maxParticles": 1500, "shapeBox": [40, 40, 0.5], "shapeType": "box", "simulationSpace": "world",
         "startColor": [0.75, 0.8, 0.9, 0.55], "startLifetime": [1.0, 1.4], "startSize": [0.05, 0.08],
         "startSpeed": [14, 18], "stretch": 6}]}
    rain = {"name": "Rain", "components": [
        {"type": "UpdateRainPosition", "rainObj": "./Mission/Storm/Rain"},
        {"type": "AudioSource", "clip": "sounds/rain", "loop": True, "playOnAwake": True, "volume": 0.5}],
        "children": [drops]}
    lightning = {"name": "Lightning", "components": [
        {"type": "LightningStrike", "storm1": "sounds/thunder", "storm2": "sounds/thunder",
         "storm3": "sounds/thunder", "storm4": "sounds/thunder"},
        {"type": "AudioSource", "clip": "sounds/thunder", "playOnAwake": False, "volume": 0.9},
        {"type": "Light", "lightType": "point", "intensity": 0, "range": 400},
        {"type": "Animation", "playAutomatically": False, "inlineClips": [
            {"name": "lighting", "length": 0.35, "wrap": "once", "curves": [
                {"path": "", "property": "Light.intensity", "keys": [[0, 6], [0.08, 1], [0.12, 5], [0.35, 0]]}]}]}]}
    return {"name": "Storm", "components": [
        {"type": "TempestStorm"},
        {"type": "AudioSource", "clip": "sounds/wind", "playOnAwake": False, "volume": 0.6}],
        "children": [rain, lightning]}


def star(name, x, z, height, active=True):
    o = grounded(name, x, z, height, 0, layer=16, components=[
        {"type": "SphereCollider", "radius": 3, "isTrigger": True}, {"type": "TempestStar"}],
        children=[shape("Model", "sphere", [0, 0, 0], [2.2, 2.2, 2.2], [1, 0.85, 0.1, 1], unlit=True)],
        active=active)
    return o


def summit_mission(mid, map_n, summit, foot):
    sx, sz = place(map_n, summit)
    fx, fz = place(map_n, foot) if isinstance(foot, str) else foot
    mx, mz = (sx + fx) / 2, (sz + fz) / 2
    # Away from the summit, on the side the helicopter comes from.
    dx, dz = fx - sx, fz - sz
    d = math.hypot(dx, dz)
    ux, uz = dx / d, dz / d
    slab = grounded("Summit", sx, sz, 0.4, 0, children=[
        box("Slab", [0, 0, 0], [14, 0.8, 14], [0.42, 0.42, 0.45, 1], collider=True, layer=9),
        shape("MarkH", "box", [0, 0.42, 0], [6, 0.04, 1.0], [1, 0.85, 0.1, 1])])
    cylinders = grounded("Cylinders", sx + 4.5 * -uz, sz + 4.5 * ux, 0.8, 0, children=[
        shape("Bottle%d" % i, "cylinder", [i * 0.7 - 1.05, 0.6, (i % 2) * 0.5], [0.5, 1.2, 0.5],
              [0.2, 0.55, 0.25, 1]) for i in range(4)])
    zone = grounded("SummitZone", sx, sz, 0, 0, layer=16, components=[
        {"type": "BoxCollider", "size": [34, 40, 34], "center": [0, 12, 0], "isTrigger": True},
        {"type": "TempestSlowmode"}])
    cam = grounded("CameraFirstPos", sx + ux * 45 + uz * 20, sz + uz * 45 - ux * 20, 30, 0)
    pad = {"name": "EndMission", "layer": 16, "position": [round(fx + ux * 20 - uz * 25, 2), 0,
                                                             round(fz + uz * 20 + ux * 25, 2)],
           "components": [
               {"type": "LandingSpot", "searchRadius": 150, "footprint": 7},
               {"type": "MeshFilter", "shape": "cylinder", "size": [11, 0.2, 11], "offset": [0, 0.1, 0],
                "segments": 32},
               {"type": "MeshRenderer", "color": [1, 1, 1, 1], "castShadow": False},
               {"type": "Clignote", "isWarning": False, "colorWarn": [1, 0.35, 0.05, 1]},
               {"type": "BoxCollider", "size": [11, 5, 11], "center": [0, 2.5, 0], "isTrigger": True},
               {"type": "EndMission"}],
           "children": [{"name": "BeaconPos2", "position": [0, 0, 0]}]}
    mission = {"name": "Mission", "components": [
        {"type": "TempestMain", "Colis": "./Mission/Cylinders", "Star2": "./Mission/Star2",
         "myBeacon": "./Beacon", "beaconPos2": "./EndMission/BeaconPos2",
         "CameraFirstPos": "./Mission/CameraFirstPos", "audioOk": "./Mission"},
        {"type": "AudioSource", "clip": "sounds/ok", "playOnAwake": False}],
        "children": [slab, cylinders, zone, cam, storm_object(),
                     star("Star1", mx, mz, 30),
                     star("Star2", sx + ux * 95, sz + uz * 95, 40, active=True)]}
    return {"comment": "Generated by tools/gen_storm_missions.py: storm summit of mission %d at %s." % (mid, summit),
            "root": {"name": "M%d_Content" % mid, "children": [mission, pad, beacon(sx, sz, 0.8)]}}


# ---------------------------------------------------------------- animals (command line)

def swing(path, amp, period, axis="localEulerAngles.x", phase=0.0):
    q = period / 4
    keys = [[0, phase * amp], [q, amp], [2 * q, -phase * amp if phase else 0], [3 * q, -amp], [period, phase * amp]]
    if not phase:
        keys = [[0, 0], [q, amp], [2 * q, 0], [3 * q, -amp], [period, 0]]
    return {"path": path, "property": axis, "keys": keys}


def clip(name, length, curves, wrap="loop"):
    return {"name": name, "clip": {"name": name, "length": length, "wrap": wrap, "curves": curves}}


def legs_clip(name, amp, period):
    return clip(name, period, [swing("LegFL", amp, period), swing("LegBR", amp, period),
                               swing("LegFR", -amp, period), swing("LegBL", -amp, period),
                               swing("Head", amp * 0.2, period)])


def quadruped_states():
    still = [{"path": "Head", "property": "localEulerAngles.x", "keys": [[0, 0], [1.5, 8], [3, 0]]}]
    look = [{"path": "Head", "property": "localEulerAngles.y", "keys": [[0, 0], [1, 35], [2, 0], [3, -35], [4, 0]]}]
    bite = [{"path": "Head", "property": "localEulerAngles.x", "keys": [[0, 0], [0.15, 30], [0.35, -10], [0.7, 0]]}]
    graze = [{"path": "Head", "property": "localEulerAngles.x", "keys": [[0, 0], [1, 40], [2.5, 40], [3.5, 0]]}]
    death = [{"path": "Model", "property": "localEulerAngles.z", "keys": [[0, 0], [0.8, 90]]},
             {"path": "Model", "property": "localPosition.y", "keys": [[0, 0], [0.8, -0.3]]}]
    return [clip("idle1", 3, still), clip("idle2", 3.5, graze), clip("idle3", 4, look),
            clip("idleLookAround", 4, look), clip("standBite", 0.7, bite, "once"),
            legs_clip("walk", 20, 1.0), legs_clip("run", 38, 0.45), clip("death", 0.8, death, "clamp")]


def quadruped(body_size, colors, leg_len=0.7, head=True, horns=False, tail=False):
    bx, by, bz = body_size
    fur, dark = colors
    parts = [shape("Body", "box", [0, leg_len + by / 2, 0], [bx, by, bz], fur)]
    head_parts = [shape("Skull", "box", [0, 0.1, 0.28], [bx * 0.55, by * 0.55, bz * 0.32], dark if not horns else fur),
                  shape("Snout", "box", [0, 0.0, 0.5], [bx * 0.35, by * 0.3, bz * 0.16], dark)]
    if horns:
        head_parts += [shape("TuskL", "box", [-0.12, -0.05, 0.6], [0.04, 0.12, 0.04], [0.95, 0.95, 0.9, 1]),
                       shape("TuskR", "box", [0.12, -0.05, 0.6], [0.04, 0.12, 0.04], [0.95, 0.95, 0.9, 1])]
    kids = [{"name": "Head", "position": [0, leg_len + by * 0.75, bz / 2], "children": head_parts}]
    for n, x, z in [("LegFL", -1, 1), ("LegFR", 1, 1), ("LegBL", -1, -1), ("LegBR", 1, -1)]:
        kids.append({"name": n, "position": [x * bx * 0.32, leg_len, z * bz * 0.36],
                     "children": [shape("Leg", "box", [0, -leg_len / 2, 0], [bx * 0.18, leg_len, bx * 0.18], dark)]})
    if tail:
        kids.append(shape("Tail", "box", [0, leg_len + by * 0.7, -bz / 2 - 0.2], [0.08, 0.08, 0.45], dark))
    return {"name": "Model", "children": parts + kids}


def animal(name, kind, x, z, rot_y, extra_components, active=True):
    if kind == "sheep":
        model = quadruped([0.8, 0.7, 1.2], ([0.93, 0.92, 0.86, 1], [0.15, 0.14, 0.13, 1]), 0.55)
        size, sound = [0.9, 1.4, 1.4], "sounds/bleat"
    elif kind == "wolf":
        model = quadruped([0.5, 0.55, 1.3], ([0.45, 0.45, 0.47, 1], [0.25, 0.25, 0.27, 1]), 0.6, tail=True)
        size, sound = [0.7, 1.3, 1.6], "sounds/growl"
    else:  # boar
        model = quadruped([0.7, 0.7, 1.3], ([0.32, 0.22, 0.15, 1], [0.18, 0.12, 0.08, 1]), 0.45, horns=True, tail=True)
        size, sound = [0.8, 1.2, 1.5], "sounds/growl"
    comps = [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
             {"type": "BoxCollider", "size": size, "center": [0, size[1] / 2, 0]},
             {"type": "Animator", "states": quadruped_states(), "defaultState": "idle1"},
             {"type": "AudioSource", "clip": sound, "playOnAwake": False, "spatialBlend": 1, "maxDistance": 150}]
    return grounded(name, x, z, 0, rot_y, components=comps + extra_components, children=[model], active=active)


def route(prefix, points, end_radius):
    objs = []
    for i, (x, z) in enumerate(points):
        last = i == len(points) - 1
        comp = {"type": "WolfCheck", "minDistanceOK": end_radius if last else 6}
        if not last:
            comp["nextId"] = "./Mission/%s%d" % (prefix, i + 1)
        name = "%s%d" % (prefix, i)
        objs.append(grounded(name, x, z, 0, 0, components=[comp],
                             children=[shape("Flag", "box", [0, 1.5, 0], [0.1, 3, 0.1], [0.9, 0.2, 0.1, 1])] if last else []))
    return objs


def bird(name, i, perch, first, last):
    wing = [0.9, 0.05, 0.35]
    states = [clip("idle1", 2, [{"path": "Head", "property": "localEulerAngles.x", "keys": [[0, 0], [1, 15], [2, 0]]}]),
              clip("idle2", 1, [{"path": "Head", "property": "localEulerAngles.y", "keys": [[0, 0], [0.5, 60], [1, 0]]}]),
              clip("idle3", 1, [{"path": "Head", "property": "localEulerAngles.y", "keys": [[0, 0], [0.5, -60], [1, 0]]}]),
              clip("goToFly", 0.25, [swing("WingL", 60, 0.25, "localEulerAngles.z"), swing("WingR", -60, 0.25, "localEulerAngles.z")]),
              clip("fly", 0.4, [swing("WingL", 45, 0.4, "localEulerAngles.z"), swing("WingR", -45, 0.4, "localEulerAngles.z")]),
              clip("landing", 0.3, [swing("WingL", 70, 0.3, "localEulerAngles.z"), swing("WingR", -70, 0.3, "localEulerAngles.z")])]
    black = [0.08, 0.08, 0.1, 1]
    model = [shape("Body", "sphere", [0, 0.15, 0], [0.3, 0.25, 0.45], black),
             {"name": "Head", "position": [0, 0.3, 0.22], "children": [
                 shape("Skull", "sphere", [0, 0, 0], [0.16, 0.16, 0.16], black),
                 shape("Beak", "box", [0, -0.01, 0.1], [0.04, 0.04, 0.1], [0.9, 0.7, 0.1, 1])]},
             {"name": "WingL", "position": [-0.12, 0.2, 0], "children": [shape("Wing", "box", [-wing[0] / 2, 0, 0], wing, black)]},
             {"name": "WingR", "position": [0.12, 0.2, 0], "children": [shape("Wing", "box", [wing[0] / 2, 0, 0], wing, black)]}]
    return {"name": name, "position": perch, "components": [
        {"type": "BirdExtOne", "ID": i, "firstCHECK": first, "verylastCHECK": last,
         "birdSound": ["sounds/birds"], "flySound": "sounds/wind"},
        {"type": "Animator", "states": states, "defaultState": "idle1"},
        {"type": "AudioSource", "clip": "sounds/birds", "playOnAwake": False, "spatialBlend": 1, "volume": 0.5}],
        "children": model}


HERD_CENTRE = (260.4, 595.2)


def herding_kind(kind):
    cx, cz = HERD_CENTRE
    wolves = kind == "wolves"
    children = []
    for i in range(5):
        a = math.radians(18 + 72 * i)
        ux, uz = math.sin(a), math.cos(a)
        r0 = 45 if wolves else 75
        ax, az = cx + ux * r0, cz + uz * r0
        if wolves:
            pts = [(cx + ux * r, cz + uz * r) for r in (95, 150, 210)]
        else:
            pts = [(cx + ux * r + uz * 4, cz + uz * r - ux * 4) for r in (50, 25)] + [(cx + ux * 4, cz + uz * 4)]
        prefix = "Route%d_" % i
        children += route(prefix, pts, 8 if wolves else 3)
        children.append(animal("Animal%d" % i, "wolf" if wolves else "sheep", ax, az, math.degrees(a) + 180,
                               [{"type": "WolfOne", "firstCheck": "./Mission/%s0" % prefix}]))
    # The farm: a pen of posts around the centre, a barn and its birds.
    for k in range(16):
        a = 2 * math.pi * k / 16
        children.append(grounded("Post%d" % k, cx + 11 * math.sin(a), cz + 11 * math.cos(a), 0, 0,
                                 children=[shape("Post", "box", [0, 0.6, 0], [0.2, 1.2, 0.2], [0.45, 0.3, 0.15, 1])]))
    children.append(shed("Barn", cx - 24, cz + 6, 90, 12, 9, 6, (0.55, 0.12, 0.1, 1)))
    children.append(tree("Tree1", cx + 30, cz - 20, 1.2))
    for b in range(3):
        children.append(grounded("Perch%d" % b, cx + 9 - 3 * b, cz - 9, 1.3, 0,
                                 children=[bird("Bird%d" % b, b, [0, 0, 0], "./Mission/Landing1", "./Mission/Landing2")]))
    children.append(grounded("Landing1", cx + 30, cz - 20, 8.5, 0))
    children.append(grounded("Landing2", cx - 24, cz + 6, 6.6, 0))
    sound = "sounds/howl" if wolves else "sounds/bleat"
    mission = {"name": "Mission", "components": [
        {"type": "BirdExt", "audioHurt": "./Mission/Hurt", "audioOk": "./Mission/Ok",
         "clip1": "sounds/bleat", "clip2": "sounds/bleat", "clip3": "sounds/moo", "succes": "sounds/star"},
        {"type": "AudioSource", "clip": sound, "playOnAwake": False, "volume": 0.8}],
        "children": children + [
            {"name": "Hurt", "components": [{"type": "AudioSource", "clip": "sounds/fail", "playOnAwake": False}]},
            {"name": "Ok", "components": [{"type": "AudioSource", "clip": "sounds/ok", "playOnAwake": False}]}]}
    return {"comment": "Generated by tools/gen_storm_missions.py: the %s herding kind." % kind,
            "root": {"name": "Kind_%s_Content" % kind, "children": [mission, beacon(cx, cz)]}}


BOAR_START = (186.0, 434.0)
BOAR_GOAL = (186.0, 150.0)


def boars_kind():
    (sx, sz), (gx, gz) = BOAR_START, BOAR_GOAL
    children = []
    moves = [dict(typeMoveFast=True, typeTurnZigZag=True, maxSpeed=0.12, accMove=0.01, accRot=2, aRot=1.5, distMove=25),
             dict(typeMoveSlow=True, typeTurnCircle=True, maxSpeed=0.05, accMove=0.005, accRot=0.8, distMove=20),
             dict(typeMoveFast=True, maxSpeed=0.15, accMove=0.01, distMove=30),
             dict(typeMoveSlow=True, typeTurnZigZag=True, maxSpeed=0.06, accMove=0.005, accRot=3, aRot=1, distMove=15),
             dict(typeMoveFast=True, typeTurnCircle=True, maxSpeed=0.1, accMove=0.01, accRot=1.2, distMove=40),
             dict()]
    for i, m in enumerate(moves):
        f = (i + 1) / (len(moves) + 1)
        x = sx + (gx - sx) * f + (12 if i % 2 else -12)
        z = sz + (gz - sz) * f
        comp = {"type": "SanglierOne", "ID": i, "ActiveDist": 90, "distActiveMesh": 240}
        comp.update(m)
        children.append(animal("Boar%d" % i, "boar", x, z, 90 if i % 2 else -90, [comp]))
    mission = {"name": "Mission", "components": [
        {"type": "SanglierMain"}, {"type": "AudioSource", "clip": "sounds/fail", "playOnAwake": False}],
        "children": children}
    pad = {"name": "EndMission", "layer": 16, "position": [gx, 0, gz], "components": [
        {"type": "LandingSpot", "searchRadius": 60, "footprint": 7},
        {"type": "MeshFilter", "shape": "cylinder", "size": [11, 0.2, 11], "offset": [0, 0.1, 0], "segments": 32},
        {"type": "MeshRenderer", "color": [1, 1, 1, 1], "castShadow": False},
        {"type": "Clignote", "isWarning": False, "colorWarn": [1, 0.35, 0.05, 1]},
        {"type": "BoxCollider", "size": [11, 5, 11], "center": [0, 2.5, 0], "isTrigger": True},
        {"type": "EndMission"}]}
    return {"comment": "Generated by tools/gen_storm_missions.py: the wild animals on the route.",
            "root": {"name": "Kind_boars_Content", "children": [mission, pad, beacon(gx, gz)]}}


def write(name, data):
    path = os.path.join(OUT, name + ".json")
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


def main():
    write("M36_Content", night_search(36, 2, "M36_SearchArea", (24, -20), False, hideouts_36))
    write("M39_Content", night_search(39, 2, "M39_SearchArea", (-22, 26), True, hideouts_39))
    write("M9_Content", summit_mission(9, 1, "M9_Summit", "M9_MountainFoot"))
    m33 = place(2, "M33_Summit")
    write("M33_Content", summit_mission(33, 2, "M33_Summit", (m33[0] - 250, m33[1] - 250)))
    for kind in ("sheep", "bleating", "wolves"):
        write("Kind_%s_Content" % kind, herding_kind(kind))
    write("Kind_boars_Content", boars_kind())
    write("Kind_chase_Content", capture_kind("chase", "cars/Car", (260, -347), 60, capture_main("chase")))
    write("Kind_radar_Content", capture_kind("radar", "cars/Van", (744, -744), 70, capture_main("radar")))


if __name__ == "__main__":
    main()
