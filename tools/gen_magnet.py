#!/usr/bin/env python3
"""Writes the contents of the magnet missions (assets/templates/mission/M<Id>_Content.json):
the wreck transports 7, 31 and 34, the ship unloadings 13 and 32 and the cow airlift (100, a
kind outside the catalogue, played with --mission-kind cow: mission/Kind_cow_Content). Each content is laid out at its
places of the map layout (assets/world/mapN.json); heights come from the map when the content
is created (SnapToSurface), so a change of the terrain needs no new run. Run from the source
tree:

    python3 tools/gen_magnet.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

LOAD_LAYER, ROPE_LAYER, REACH_LAYER, ZONE_LAYER, SEA_LAYER = 11, 17, 14, 16, 18
LINK = 1.6      # rope link length
LINKS = 4       # links between the hook and the magnet


def places(map_n):
    layout = json.load(open(os.path.join(ROOT, "assets/world/map%d.json" % map_n)))
    return {k: (v[0], v[-1]) for k, v in layout["places"].items()}


def comp(kind, **fields):
    d = {"type": kind}
    d.update(fields)
    return d


def mesh(shape, size, color, segments=None, emission=None, offset=None, transparent=False, unlit=False):
    mf = comp("MeshFilter", shape=shape, size=list(size))
    if segments:
        mf["segments"] = segments
    if offset:
        mf["offset"] = list(offset)
    mr = comp("MeshRenderer", color=list(color), castShadow=not transparent)
    if emission:
        mr["emission"] = list(emission)
    if transparent:
        mr["transparent"] = True
    if unlit:
        mr["unlit"] = True
    return [mf, mr]


def part(name, pos, shape, size, color, rot=None, **kw):
    o = {"name": name, "position": list(pos), "components": mesh(shape, size, color, **kw)}
    if rot:
        o["rotation"] = list(rot)
    return o


def snap(height):
    return comp("SnapToSurface", height=height)


def obj(name, pos, components=None, children=None, rot=None, layer=None, tag=None, active=None):
    o = {"name": name, "position": [round(p, 2) for p in pos]}
    if rot:
        o["rotation"] = list(rot)
    if layer is not None:
        o["layer"] = layer
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def zone(name, pos, size, kind, ground=True, extra=None, height_off=0.0, active=None):
    """A trigger box standing on the surface (its bottom at the surface + height_off)."""
    c = [snap(height_off)] if ground else []
    c.append(comp("BoxCollider", size=list(size), center=[0, size[1] / 2, 0], isTrigger=True))
    k = comp(kind)
    if extra:
        k.update(extra)
    c.append(k)
    return obj(name, pos, c, layer=ZONE_LAYER, active=active)


def star(name, kind, pos, height):
    return obj(name, pos, [snap(height), comp("SphereCollider", radius=3.2, isTrigger=True), comp(kind)],
               children=[part("Shape", (0, 0, 0), "sphere", (1.8, 1.8, 1.8), (1, 0.85, 0.1, 1), emission=(0.9, 0.7, 0.1),
                              segments=12)],
               layer=ZONE_LAYER)


def beacon(pos, base_height=0.0):
    rings = [obj("BeaconRing%d" % (i + 1), (0, 2 + i * 7.5, 0),
                 mesh("torus", (7, 0.45, 7), (1, 0.6, 0.1, 0.7), segments=28, emission=(0.9, 0.5, 0.1), transparent=True)
                 + [comp("BeaconRing")], rot=(90, 0, 0)) for i in range(4)]
    return obj("Beacon", pos, [snap(base_height), comp("Beacon", Speed=5, minY=1, maxY=31)], rings)


def end_pad(pos):
    marks = [part("MarkLeft", (-1.6, 0.22, 0), "box", (0.7, 0.04, 5), (1, 1, 1, 1)),
             part("MarkRight", (1.6, 0.22, 0), "box", (0.7, 0.04, 5), (1, 1, 1, 1)),
             part("MarkBar", (0, 0.22, 0), "box", (2.6, 0.04, 0.7), (1, 1, 1, 1))]
    c = [snap(0.02)] + mesh("cylinder", (11, 0.2, 11), (1, 1, 1, 1), segments=32, offset=(0, 0.1, 0)) + [
        comp("Clignote", colorWarn=[1, 0.35, 0.05, 1], isWarning=False),
        comp("BoxCollider", center=[0, 2.5, 0], size=[11, 5, 11], isTrigger=True),
        comp("EndMission")]
    return obj("EndMission", pos, c, marks, layer=ZONE_LAYER)


def sling(at):
    """The magnet on its rope. The links hang straight down in the template (the joints take
    their rest pose from it); the magnet lays the rope out under the hook when it starts."""
    x, y, z = at
    top_y = y + 40
    objs = [obj("FirstJoin", (x, top_y, z), [comp("Rigidbody", mass=1, isKinematic=True, useGravity=False),
                                              comp("SphereCollider", radius=0.1)], layer=ROPE_LAYER)]
    prev = "./Mission/Sling/FirstJoin"
    for i in range(LINKS):
        name = "Link%d" % (i + 1)
        objs.append(obj(name, (x, top_y - LINK * (i + 1), z), [
            comp("Rigidbody", mass=1.0, drag=0.15, angularDrag=0.8),
            comp("SphereCollider", radius=0.12),
            comp("ConfigurableJoint", connectedBody=prev, anchor=[0, LINK, 0], xMotion=0, yMotion=0, zMotion=0,
                 angularXMotion=2, angularYMotion=2, angularZMotion=2)], layer=ROPE_LAYER))
        prev = "./Mission/Sling/" + name
    visuals = [obj("RopeVis%d" % (i + 1), (x, top_y - LINK * (i + 0.5), z),
                   mesh("cylinder", (0.09, 1, 0.09), (0.15, 0.15, 0.16, 1), segments=6)) for i in range(LINKS + 1)]
    magnet = obj("Magnet", (x, top_y - LINK * (LINKS + 1), z), [
        comp("Rigidbody", mass=2.0, drag=0.2, angularDrag=1.0),
        comp("BoxCollider", size=[1.7, 0.45, 1.7], center=[0, -0.25, 0]),
        comp("ConfigurableJoint", connectedBody=prev, anchor=[0, LINK, 0], xMotion=0, yMotion=0, zMotion=0,
             angularXMotion=2, angularYMotion=2, angularZMotion=2),
        comp("AudioSource", clip="sounds/magnet", playOnAwake=False, volume=0.9),
        comp("Aimant", firstJoin="./Mission/Sling/FirstJoin", linkLength=LINK,
             ropeLinks=["./Mission/Sling/Link%d" % (i + 1) for i in range(LINKS)],
             ropeVisuals=["./Mission/Sling/RopeVis%d" % (i + 1) for i in range(LINKS + 1)])],
        children=[
            part("Disc", (0, -0.25, 0), "cylinder", (1.7, 0.45, 1.7), (0.25, 0.27, 0.3, 1), segments=20),
            part("Ring", (0, -0.02, 0), "cylinder", (1.2, 0.12, 1.2), (0.8, 0.15, 0.1, 1), segments=20),
            part("Eye", (0, 0.25, 0), "torus", (0.5, 0.08, 0.5), (0.6, 0.6, 0.62, 1), segments=12, rot=(90, 0, 0)),
            obj("Reach", (0, -0.6, 0), [comp("SphereCollider", radius=1.6, isTrigger=True)], layer=REACH_LAYER),
        ], layer=REACH_LAYER)
    return obj("Sling", (0, 0, 0), children=objs + [magnet] + visuals)


def load_base(name, pos, yaw, box, mass_fly, mass_ground, can_flip, children, on_surface=True, extra_height=0.3):
    c = []
    if on_surface:
        c.append(snap(box[1] / 2 + extra_height))
    c += [comp("Rigidbody", mass=mass_ground, drag=0.1, angularDrag=0.6),
          comp("BoxCollider", size=list(box), friction=0.8),
          comp("BoxCollider", size=[box[0] + 0.8, box[1] + 0.8, box[2] + 0.8], isTrigger=True),
          comp("CanMagnet", massFly=mass_fly, massGround=mass_ground, canFlip=can_flip, colorActive=[0.55, 1, 0.5, 1]),
          comp("AudioSource", clip="sounds/scrape", playOnAwake=False, volume=0.7)]
    return obj(name, pos, c, children, rot=(0, yaw, 0), layer=LOAD_LAYER, tag="Aimant")


def old_car(pos, yaw):
    rust, dark = (0.55, 0.33, 0.22, 1), (0.15, 0.14, 0.13, 1)
    kids = [part("Body", (0, -0.15, 0), "box", (1.9, 0.8, 4.2), rust),
            part("Cabin", (0, 0.5, -0.3), "box", (1.7, 0.6, 2.0), (0.48, 0.3, 0.22, 1)),
            part("Windows", (0, 0.5, -0.3), "box", (1.72, 0.4, 1.7), (0.2, 0.25, 0.28, 1)),
            part("Bumper", (0, -0.3, 2.15), "box", (1.8, 0.2, 0.15), (0.5, 0.5, 0.5, 1))]
    for i, (wx, wz) in enumerate([(0.95, 1.35), (-0.95, 1.35), (0.95, -1.35), (-0.95, -1.35)]):
        kids.append(part("Wheel%d" % (i + 1), (wx, -0.5, wz), "cylinder", (0.7, 0.25, 0.7), dark, rot=(0, 0, 90),
                         segments=10))
    return load_base("OldCar", pos, yaw, (1.9, 1.4, 4.3), 8, 80, False, kids)


def tank(pos, yaw):
    olive, dark = (0.33, 0.38, 0.22, 1), (0.18, 0.19, 0.15, 1)
    kids = [part("Hull", (0, -0.2, 0), "box", (2.6, 0.9, 5.0), olive),
            part("TrackL", (1.35, -0.45, 0), "box", (0.5, 0.7, 5.2), dark),
            part("TrackR", (-1.35, -0.45, 0), "box", (0.5, 0.7, 5.2), dark),
            part("Turret", (0, 0.5, -0.3), "cylinder", (1.8, 0.6, 1.8), olive, segments=12),
            part("Barrel", (0, 0.55, 1.6), "cylinder", (0.2, 2.8, 0.2), dark, rot=(90, 0, 0), segments=8)]
    return load_base("BrokenTank", pos, yaw, (3.2, 1.6, 5.2), 12, 120, False, kids)


def container(name, pos, yaw, color):
    kids = [part("Box", (0, 0, 0), "box", (6, 2.6, 2.5), color)]
    for i in range(5):
        kids.append(part("Rib%d" % (i + 1), (-2.4 + i * 1.2, 0, 0), "box", (0.12, 2.62, 2.56),
                         tuple(c * 0.8 for c in color[:3]) + (1,)))
    kids.append(part("Top", (0, 1.31, 0), "box", (5.6, 0.04, 2.1), (0.9, 0.9, 0.9, 1)))  # the roof marking
    return load_base(name, pos, yaw, (6, 2.6, 2.5), 8, 80, True, kids, extra_height=0.05)


def cow_model(name, pos, yaw, extra=None, children_extra=None, layer=None, tag=None, active=None, struggle=False):
    white, black, pink = (0.95, 0.95, 0.93, 1), (0.1, 0.1, 0.1, 1), (0.9, 0.6, 0.6, 1)
    kids = [part("Body", (0, 1.2, 0), "box", (0.9, 0.85, 1.9), white),
            part("Spot1", (0.46, 1.3, 0.3), "box", (0.02, 0.5, 0.6), black),
            part("Spot2", (-0.46, 1.2, -0.4), "box", (0.02, 0.45, 0.7), black),
            part("Spot3", (0.1, 1.63, -0.2), "box", (0.5, 0.02, 0.5), black),
            obj("Head", (0, 1.55, 1.1), components=mesh("box", (0.5, 0.5, 0.6), white),
                children=[part("Muzzle", (0, -0.1, 0.32), "box", (0.4, 0.28, 0.1), pink),
                          part("HornL", (0.2, 0.32, 0), "cone", (0.08, 0.2, 0.08), (0.9, 0.85, 0.7, 1)),
                          part("HornR", (-0.2, 0.32, 0), "cone", (0.08, 0.2, 0.08), (0.9, 0.85, 0.7, 1))])]
    for i, (lx, lz) in enumerate([(0.3, 0.7), (-0.3, 0.7), (0.3, -0.7), (-0.3, -0.7)]):
        kids.append(obj("Leg%d" % (i + 1), (lx, 0.8, lz), components=mesh("box", (0.18, 0.8, 0.18), white,
                                                                          offset=(0, -0.4, 0))))
    kids.append(part("Tail", (0, 1.3, -1.0), "box", (0.06, 0.6, 0.06), black, rot=(20, 0, 0)))
    if children_extra:
        kids += children_extra
    comps = list(extra or [])
    if struggle:
        comps.append(comp("CowStruggle"))
    return obj(name, pos, comps, kids, rot=(0, yaw, 0), layer=layer, tag=tag, active=active)


def towards(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def content(mid, children):
    return {"comment": "Generated by tools/gen_magnet.py: the content of mission %d." % mid,
            "root": {"name": "M%d_Content" % mid, "children": children}}


# ------------------------------------------------------------------ wreck transport (type 37)

def wreck_mission(mid, map_n, load_place, yard_place, yard_size, prop_name, is_tank, yaw, pad_offset, drop_offset):
    P = places(map_n)
    lx, lz = P[load_place]
    yx, yz = P[yard_place]
    dx, dz = yx + drop_offset[0], yz + drop_offset[1]
    px, pz = yx + pad_offset[0], yz + pad_offset[1]
    load = tank((lx, 0, lz), yaw) if is_tank else old_car((lx, 0, lz), yaw)
    s1, s2 = towards((lx, lz), (dx, dz), 0.35), towards((lx, lz), (dx, dz), 0.7)
    away = math.atan2(lx - dx, lz - dz)
    cam = (lx + math.sin(away) * 16 + 8, 0, lz + math.cos(away) * 16)
    mission = obj("Mission", (0, 0, 0), [
        comp("WreckMain", myAimant="./Mission/Sling/Magnet", myBeacon="./Beacon", beaconPos2="./Mission/BeaconPos2",
             SlowModeGrab="./Mission/SlowModeGrab", tankDeliver=is_tank, ForcePosHeli="./Mission/ForcePosHeli",
             audioOk="./Mission/AudioOk", CameraFirstPos="./Mission/CameraFirstPos"),
        comp("AudioSource", clip="sounds/star", playOnAwake=False),
        comp("HideInMission", objects=[prop_name], clearRadius=16),
        comp("SlingCamera", angle=32, up=-5, distance=17)], [
        obj("AllMagnet", (0, 0, 0), children=[load]),
        sling((lx, 0, lz)),
        zone("SlowModeGrab", (lx, 0, lz), (44, 30, 44), "WreckSlowmode", extra={"ID": 0}),
        zone("SlowModeDrop", (dx, 0, dz), (50, 30, 50), "WreckSlowmode", extra={"ID": 1}),
        zone("WreckEnd", (dx, 0, dz), yard_size, "WreckEnd"),
        obj("DropMark", (dx, 0, dz), [snap(0.06)] + mesh("box", (yard_size[0], 0.05, yard_size[2]), (1, 0.8, 0.1, 0.35),
                                                        transparent=True, unlit=True)),
        star("Star1", "WreckStar", (s1[0], 0, s1[1]), 24),
        star("Star2", "WreckStar", (s2[0], 0, s2[1]), 24),
        obj("BeaconPos2", (dx, 0, dz), [snap(0)]),
        obj("ForcePosHeli", (px, 0, pz - 12), [snap(0.35)]),
        obj("AudioOk", (dx, 0, dz), [comp("AudioSource", clip="sounds/ok", playOnAwake=False)]),
        obj("CameraFirstPos", cam, [snap(9)], rot=(0, math.degrees(away) + 90, 0)),
    ])
    return content(mid, [mission, end_pad((px, 0, pz)), beacon((lx, 0, lz))])


# ------------------------------------------------------------------ ship unloading (type 39)

def docker_mission(mid, map_n, ship_place, ship_axis, ship_len, containers, drop, drop_size, pad, sea, star_pos, grab_box):
    P = places(map_n)
    sx, sz = P[ship_place]
    colors = [(0.75, 0.25, 0.2, 1), (0.2, 0.4, 0.7, 1), (0.85, 0.6, 0.15, 1), (0.25, 0.55, 0.3, 1)]
    loads = [container("Container%d" % (i + 1), (c[0], 0, c[1]), 0 if ship_axis == "x" else 90, colors[i % 4])
             for i, c in enumerate(containers)]
    first = containers[0]
    cam = (first[0] + (18 if ship_axis == "z" else 0), 0, first[1] + (18 if ship_axis == "x" else 0))
    cam_yaw = 180 if ship_axis == "x" else -90
    mission = obj("Mission", (0, 0, 0), [
        comp("DockerBoat", myAimant="./Mission/Sling/Magnet", pos2="./Mission/Pos2", slowModeGrab="./Mission/SlowModeGrab",
             slowModeDrop="./Mission/SlowModeDrop", audioOk="./Mission/AudioOk", CameraFirstPos="./Mission/CameraFirstPos"),
        comp("AudioSource", clip="sounds/star", playOnAwake=False),
        comp("SlingCamera", angle=32, up=-5, distance=17)], [
        obj("AllMagnet", (0, 0, 0), children=loads),
        sling((first[0], 0, first[1])),
        zone("SlowModeGrab", (sx, -2, sz), grab_box, "DockerBslow", ground=False, extra={"ID": 0}),
        zone("SlowModeDrop", (drop[0], 0, drop[1]), (44, 30, 44), "DockerBslow", extra={"ID": 1}),
        zone("DockerBend", (drop[0], 0, drop[1]), drop_size, "DockerBend"),
        obj("Platform", (drop[0], 0, drop[1]), [snap(0.04)] + mesh("box", (drop_size[0], 0.05, drop_size[2]),
                                                                  (1, 0.8, 0.1, 0.4), transparent=True, unlit=True)),
        obj("Sea", (sea[0], -4, sea[1]), [comp("BoxCollider", size=[sea[2], 4.3, sea[3]], center=[0, 2.15, 0], isTrigger=True),
                                          comp("loseWater")], layer=SEA_LAYER),
        star("Star1", "DockerBstar", (star_pos[0], 0, star_pos[1]), 20),
        obj("Pos2", (drop[0], 0, drop[1]), [snap(0)]),
        obj("AudioOk", (drop[0], 0, drop[1]), [comp("AudioSource", clip="sounds/ok", playOnAwake=False)]),
        obj("CameraFirstPos", cam, [snap(12)], rot=(0, cam_yaw, 0)),
    ])
    return content(mid, [mission, end_pad((pad[0], 0, pad[1])), beacon((sx, 0, sz), 4.5)])


# ------------------------------------------------------------------ cow airlift

def cow_mission():
    cow = (-300.0, 700.0)
    home = (-124.0, 748.0)
    s1, s2 = towards(cow, home, 0.4), towards(cow, home, 0.75)
    carried = cow_model("CowNm", (cow[0], 0, cow[1]), 0, extra=[
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", size=[1.0, 1.6, 2.2], center=[0, 1.0, 0])], layer=ROPE_LAYER, tag="cow", active=False,
        struggle=True)
    carry = obj("CowCarry", (cow[0], 0, cow[1]), children=[
        obj("Rope", (0, -3.1, 0), mesh("cylinder", (0.08, 6.2, 0.08), (0.15, 0.15, 0.16, 1), segments=6), active=False),
        obj("Hook", (0, -6.3, 0), mesh("torus", (0.5, 0.1, 0.5), (0.6, 0.6, 0.62, 1), segments=12), rot=(90, 0, 0),
            active=False),
        obj("CowPos", (0, -8.2, 0)),
    ])
    standing = cow_model("Cow", (cow[0], 0, cow[1]), 200, extra=[snap(0)], children_extra=[
        obj("CowRope", (0, 0, 0), children=[
            part("Harness", (0, 1.2, 0), "box", (0.96, 0.12, 1.95), (0.5, 0.35, 0.2, 1)),
            part("Line", (0, 3.0, 0), "cylinder", (0.06, 3.6, 0.06), (0.5, 0.35, 0.2, 1), segments=6)])])
    mission = obj("Mission", (0, 0, 0), [
        comp("FlyingCowMission", Cow="./Mission/Cow", cowNm="./Mission/CowNm", cowPos="./Mission/CowCarry/CowPos",
             cowRope="./Mission/Cow/CowRope", rope="./Mission/CowCarry/Rope", aimant="./Mission/CowCarry/Hook",
             yPosEndFrom="./Mission/CowHome", CheckLadder="./Mission/CheckLadder", Beacon2pos="./Mission/Beacon2pos",
             slowModeGrab="./Mission/SlowModeGrab", slowModeDrop="./Mission/SlowModeDrop",
             audioOk="./Mission/AudioOk", cowSFX="./Mission/CowSFX", CameraFirstPos="./Mission/CameraFirstPos"),
        comp("AudioSource", clip="sounds/star", playOnAwake=False),
        comp("SlingCamera", angle=32, up=-5, distance=17)], [
        standing, carried, carry,
        zone("SlowModeGrab", (cow[0], 0, cow[1]), (46, 30, 46), "DockerBslow1", extra={"ID": 0}),
        zone("SlowModeDrop", (home[0], 0, home[1]), (46, 30, 46), "DockerBslow1", extra={"ID": 1}),
        obj("CheckLadder", (cow[0], 0, cow[1]), [snap(10.5), comp("BoxCollider", size=[7, 5, 7], isTrigger=True),
                                                 comp("LadderCheck1")], layer=ZONE_LAYER),
        zone("CowEnter", (home[0], 0, home[1]), (14, 9, 14), "CowEnter"),
        obj("Pen", (home[0], 0, home[1]), [snap(0)], children=[
            part("FenceN", (0, 0.6, 7), "box", (14, 1.2, 0.15), (0.55, 0.4, 0.25, 1)),
            part("FenceS", (0, 0.6, -7), "box", (14, 1.2, 0.15), (0.55, 0.4, 0.25, 1)),
            part("FenceE", (7, 0.6, 0), "box", (0.15, 1.2, 14), (0.55, 0.4, 0.25, 1)),
            part("FenceW", (-7, 0.6, 0), "box", (0.15, 1.2, 14), (0.55, 0.4, 0.25, 1)),
            part("Hay", (4.5, 0.5, 4.5), "cylinder", (1.4, 1.0, 1.4), (0.85, 0.75, 0.35, 1), segments=12)]),
        obj("CowHome", (home[0], 0, home[1]), [snap(0)]),
        star("Star1", "DockerBstar1", (s1[0], 0, s1[1]), 20),
        star("Star2", "DockerBstar1", (s2[0], 0, s2[1]), 20),
        obj("Beacon2pos", (home[0], 0, home[1]), [snap(0)]),
        obj("AudioOk", (home[0], 0, home[1]), [comp("AudioSource", clip="sounds/ok", playOnAwake=False)]),
        obj("CowSFX", (cow[0], 0, cow[1]), [comp("AudioSource", clip="sounds/moo", playOnAwake=False)]),
        obj("CameraFirstPos", (cow[0] + 14, 0, cow[1] - 12), [snap(6)], rot=(0, -40, 0)),
    ])
    # The helicopter starts at the kind's start of MissionKinds.cpp, (-150, 720) on map 2.
    data = content(0, [mission, end_pad((home[0] + 30, 0, home[1] - 25)), beacon((cow[0], 0, cow[1]))])
    data["comment"] = "Generated by tools/gen_magnet.py: the content of the cow airlift (--mission-kind cow)."
    return data


def write(mid, data):
    name = "Kind_cow_Content" if mid == "cow" else "M%d_Content" % mid
    path = os.path.join(ROOT, "assets/templates/mission/%s.json" % name)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


def main():
    # Map 1: the wreck in the hill forest to the wrecking yard; the harbour's ship (along x).
    write(7, wreck_mission(7, 1, "M7_Wreck", "M7_WreckingYard", (16, 3, 12), "Wreck", False, 40, (12, 8), (-10, 8)))
    P1 = places(1)
    shx, shz = P1["M13_Ship"]
    hx, hz = P1["M13_Harbour"]
    write(13, docker_mission(13, 1, "M13_Ship", "x", 70, [(shx - 6, shz), (shx + 6, shz), (shx + 18, shz)],
                             (hx + 26, hz), (16, 1.0, 15), (hx + 46, hz), (shx, -909.5, 180, 80),
                             (shx + 6, (shz + hz) / 2), (80, 40, 34)))
    # Map 2: the forest wreck to the yard, the broken tank to the army base; the cargo ship
    # (along z) to the platform.
    write(31, wreck_mission(31, 2, "M31_ForestWreck", "M31_Yard", (16, 3, 12), "ForestWreck", False, 70, (10, 6), (-9, 5)))
    write(34, wreck_mission(34, 2, "M34_BrokenTank", "M30_ArmyBase", (18, 3, 16), "BrokenTank", True, 10, (36, -6), (6, -6)))
    P2 = places(2)
    cx, cz = P2["M32_CargoShip"]
    px, pz = P2["M32_Platform"]
    write(32, docker_mission(32, 2, "M32_CargoShip", "z", 80, [(cx, cz - 14), (cx, cz - 1), (cx, cz + 12)],
                             (px - 5, pz), (15, 1.0, 20), (-533.2, -215.0), (-710, -265, 280, 230),
                             ((cx + px) / 2, (cz + pz) / 2), (40, 40, 90)))
    write("cow", cow_mission())


if __name__ == "__main__":
    main()
