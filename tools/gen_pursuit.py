#!/usr/bin/env python3
"""Writes the content of the chase missions (assets/templates/mission/M<id>_Content.json): the
chased car with its computer driver, its route along the map's roads (taken from the traffic
waypoint chains, so it drives in its lane), the radar tracking it and the end pad past the
route's end. Run from the source tree after the road network changed:

    python3 tools/gen_pursuit.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# id: (map, chain, start (near the mission's marker), first heading (x, z), route length m, loss distance, car colour,
# top speed m/s). The ring road of the first map is driven away from its bridge corner.
CHASES = {
    3: (1, "w2", (-124.0, -124.0), (1, 0), 1000, 70, [0.08, 0.08, 0.1, 1], 14),
    12: (1, "w2", (681.0, -590.0), (0, 1), 1150, 60, [0.7, 0.62, 0.1, 1], 13),
    21: (2, "w2", (0.0, -434.0), (0, 1), 1200, 70, [0.12, 0.3, 0.75, 1], 15),
}
CHECK_SPACING = 20.0  # metres between the car's route checkpoints
PAD_PAST_END = 32.0   # the end pad stands on the road this far past the car's last checkpoint


def chain_points(map_n, chain):
    with open(os.path.join(ROOT, "assets/templates/traffic/Network%d.json" % map_n)) as f:
        net = json.load(f)
    ways = next(c for c in net["children"] if c["name"] == "Ways")
    holder = next(h for h in ways["children"] if h["name"] == chain)
    return [c["position"] for c in holder["children"]]


def walk(points, start_xz, heading, length):
    """Points along the chain from the one nearest the start that drives the first heading
    (the chain runs both lanes), every CHECK_SPACING metres."""
    def ahead(k):
        a, b = points[k], points[(k + 4) % len(points)]  # the way it goes for some 50 m
        d = math.hypot(b[0] - a[0], b[2] - a[2]) or 1.0
        return ((b[0] - a[0]) * heading[0] + (b[2] - a[2]) * heading[1]) / d > 0.8
    k0 = min((k for k in range(len(points)) if ahead(k)), key=lambda k: math.dist(points[k][::2], start_xz))
    out, run, last = [points[k0]], 0.0, points[k0]
    k = k0
    while run < length + PAD_PAST_END:
        k = (k + 1) % len(points)
        p = points[k]
        step = math.dist(p[::2], last[::2])
        if step < CHECK_SPACING:
            continue
        run += step
        out.append(p)
        last = p
    return out


# Out of a sharp bend a car at speed runs wide of the next few checkpoints; with the
# straight-road arrival radius it can then circle one of them for good (it steers at the
# point, full lock, and never gets closer than its turning circle allows). Those checkpoints
# take a radius wider than that circle.
BEND_TURN = 25.0   # degrees of heading change that make a bend
BEND_AFTER = 3     # checkpoints after the bend that take the wide radius
BEND_OK = 12       # metres


def turn_at(pts, i):
    """Heading change in degrees at pts[i] (0 at either end)."""
    if i <= 0 or i + 1 >= len(pts):
        return 0.0
    a, b, c = pts[i - 1], pts[i], pts[i + 1]
    h1 = math.atan2(b[0] - a[0], b[2] - a[2])
    h2 = math.atan2(c[0] - b[0], c[2] - b[2])
    return abs((math.degrees(h2 - h1) + 180.0) % 360.0 - 180.0)


def arrival_radius(pts, i, min_ok):
    if any(turn_at(pts, k) >= BEND_TURN for k in range(max(0, i - BEND_AFTER), i + 1)):
        return max(min_ok, BEND_OK)
    return min_ok


def route_checks(pts, route, min_ok, letter="C", marker=True, bends=False):
    """The checkpoint groups of a route through pts[1:] (the vehicle starts at pts[0]), each
    naming the next; the drivers aim at the group's child marker "P". With `bends`, the
    checkpoints out of sharp bends take the wide radius."""
    checks = []
    for i, p in enumerate(pts[1:], start=1):
        nxt = {"nextId": "./%s/%s%d" % (route, letter, i + 1)} if i + 1 < len(pts) else {}
        c = {"name": "%s%d" % (letter, i), "position": [round(v, 2) for v in p],
             "components": [dict({"type": "AIChecks", "minDistanceOK": arrival_radius(pts, i, min_ok) if bends else min_ok}, **nxt)]}
        if marker:
            c["children"] = [{"name": "P"}]
        checks.append(c)
    return checks


def mission_car(name, at, ahead, first_check, wait, top, colour, extra):
    """A car of the mission driven by its own driver (the traffic driver switched off) from
    `at` towards `ahead`, painted `colour`; `extra` are its mission's components."""
    return {
        "template": "cars/Car", "name": name, "tag": "missionAI",
        "position": [round(at[0], 2), round(at[1] + 0.6, 2), round(at[2], 2)],
        "rotation": [0, round(yaw(at, ahead), 1), 0],
        "components": [{"type": "AIMoveToPoint"},
                       dict({"type": "AIMain", "firstCheck": first_check, "modeCourse": 1, "waitBegin": wait},
                            **extra.pop("AIMain", {}))] + extra["components"],
        "overrides": {".": {"CarAIControlLighto": {"enabled": False}, "CarControllerLighto": {"maxSpeed": top}},
                      "Body": {"MeshRenderer": {"color": colour}}, "Roof": {"MeshRenderer": {"color": colour}}}}


def engine_sound(volume, far):
    return {"type": "AudioSource", "clip": "sounds/car_engine", "loop": True, "spatialBlend": 1,
            "volume": volume, "minDistance": 8, "maxDistance": far}


def mesh(shape, size, color, **kw):
    mf = {"type": "MeshFilter", "shape": shape, "size": size}
    mf.update({k: v for k, v in kw.items() if k in ("segments", "offset")})
    return [mf, {"type": "MeshRenderer", "color": color, "castShadow": False}]


def end_pad(pos):
    white = [1.0, 1.0, 1.0, 1.0]
    return {
        "name": "EndMission", "position": pos, "layer": 16,
        "components": mesh("cylinder", [11, 0.2, 11], white, segments=32, offset=[0, 0.1, 0]) + [
            {"type": "Clignote", "colorWarn": [1.0, 0.35, 0.05, 1.0], "isWarning": False},
            {"type": "BoxCollider", "isTrigger": True, "size": [11, 5, 11], "center": [0, 2.5, 0]},
            {"type": "EndMission"}],
        "children": [
            {"name": "MarkLeft", "position": [-1.6, 0.22, 0], "components": mesh("box", [0.7, 0.04, 5], white)},
            {"name": "MarkRight", "position": [1.6, 0.22, 0], "components": mesh("box", [0.7, 0.04, 5], white)},
            {"name": "MarkBar", "position": [0, 0.22, 0], "components": mesh("box", [2.6, 0.04, 0.7], white)},
        ]}


def yaw(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


def chase(mid, spec):
    map_n, chain, start, heading, length, loss, colour, top = spec
    chain_pts = chain_points(map_n, chain)
    try:
        pts = walk(chain_pts, start, heading, length)
    except ValueError:
        # No lane of the chain leaves the start that way: drive it backwards (the road is
        # cleared of traffic for the chase).
        pts = walk(chain_pts[::-1], start, heading, length)
    route_pts, pad_pt = pts[:-1], pts[-1]
    checks = route_checks(route_pts, "Route", 7, bends=True)
    car = mission_car("ChaseCar", route_pts[0], route_pts[1], "./Route/C1", 2.5, top, colour, {"components": [
        {"type": "TrackedObject", "BlipType": 3, "BlipSize": 1.4, "OverrideBlipColor": True,
         "OverrideColor": [1, 0.25, 0.2, 1]},
        {"type": "FollowCarHit"}, {"type": "FlipHelper"}, engine_sound(0.6, 160)]})
    pad = [round(pad_pt[0], 2), round(pad_pt[1] + 0.05, 2), round(pad_pt[2], 2)]
    mission = {"name": "Mission", "components": [
        {"type": "FollowCar", "DistanceFailed": loss, "aiCar": "./ChaseCar", "waitBegin": 2.5,
         "activeAfter": True, "landPad": "./EndMission"},
        {"type": "AudioSource", "clip": "sounds/crash", "playOnAwake": False},
        # The road is cleared of town traffic for the chase.
        {"type": "QuietRoads"}]}
    radar = {"template": "radar/Radar", "overrides": {".": {"playerRadar": {"car": "./ChaseCar"}}}}
    extras = chase_extras(route_pts) if mid in ESCORTED else []
    root = {"name": "M%d_Content" % mid, "children": [mission, car, {"name": "Route", "children": checks},
                                                       end_pad(pad), radar] + extras}
    run = sum(math.dist(route_pts[i][::2], route_pts[i + 1][::2]) for i in range(len(route_pts) - 1))
    return {"comment": "Generated by tools/gen_pursuit.py: car chase of mission %d, %d m of road." % (mid, run),
            "root": root}


# Chases with a police car on the getaway car's tail, stopped by the line at the end of the
# route, and cars parked in the lane that the getaway car knocks aside.
ESCORTED = {3}
POLICE_BEHIND = 30.0        # metres behind the getaway car at the start
PARKED_AT = (14, 31)         # route points where a car is parked in the lane


def chase_extras(route_pts):
    a, b = route_pts[0], route_pts[1]
    d = (b[0] - a[0], b[2] - a[2])
    n = math.hypot(*d) or 1.0
    at = (a[0] - d[0] / n * POLICE_BEHIND, a[1], a[2] - d[1] / n * POLICE_BEHIND)
    white, blue = [0.92, 0.92, 0.95, 1], [0.1, 0.2, 0.7, 1]
    police = {
        "template": "cars/Car", "name": "PoliceCar", "tag": "missionAI",
        "position": [round(at[0], 2), round(at[1] + 0.6, 2), round(at[2], 2)],
        "rotation": [0, round(yaw(at, a), 1), 0],
        "components": [{"type": "SnapToGround", "height": 0.6},
                       {"type": "followAICar", "aicontrol": "./PoliceCar", "targetAi": "./ChaseCar"},
                       {"type": "FlipHelper"}, engine_sound(0.5, 150)],
        "children": [{"name": "Siren", "position": [0, 1.62, -0.25],
                      "components": [{"type": "MeshFilter", "shape": "box", "size": [0.9, 0.14, 0.3]},
                                     {"type": "MeshRenderer", "color": blue, "emission": [0.2, 0.3, 1.0],
                                      "castShadow": False}]}],
        # Its own driver keeps about 25 m behind the target: it brakes from 30 m.
        "overrides": {".": {"CarAIControlLighto": {"enabled": True, "driving": True, "cautiousMaxDistance": 30,
                                                   "lateralWanderDistance": 0.5},
                            "CarControllerLighto": {"maxSpeed": 18}},
                      "Body": {"MeshRenderer": {"color": white}}, "Roof": {"MeshRenderer": {"color": blue}}}}
    last = route_pts[-1]
    line = {"name": "EscortLine", "position": [round(v, 2) for v in last], "layer": 16,
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [14, 5, 14], "center": [0, 2.5, 0]},
                           {"type": "FinishEscort", "aicar": "./PoliceCar"}]}
    parked = []
    for i, k in enumerate(PARKED_AT):
        p, q = route_pts[k], route_pts[k + 1]
        parked.append({
            "template": "cars/Car", "name": "ParkedCar%d" % (i + 1),
            "position": [round(p[0], 2), round(p[1] + 0.6, 2), round(p[2], 2)],
            "rotation": [0, round(yaw(p, q) + 25, 1), 0],
            "components": [{"type": "DumpAway", "torque": 2, "force": 7, "side": 1 if i % 2 == 0 else -1,
                            "isTrafficCar": True}],
            # Its driver, with no target, holds the brakes on: parked.
            "overrides": {".": {"CarAIControlLighto": {"driving": False}},
                          "Body": {"MeshRenderer": {"color": [0.3, 0.55, 0.35, 1] if i % 2 == 0 else [0.85, 0.8, 0.7, 1]}}}})
    sfx = {"name": "DumpSFX", "components": [{"type": "AudioSource", "playOnAwake": False},
                                              {"type": "DumpSFX", "audi": "./DumpSFX", "sfx": ["sounds/crash"],
                                               "distanceHeard": 90, "maxVolume": 1}]}
    return [police, line, sfx] + parked


# The police helicopter's route of mission 18 (x, z), over the town, past the helipad and up the
# hills to the north-west; from the fork at the helipad it takes either valley.
COPTER_ROUTE = [(300.0, -255.0), (260.0, -347.0), (140.0, -260.0), (20.0, -70.0),
                [(-70.0, 190.0), (70.0, 210.0)], (-150.0, 450.0), (-225.0, 700.0), (-245.0, 860.0)]
COPTER_HEIGHT = 45.0          # above the ground along the route
COPTER_PARK = (-236.0, 942.0)  # where it sets down, next to the pad
COPTER_PAD = (-258.0, 920.0)


def copter_chase(mid):
    wps, names = [], []
    for k, p in enumerate(COPTER_ROUTE):
        names.append(["ParcoursPos%d%s" % (k + 1, c) for c in "ab"] if isinstance(p, list) else ["ParcoursPos%d" % (k + 1)])
    names.append(["ParcoursPark"])
    points = COPTER_ROUTE + [COPTER_PARK]
    for k, group in enumerate(names):
        pts = points[k] if isinstance(points[k], list) else [points[k]]
        nxt = ["./Route/" + n for n in names[k + 1]] if k + 1 < len(names) else []
        for n, (x, z) in zip(group, pts):
            last = k + 1 == len(names) - 1
            wps.append({"name": n, "position": [x, 0, z], "components": [
                {"type": "SnapToGround", "height": 2.5 if k + 1 == len(names) else COPTER_HEIGHT},
                dict({"type": "ParcoursInit", "minDistanceOK": 4 if k + 1 == len(names) else 10,
                      "isLastScoring": last}, **({"nextId": nxt} if nxt else {}))]})
    heli = {
        "template": "movers/AiHelicopter", "name": "PoliceHeli", "tag": "missionAI",
        "position": [COPTER_ROUTE[0][0] + 30, 0, COPTER_ROUTE[0][1]], "rotation": [0, -90, 0],
        "components": [
            {"type": "SnapToGround", "height": COPTER_HEIGHT},
            {"type": "FollowMeCopter", "DistanceFailed": 60, "waitBegin": 3, "heliStop": "sounds/engine_stop"},
            {"type": "TrackedObject", "BlipType": 4, "BlipSize": 1.4, "OverrideBlipColor": True,
             "OverrideColor": [0.3, 0.6, 1, 1]},
        ],
        "overrides": {".": {"AiPhysique": {"ratioSpeed": 2.2}}},
    }
    pad = end_pad([COPTER_PAD[0], 0, COPTER_PAD[1]])
    pad["components"].insert(0, {"type": "SnapToGround", "height": 0.05})
    radar = {"template": "radar/Radar", "overrides": {".": {"playerRadar": {"car": "./PoliceHeli"}}}}
    root = {"name": "M%d_Content" % mid, "children": [
        {"name": "Mission"},
        heli, {"name": "Route", "children": wps}, pad, radar]}
    return {"comment": "Generated by tools/gen_pursuit.py: the police helicopter chase of mission %d." % mid,
            "root": root}


# Road clearing: id -> (map, chain, where the blocked stretch starts (x, z), heading along it).
ROADBLOCKS = {10: (1, "w3", (209.0, 300.0), (0, 1)), 24: (2, "w3", (330.0, 89.0), (1, 0))}
OBSTACLE_SPACING = 16.0
OBSTACLES = 9


def piece(name, shape, size, color, pos, rot=None, mass=40):
    o = {"name": name, "position": pos, "layer": 11, "components": [
        {"type": "MeshFilter", "shape": shape, "size": size, "segments": 12},
        {"type": "MeshRenderer", "color": color},
        {"type": "Rigidbody", "mass": mass, "isKinematic": True},
        {"type": "BoxCollider", "size": size}]}
    if rot:
        o["rotation"] = rot
    return o


def obstacle(k, pos, yaw):
    """One road block of three kinds in turn: a crate stack, oil drums, concrete barriers."""
    kind = k % 3
    if kind == 0:
        wood = [0.55, 0.38, 0.2, 1]
        pieces = [piece("Crate%d" % i, "box", [1.2, 1.2, 1.2], wood, p) for i, p in enumerate(
            [[-0.65, 0.6, 0], [0.65, 0.6, 0], [0, 1.8, 0], [0, 0.6, 1.25]])]
    elif kind == 1:
        red = [0.75, 0.12, 0.08, 1]
        pieces = [piece("Drum%d" % i, "cylinder", [0.9, 1.3, 0.9], red, p, mass=30) for i, p in enumerate(
            [[-1.0, 0.65, -0.5], [0.0, 0.65, 0.4], [1.0, 0.65, -0.4], [0.3, 1.95, 0.0]])]
    else:
        grey = [0.62, 0.62, 0.6, 1]
        pieces = [piece("Barrier%d" % i, "box", [2.6, 1.0, 0.6], grey, p, mass=90) for i, p in enumerate(
            [[0, 0.5, -0.5], [0, 0.5, 0.5], [0, 1.5, 0]])]
    return {"name": "Obstacle%d" % (k + 1), "position": [round(v, 2) for v in pos], "rotation": [0, round(yaw, 1), 0],
            "components": [{"type": "DemolitionHeliOne"},
                           {"type": "BoxCollider", "isTrigger": True, "size": [4.2, 3.4, 4.2], "center": [0, 1.4, 0]}],
            "children": pieces}


def beacon(pos):
    ring = lambda i: {"name": "BeaconRing%d" % (i + 1), "position": [0, 2.0 + 7.5 * i, 0], "rotation": [90, 0, 0],
                      "components": [{"type": "MeshFilter", "shape": "torus", "size": [7, 0.45, 7], "segments": 28},
                                     {"type": "MeshRenderer", "color": [1.0, 0.6, 0.1, 0.7], "emission": [0.9, 0.5, 0.1],
                                      "transparent": True, "castShadow": False},
                                     {"type": "BeaconRing"}]}
    return {"name": "Beacon", "position": pos, "components": [{"type": "Beacon", "minY": 0, "maxY": 30, "Speed": 8}],
            "children": [ring(i) for i in range(4)]}


def block_places(spec):
    """Where the road blocks stand: (point, next point) pairs along the chain, every
    OBSTACLE_SPACING metres from the blocked stretch's start."""
    map_n, chain, start, heading = spec
    pts = walk(chain_points(map_n, chain), start, heading, OBSTACLE_SPACING * OBSTACLES)
    # walk() gives points every CHECK_SPACING; place the blocks every OBSTACLE_SPACING instead.
    blocks, run = [], 0.0
    dense = chain_points(map_n, chain)
    k0 = min(range(len(dense)), key=lambda k: math.dist(dense[k][::2], pts[0][::2]))
    k, last = k0, dense[k0]
    blocks.append((dense[k0], dense[(k0 + 1) % len(dense)]))
    while len(blocks) < OBSTACLES:
        k = (k + 1) % len(dense)
        if math.dist(dense[k][::2], last[::2]) >= OBSTACLE_SPACING:
            last = dense[k]
            blocks.append((dense[k], dense[(k + 1) % len(dense)]))
    return blocks


def roadblock(mid, spec):
    blocks = block_places(spec)
    obstacles = []
    for i, (p, q) in enumerate(blocks):
        side = 1.6 if i % 2 == 0 else -1.6
        d = (q[0] - p[0], q[2] - p[2])
        n = math.hypot(*d) or 1.0
        nx, nz = d[1] / n, -d[0] / n  # to the right of the road
        obstacles.append(obstacle(i, [p[0] + nx * side, p[1] - 0.05, p[2] + nz * side], yaw(p, q)))
    first, mid_pt, lastp = blocks[0][0], blocks[len(blocks) // 2][0], blocks[-1][0]
    d = (lastp[0] - first[0], lastp[2] - first[2])
    n = math.hypot(*d) or 1.0
    nx, nz = d[1] / n, -d[0] / n
    pad = end_pad([round(first[0] - d[0] / n * 30 + nx * 28, 2), 0, round(first[2] - d[1] / n * 30 + nz * 28, 2)])
    pad["components"].insert(0, {"type": "SnapToGround", "height": 0.05})
    pod = rocket_pod()
    cam = {"name": "CamStation", "position": [round(first[0] - d[0] / n * 25 + nx * 12, 2), round(first[1] + 14, 2),
                                              round(first[2] - d[1] / n * 25 + nz * 12, 2)]}
    look = {"name": "CamLook", "position": [round(v, 2) for v in mid_pt]}
    mission = {"name": "Mission", "components": [
        {"type": "DemolitionHeli", "myRockets": "./RocketPod", "myBeacon": "./Beacon", "CameraFirstPos": "./CamStation",
         "CameraFirstPosEnd": "./CamLook", "JustRoad": True, "audioOk": "./Mission#AudioSource"},
        {"type": "AudioSource", "clip": "sounds/ok", "playOnAwake": False},
        {"type": "QuietRoads"}]}
    root = {"name": "M%d_Content" % mid, "children": [
        mission, pod, {"name": "Obstacles", "children": obstacles}, pad,
        beacon([round(v, 2) for v in mid_pt]), cam, look]}
    return {"comment": "Generated by tools/gen_pursuit.py: the blocked road of mission %d." % mid, "root": root}


# Rocket escapes: id -> (map, chain, start (x, z), heading, route length, colour, goal texts).
ESCAPES = {
    17: (1, "w2", (-124.0, -124.0), (-0.27, -0.96), 210, [0.1, 0.1, 0.12, 1], {}),  # ends at the bridge
    23: (2, "w1", (-470.0, -195.0), (1, -0.3), 850, [0.05, 0.05, 0.06, 1], {"SingleMode": True, "isTruck": True}),
    30: (2, "w1", (744.0, -744.0), (-1, 0.4), 750, [0.3, 0.38, 0.18, 1], {"SingleMode": True, "isTank": True}),
}
ESCAPE_CARS = 3
# Lanes joined by hand where the chain's own order does not lead there: the gangsters of 17
# come in from the east on the ring road and turn south for the bridge (chain point ranges).
ESCAPE_LANES = {17: [(379, 410), (205, 223)]}


def spaced(points):
    out, last = [points[0]], points[0]
    for p in points[1:]:
        if math.dist(p[::2], last[::2]) >= CHECK_SPACING:
            out.append(p)
            last = p
    return out


def escape(mid, spec):
    map_n, chain, start, heading, length, colour, texts = spec
    if mid in ESCAPE_LANES:
        lane = chain_points(map_n, chain)
        pts = spaced([p for a, b in ESCAPE_LANES[mid] for p in lane[a:b]])
    else:
        pts = walk(chain_points(map_n, chain), start, heading, length)
    route_pts = pts[:-1]
    checks = route_checks(route_pts, "Route", 7, bends=True)
    cars = []
    for k in range(ESCAPE_CARS):
        at, ahead = route_pts[ESCAPE_CARS - 1 - k], route_pts[ESCAPE_CARS - k]
        cars.append(mission_car("Getaway%d" % (k + 1), at, ahead, "./Route/C%d" % (ESCAPE_CARS - k), 3, 14, colour, {
            "AIMain": {"balloonExplode": "fx/RocketExplosion"}, "components": [
                {"type": "NoEscapeOne"}, {"type": "FlipHelper"},
                {"type": "TrackedObject", "BlipType": 2, "BlipSize": 1.3, "OverrideBlipColor": True,
                 "OverrideColor": [1, 0.3, 0.2, 1]},
                engine_sound(0.5, 150)]}))
    pod = rocket_pod()
    pod["components"][0]["isCarMission"] = True  # faster rockets, sharper homing on the cars
    mission = {"name": "Mission", "components": [
        dict({"type": "NoEscapeRocket", "myRockets": "./RocketPod", "audioOk": "./Mission#AudioSource"}, **texts),
        {"type": "AudioSource", "clip": "sounds/ok", "playOnAwake": False},
        {"type": "QuietRoads"}]}
    radar = {"template": "radar/Radar", "overrides": {".": {"playerRadar": {"car": "./Getaway1"}}}}
    root = {"name": "M%d_Content" % mid, "children": [mission, pod, {"name": "Route", "children": checks},
                                                       radar] + cars}
    run = sum(math.dist(route_pts[i][::2], route_pts[i + 1][::2]) for i in range(len(route_pts) - 1))
    return {"comment": "Generated by tools/gen_pursuit.py: rocket escape of mission %d, %d m of road." % (mid, run),
            "root": root}


def rocket_pod():
    pod_slot = lambda i, x, y: {"name": "R%d" % (i + 1), "position": [x, y, 0.1], "rotation": [90, 0, 0], "components": [
        {"type": "MeshFilter", "shape": "cylinder", "size": [0.15, 1.0, 0.15], "segments": 8},
        {"type": "MeshRenderer", "color": [0.85, 0.85, 0.8, 1]}]}
    return {"name": "RocketPod", "components": [
        {"type": "WeaponSystem", "m1": "./RocketPod/R1", "m2": "./RocketPod/R2", "m3": "./RocketPod/R3",
         "m4": "./RocketPod/R4", "RocketT": "fx/Rocket"}],
        "children": [{"name": "Frame", "components": [
            {"type": "MeshFilter", "shape": "box", "size": [1.3, 0.12, 0.9]},
            {"type": "MeshRenderer", "color": [0.2, 0.22, 0.2, 1]}]},
            pod_slot(0, -0.55, -0.12), pod_slot(1, -0.35, -0.12), pod_slot(2, 0.35, -0.12), pod_slot(3, 0.55, -0.12)]}


# The bridge crossing kind (launched with --mission-kind bridge): the first map's highway
# bridge with cars both ways, the zone under its deck and the pad past its east end.
BRIDGE_LANES = [("East", 40, 77, [0.75, 0.7, 0.1, 1]), ("East", 46, 77, [0.2, 0.5, 0.8, 1]),
                ("West", 309, 344, [0.8, 0.15, 0.1, 1]), ("West", 315, 344, [0.9, 0.9, 0.9, 1])]


def bridge_kind():
    lane = chain_points(1, "w1")
    routes, cars = {}, []
    for name, a, b, colour in BRIDGE_LANES:
        if name not in routes:
            pts = spaced(lane[a:b])
            routes[name] = pts
    for i, (name, a, b, colour) in enumerate(BRIDGE_LANES):
        pts = routes[name]
        at = min(range(len(pts)), key=lambda k: math.dist(pts[k][::2], lane[a][::2]))
        p, q = pts[at], pts[min(at + 1, len(pts) - 1)]
        cars.append(mission_car("BridgeCar%d" % (i + 1), p, q, "./Route%s/C%d" % (name, at + 1), 1, 11, colour,
                                {"components": [{"type": "DodgeCarHit"}]}))
    route_objs = []
    for name, pts in routes.items():
        route_objs.append({"name": "Route" + name, "children": route_checks(pts, "Route" + name, 6)})
    pad = end_pad([-322.0, 0, 138.0])
    pad["components"].insert(0, {"type": "SnapToGround", "height": 0.05})
    fall = {"name": "FallBridge", "position": [-409.0, 1.5, 155.0], "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [104, 9, 60]}, {"type": "FallBridge"}]}
    mission = {"name": "Mission", "components": [
        {"type": "DodgeMain", "balloonExplode": "fx/StarBurst"},
        {"type": "AudioSource", "clip": "sounds/crash", "playOnAwake": False},
        {"type": "QuietRoads"}]}
    root = {"name": "Kind_bridge_Content", "children": [mission, fall, pad] + route_objs + cars}
    return {"comment": "Generated by tools/gen_pursuit.py: the bridge crossing kind.", "root": root}


def touch_clear_kind():
    """The road clearing of the older kind (launched with --mission-kind touchclear): the same
    stretch of road as mission 10, nine piles of junk on it, each cleared by the helicopter
    coming down onto it; the pad past the stretch's start blinks from the start."""
    blocks = block_places(ROADBLOCKS[10])
    junk = []
    colours = [[0.55, 0.38, 0.2, 1], [0.75, 0.12, 0.08, 1], [0.62, 0.62, 0.6, 1]]
    for i, (p, q) in enumerate(blocks):
        side = 1.6 if i % 2 == 0 else -1.6
        d = (q[0] - p[0], q[2] - p[2])
        n = math.hypot(*d) or 1.0
        nx, nz = d[1] / n, -d[0] / n
        colour = colours[i % 3]
        junk.append({"name": "Junk%d" % (i + 1), "position": [round(p[0] + nx * side, 2), round(p[1] - 0.05, 2),
                                                             round(p[2] + nz * side, 2)],
                     "rotation": [0, round(yaw(p, q), 1), 0], "layer": 16,
                     "components": [{"type": "BoxCollider", "isTrigger": True, "size": [4.2, 3.4, 4.2],
                                     "center": [0, 1.4, 0]},
                                    {"type": "DemolitionOne", "balloonExplode": "fx/StarBurst"},
                                    {"type": "AudioSource", "clip": "sounds/ok", "playOnAwake": False}],
                     "children": [{"name": "Pile%d" % k, "position": pos, "components": [
                         {"type": "MeshFilter", "shape": "box", "size": size},
                         {"type": "MeshRenderer", "color": colour}]}
                         for k, (pos, size) in enumerate([([-0.5, 0.45, 0], [1.0, 0.9, 1.2]),
                                                          ([0.6, 0.35, 0.3], [0.9, 0.7, 0.9]),
                                                          ([0.0, 1.1, 0.1], [0.8, 0.5, 0.8])])]})
    first, lastp = blocks[0][0], blocks[-1][0]
    d = (lastp[0] - first[0], lastp[2] - first[2])
    n = math.hypot(*d) or 1.0
    nx, nz = d[1] / n, -d[0] / n
    pad = end_pad([round(first[0] - d[0] / n * 30 + nx * 28, 2), 0, round(first[2] - d[1] / n * 30 + nz * 28, 2)])
    pad["components"].insert(0, {"type": "SnapToGround", "height": 0.05})
    for c in pad["components"]:
        if c["type"] == "Clignote":
            c["isWarning"] = True  # live from the start: land once satisfied with the count
    mission = {"name": "Mission", "components": [
        {"type": "DemolitionCount"}, {"type": "QuietRoads"}]}
    root = {"name": "Kind_touchclear_Content", "children": [mission, {"name": "Junk", "children": junk}, pad]}
    return {"comment": "Generated by tools/gen_pursuit.py: the road clearing by touch.", "root": root}


def pushoff_kind():
    """Three gangster cars cross the first map's highway bridge eastwards; the player pushes
    them off it into the channel (the water stops their drivers) before they get across."""
    lane = chain_points(1, "w1")
    pts = spaced(lane[25:84])
    route_pts = pts
    checks = route_checks(route_pts, "Route", 6)
    cars = []
    for k in range(3):
        at, ahead = route_pts[2 - k], route_pts[3 - k]
        cars.append(mission_car("Gangster%d" % (k + 1), at, ahead, "./Route/C%d" % (3 - k), 4, 9, [0.1, 0.1, 0.12, 1], {
            "components": [{"type": "TrackedObject", "BlipType": 2, "OverrideBlipColor": True,
                            "OverrideColor": [1, 0.3, 0.2, 1]}]}))
    mission = {"name": "Mission", "components": [
        {"type": "NoescapeMain"}, {"type": "AudioSource", "clip": "sounds/ok", "playOnAwake": False},
        {"type": "QuietRoads"}]}
    root = {"name": "Kind_pushoff_Content", "children": [mission, {"name": "Route", "children": checks}] + cars}
    return {"comment": "Generated by tools/gen_pursuit.py: the push-off kind.", "root": root}


# Boat chases on the second map's sea lanes (the routes the traffic boats keep to): id ->
# (lane points of traffic/Movers2 "SeaRoute" by name, wait before the boat leaves, loss
# distance, hull colour).
BOAT_CHASES = {
    25: (["S31", "S32", "S33", "S34", "S35", "S36", "S1", "S2", "S3", "S4"], 14.0, 90, [0.85, 0.85, 0.9, 1]),
    40: (["S7", "S8", "S9", "S10", "S11", "S12", "S13", "S14", "S15"], 24.0, 90, [0.2, 0.45, 0.7, 1]),
}


# Escorts with stars over the lane, just for show: flying through one takes it away.
CONVOY_STARS = {40}
CONVOY_STAR_HEIGHT = 18.0  # over the water: where an escort flies


def convoy_stars(pts):
    stars = []
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        mid = [(a[0] + b[0]) / 2, CONVOY_STAR_HEIGHT, (a[2] + b[2]) / 2]
        stars.append({"name": "ConvoyStar%d" % (i + 1), "position": [round(v, 2) for v in mid], "layer": 16,
                      "components": [{"type": "SphereCollider", "radius": 3, "isTrigger": True},
                                     {"type": "convoyStar"}],
                      "children": [{"name": "Shape", "components": [
                          {"type": "MeshFilter", "shape": "sphere", "size": [1.6, 1.6, 1.6], "segments": 12},
                          {"type": "MeshRenderer", "color": [1, 0.85, 0.1, 1], "emission": [0.9, 0.7, 0.1],
                           "castShadow": False}]}]})
    return stars


def boat_chase(mid, spec):
    names, wait, loss, colour = spec
    with open(os.path.join(ROOT, "assets/templates/traffic/Movers2.json")) as f:
        movers = json.load(f)
    lane = {c["name"]: c["position"] for c in next(c for c in movers["children"] if c["name"] == "SeaRoute")["children"]}
    pts = [lane[n] for n in names]
    checks = route_checks(pts, "Route", 12, "B", marker=False)
    boat = {"template": "movers/Boat", "name": "ChaseBoat", "position": [pts[0][0], 2.0, pts[0][2]],
            "rotation": [0, round(yaw(pts[0], pts[1]), 1), 0],
            "components": [{"type": "TrackedObject", "BlipType": 1, "BlipSize": 1.4, "OverrideBlipColor": True,
                            "OverrideColor": [1, 0.8, 0.2, 1]}],
            "overrides": {".": {"BoatMove": {"firstCheck": "./Route/B1", "MAXSPEED": 8}}}}
    mission = {"name": "Mission", "components": [
        {"type": "BoatChasing", "boat": "./ChaseBoat", "boatMove": "./ChaseBoat", "loseDistance": loss, "waitGo": wait}]}
    radar = {"template": "radar/Radar", "overrides": {".": {"playerRadar": {"car": "./ChaseBoat"}}}}
    extras = [{"name": "ConvoyStars", "children": convoy_stars(pts)}] if mid in CONVOY_STARS else []
    root = {"name": "M%d_Content" % mid, "children": [mission, boat, {"name": "Route", "children": checks}, radar]
            + extras}
    return {"comment": "Generated by tools/gen_pursuit.py: the boat chase of mission %d." % mid, "root": root}


def write(mid, data):
    path = os.path.join(ROOT, "assets/templates/mission/M%d_Content.json" % mid)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


def main():
    for mid, spec in ROADBLOCKS.items():
        write(mid, roadblock(mid, spec))
    for mid, spec in ESCAPES.items():
        write(mid, escape(mid, spec))
    for mid, spec in BOAT_CHASES.items():
        write(mid, boat_chase(mid, spec))
    for name, data in (("bridge", bridge_kind()), ("pushoff", pushoff_kind()), ("touchclear", touch_clear_kind())):
        path = os.path.join(ROOT, "assets/templates/mission/Kind_%s_Content.json" % name)
        with open(path, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT))
    path = os.path.join(ROOT, "assets/templates/mission/M18_Content.json")
    with open(path, "w") as f:
        json.dump(copter_chase(18), f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))
    for mid, spec in CHASES.items():
        path = os.path.join(ROOT, "assets/templates/mission/M%d_Content.json" % mid)
        with open(path, "w") as f:
            json.dump(chase(mid, spec), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
