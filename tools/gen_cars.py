#!/usr/bin/env python3
"""Writes the road vehicle templates (assets/templates/cars/*.json) and the car test track
scene (assets/scenes/TestTrack.json). The models are built from primitive meshes; the
masses, wheel set-ups and driving tuning live here so that they stay consistent between
the four vehicles. Run from the repository root: python3 tools/gen_cars.py"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

GLASS = [0.16, 0.22, 0.30, 1]
TYRE = [0.08, 0.08, 0.09, 1]
HUB = [0.72, 0.73, 0.76, 1]
TRIM = [0.15, 0.15, 0.16, 1]
HEAD = [1.0, 0.96, 0.82, 1]
TAIL = [0.85, 0.06, 0.05, 1]

GROUND_LAYER = 9
# The wheel grip model scales friction by (compression + 0.6)^2, which is 0.72 with the
# suspension at its rest position; this stiffness brings the grip at rest back to about 1.
GRIP = 1.4
TRAFFIC_LAYER = 10


def mesh(shape, size, color, offset=None, emission=None):
    mf = {"type": "MeshFilter", "shape": shape, "size": size}
    if offset:
        mf["offset"] = offset
    mr = {"type": "MeshRenderer", "color": color}
    if emission:
        mr["emission"] = emission
    return [mf, mr]


def part(name, shape, size, color, pos, rot=None, emission=None):
    o = {"name": name, "position": pos, "components": mesh(shape, size, color, emission=emission)}
    if rot:
        o["rotation"] = rot
    return o


def r3(v):
    return [round(x, 4) for x in v]


def wheel_objects(w, v):
    """The simulated wheel "FLCollider" (collider + WheelLighto) and its separate visible
    model "FLWheel". Missions find the wheel colliders by these names."""
    name = w["name"]
    x, z = w["x"], w["z"]
    rad = v["wheelRadius"]
    susp = v["suspension"]
    # The collider sits at the top of its travel; at rest the wheel hangs about half way.
    y = rad + susp * 0.5 + v.get("rideExtra", 0.02)
    width = v["wheelWidth"]
    collider = {
        "name": name,
        "position": r3([x, y, z]),
        "components": [
            {
                "type": "WheelCollider",
                "mass": v["wheelMass"],
                "radius": rad,
                "suspensionDistance": susp,
                "forceAppPointDistance": v.get("forceAppPointDistance", 0.1),
                "suspensionSpring": {"spring": v["spring"], "damper": v["damper"], "targetPosition": 0.5},
                "forwardFriction": {"extremumSlip": 0.4, "extremumValue": 1.0, "asymptoteSlip": 0.8,
                                    "asymptoteValue": 0.5, "stiffness": v.get("forwardStiffness", GRIP)},
                "sidewaysFriction": {"extremumSlip": 0.2, "extremumValue": 1.0, "asymptoteSlip": 0.5,
                                     "asymptoteValue": 0.75, "stiffness": v.get("sidewaysStiffness", GRIP)},
            },
            {
                "type": "WheelLighto",
                "disabledFix": True,
                "wheelModel": "./" + name.replace("Collider", "Wheel"),
                "steerable": w["steer"],
                "powered": w["power"],
                "slideThreshold": 10,
            },
        ],
    }
    side = 1 if x > 0 else -1
    model = {
        "name": name.replace("Collider", "Wheel"),
        # Where the collider sits: the wheel moves its collider to its model when it starts.
        "position": r3([x, y, z]),
        "children": [
            # Cylinders stand along local Y; the wheel axle is local X.
            part("Tyre", "cylinder", [rad * 2, width, rad * 2], TYRE, [0, 0, 0], [0, 0, 90]),
            part("Hub", "cylinder", [rad * 1.2, width + 0.02, rad * 1.2], HUB, [0, 0, 0], [0, 0, 90]),
            # A bar across the hub makes the spin visible.
            part("Spoke", "box", [width + 0.04, rad * 1.1, 0.08], TRIM, [side * 0.01, 0, 0]),
        ],
    }
    return collider, model


def vehicle(v):
    L, W = v["length"], v["width"]
    bodyH, bodyY = v["bodyHeight"], v["bodyBottom"]
    color = v["color"]
    children = []
    # Body shell and bumpers.
    children.append(part("Body", "box", [W, bodyH, L], color, [0, bodyY + bodyH / 2, 0]))
    children.append(part("BumperFront", "box", [W + 0.04, 0.22, 0.18], TRIM, [0, bodyY + 0.12, L / 2 + 0.05]))
    children.append(part("BumperRear", "box", [W + 0.04, 0.22, 0.18], TRIM, [0, bodyY + 0.12, -L / 2 - 0.05]))
    # Cabin: glass all round under a body-coloured roof.
    cab = v["cabin"]
    cabY = bodyY + bodyH + cab["height"] / 2
    children.append(part("Windows", "box", [cab["width"], cab["height"], cab["length"]], GLASS,
                         [0, cabY, cab["z"]]))
    children.append(part("Roof", "box", [cab["width"] + 0.04, 0.08, cab["length"] + 0.04], color,
                         [0, bodyY + bodyH + cab["height"] + 0.04, cab["z"]]))
    for extra in v.get("extras", []):
        children.append(extra)
    # Lights.
    ly = bodyY + bodyH * 0.6
    for sx, nm in ((-1, "L"), (1, "R")):
        children.append(part("HeadLight" + nm, "box", [0.3, 0.14, 0.04], HEAD, [sx * (W / 2 - 0.25), ly, L / 2 + 0.01],
                             emission=[0.9, 0.85, 0.7]))
        children.append(part("TailLight" + nm, "box", [0.26, 0.14, 0.04], TAIL, [sx * (W / 2 - 0.22), ly, -L / 2 - 0.01],
                             emission=[0.6, 0.02, 0.02]))
    for w in v["wheels"]:
        c, m = wheel_objects(w, v)
        children.append(c)
        children.append(m)

    # Collider: the shell plus the cabin, above the wheels' travel.
    colH = bodyH + cab["height"]
    components = [
        {"type": "Rigidbody", "mass": v["mass"], "drag": v.get("drag", 0.002), "angularDrag": v.get("angularDrag", 0.05)},
        {"type": "BoxCollider", "size": r3([W, bodyH, L]), "center": r3([0, bodyY + bodyH / 2, 0])},
        {"type": "BoxCollider", "size": r3([cab["width"], cab["height"], cab["length"]]),
         "center": r3([0, cabY, cab["z"]])},
    ] + [{"type": "BoxCollider", "size": c["size"], "center": c["center"]} for c in v.get("extraColliders", [])] + [
        dict({"type": "CarControllerLighto"}, **v["car"]),
        dict({"type": "CarAIControlLighto"}, **dict(AI_DEFAULTS, **v.get("ai", {}))),
        # The engine note: pitched by the speed, heard in 3D, under the helicopter's rotor.
        {"type": "AudioSource", "clip": "car_engine", "loop": True, "playOnAwake": False, "spatialBlend": 1},
        {"type": "CarEngineSound"},
    ]
    return {"name": v["name"], "layer": TRAFFIC_LAYER, "components": components, "children": children}


# The driver's throttle gain: enough to hold top speed against drag and rolling losses; the
# aim point wanders a metre either side (enough to look alive, little enough for a lane).
AI_DEFAULTS = {"accelSensitivity": 0.5, "lateralWanderDistance": 1.0}


def axle(z, half, steer, power, names):
    return [
        {"name": names[0], "x": -half, "z": z, "steer": steer, "power": power},
        {"name": names[1], "x": half, "z": z, "steer": steer, "power": power},
    ]


VEHICLES = [
    {
        "name": "Car", "color": [0.80, 0.12, 0.10, 1],
        "length": 4.2, "width": 1.78, "bodyHeight": 0.62, "bodyBottom": 0.32,
        "cabin": {"length": 2.1, "width": 1.6, "height": 0.55, "z": -0.25},
        "mass": 1200, "wheelMass": 20, "wheelRadius": 0.33, "wheelWidth": 0.22,
        "suspension": 0.2, "spring": 35000, "damper": 4500,
        "wheels": axle(1.3, 0.76, True, True, ("FLCollider", "FRCollider")) + axle(-1.3, 0.76, False, False, ("RLCollider", "RRCollider")),
        "car": {"maxSpeed": 25, "maxTorque": 500, "minTorque": 180, "brakePower": 700,
                "adjustCentreOfMass": 0.35, "maxSteerAngle": 32,
                "advanced": {"downForce": 400}},
    },
    {
        "name": "Van", "color": [0.93, 0.93, 0.90, 1],
        "length": 4.9, "width": 1.95, "bodyHeight": 1.0, "bodyBottom": 0.36,
        "cabin": {"length": 3.9, "width": 1.9, "height": 0.8, "z": -0.35},
        "mass": 1900, "wheelMass": 25, "wheelRadius": 0.36, "wheelWidth": 0.24,
        "suspension": 0.22, "spring": 55000, "damper": 6500,
        "wheels": axle(1.6, 0.84, True, False, ("FLCollider", "FRCollider")) + axle(-1.6, 0.84, False, True, ("RLCollider", "RRCollider")),
        "car": {"maxSpeed": 22, "maxTorque": 850, "minTorque": 300, "brakePower": 1400,
                "adjustCentreOfMass": 0.5, "maxSteerAngle": 30,
                "advanced": {"downForce": 500, "numGears": 5}},
    },
    {
        "name": "Truck", "color": [0.12, 0.34, 0.70, 1],
        "length": 8.0, "width": 2.4, "bodyHeight": 0.9, "bodyBottom": 0.55,
        "cabin": {"length": 2.0, "width": 2.3, "height": 1.2, "z": 2.9},
        "mass": 7000, "wheelMass": 60, "wheelRadius": 0.5, "wheelWidth": 0.34,
        "suspension": 0.25, "spring": 180000, "damper": 18000,
        "extras": [part("Cargo", "box", [2.4, 2.2, 5.4], [0.85, 0.85, 0.82, 1], [0, 0.55 + 0.9 + 1.1, -1.1])],
        # The cargo box is solid: things land on it.
        "extraColliders": [{"size": [2.4, 2.2, 5.4], "center": [0, 0.55 + 0.9 + 1.1, -1.1]}],
        "wheels": axle(2.9, 1.0, True, False, ("FLCollider", "FRCollider"))
        + axle(-1.6, 1.0, False, True, ("MLCollider", "MRCollider"))
        + axle(-2.9, 1.0, False, True, ("RLCollider", "RRCollider")),
        "car": {"maxSpeed": 18, "maxTorque": 2200, "minTorque": 800, "brakePower": 4000,
                "adjustCentreOfMass": 0.8, "maxSteerAngle": 30, "steeringResponseSpeed": 120,
                "advanced": {"downForce": 1500, "numGears": 6, "gearDistributionBias": 0.3}},
        "ai": {"cautiousMaxAngle": 40},
    },
    {
        "name": "Bus", "color": [0.95, 0.72, 0.10, 1],
        "length": 11.0, "width": 2.5, "bodyHeight": 1.0, "bodyBottom": 0.5,
        "cabin": {"length": 10.6, "width": 2.46, "height": 1.1, "z": 0.0},
        "mass": 10000, "wheelMass": 70, "wheelRadius": 0.52, "wheelWidth": 0.34,
        "suspension": 0.25, "spring": 250000, "damper": 25000,
        "wheels": axle(3.8, 1.05, True, False, ("FLCollider", "FRCollider")) + axle(-3.2, 1.05, False, True, ("RLCollider", "RRCollider")),
        "car": {"maxSpeed": 16, "maxTorque": 3500, "minTorque": 1200, "brakePower": 8000,
                "adjustCentreOfMass": 0.8, "maxSteerAngle": 35, "steeringResponseSpeed": 100,
                "advanced": {"downForce": 2000, "numGears": 4}},
        "ai": {"cautiousMaxAngle": 40},
    },
]

# ---------------------------------------------------------------- test track
# An oval: two straights along z at x = +-R joined by half circles of radius R centred at
# z = +-S. The +x straight carries a hill: ramp up, flat top, ramp down.
R = 50.0
S = 80.0
ROAD_W = 10.0
HILL_Z0, HILL_Z1, HILL_TOP0, HILL_TOP1 = -60.0, 60.0, -20.0, 20.0
HILL_H = 4.0
ROAD = [0.22, 0.22, 0.24, 1]
GRASS = [0.30, 0.50, 0.22, 1]
LINE = [0.95, 0.95, 0.92, 1]


def hill_height(z):
    if z <= HILL_Z0 or z >= HILL_Z1:
        return 0.0
    if z < HILL_TOP0:
        return HILL_H * (z - HILL_Z0) / (HILL_TOP0 - HILL_Z0)
    if z > HILL_TOP1:
        return HILL_H * (HILL_Z1 - z) / (HILL_Z1 - HILL_TOP1)
    return HILL_H


def centreline(step=7.0, offset=0.0):
    """Route points counter-clockwise seen from above: up the +x straight (over the hill),
    round the far bend, down the -x straight, round the near bend. `offset` moves the line
    outwards (a lane off the centre)."""
    r = R + offset
    pts = []
    n = int(round(2 * S / step))
    for i in range(n):
        z = -S + i * step
        pts.append((r, hill_height(z), z))
    arc = math.pi * r
    m = int(round(arc / step))
    for i in range(m):
        a = math.pi * i / m  # 0 at x=+r, pi at x=-r, around z=+S
        pts.append((r * math.cos(a), 0.0, S + r * math.sin(a)))
    for i in range(n):
        z = S - i * step
        pts.append((-r, 0.0, z))
    for i in range(m):
        a = math.pi + math.pi * i / m
        pts.append((r * math.cos(a), 0.0, -S + r * math.sin(a)))
    return pts


def ramp(name, z0, z1, h0, h1, width, thick=1.0):
    dz = z1 - z0
    dh = h1 - h0
    length = math.hypot(dz, dh)
    pitch = -math.degrees(math.atan2(dh, dz))  # positive X rotation pitches the nose down
    # Centre: middle of the top face, moved down half the thickness along the top face's
    # normal, which is (0, cos a, -sin a) for a slope rising along +z.
    a = math.atan2(dh, dz)
    cz = (z0 + z1) / 2 + math.sin(a) * thick / 2
    cy = (h0 + h1) / 2 - math.cos(a) * thick / 2
    return {
        "name": name, "layer": GROUND_LAYER, "position": r3([R, cy, cz]), "rotation": r3([pitch, 0, 0]),
        "components": [{"type": "BoxCollider", "size": r3([width, thick, length])}]
        + mesh("box", r3([width, thick, length]), ROAD),
    }


def road_segments(pts):
    segs = []
    for i, p in enumerate(pts):
        q = pts[(i + 1) % len(pts)]
        if abs(p[0] - R) < 1e-3 and abs(q[0] - R) < 1e-3 and (HILL_Z0 <= p[2] <= HILL_Z1) and (HILL_Z0 <= q[2] <= HILL_Z1):
            continue  # the hill's own boxes are the road there
        dx, dz = q[0] - p[0], q[2] - p[2]
        length = math.hypot(dx, dz) + 1.2  # overlap so bends have no gaps
        yaw = math.degrees(math.atan2(dx, dz))
        segs.append({"name": "Road%d" % i, "position": r3([(p[0] + q[0]) / 2, 0.015, (p[2] + q[2]) / 2]),
                     "rotation": r3([0, yaw, 0]), "components": mesh("box", r3([ROAD_W, 0.03, length]), ROAD)})
        segs.append({"name": "Line%d" % i, "position": r3([(p[0] + q[0]) / 2, 0.035, (p[2] + q[2]) / 2]),
                     "rotation": r3([0, yaw, 0]), "components": mesh("box", r3([0.2, 0.01, length * 0.5]), LINE)})
    return segs


# On the track the cars slow for the bends (the route points face along the road) and keep
# to their lane; lane-mates share a top speed so that they keep their distance.
def lap_driver(top_speed):
    return {".": {"CarAIControlLighto": {"brakeCondition": 1, "lateralWanderDistance": 0.6},
                  "CarControllerLighto": {"maxSpeed": top_speed}}}


LANE = 2.5  # lane centre off the road centre


def test_track():
    pts = centreline()
    hill = [
        ramp("RampUp", HILL_Z0, HILL_TOP0, 0.0, HILL_H, ROAD_W + 4),
        {"name": "HillTop", "layer": GROUND_LAYER, "position": [R, HILL_H / 2, 0.0],
         "components": [{"type": "BoxCollider", "size": [ROAD_W + 4, HILL_H, HILL_TOP1 - HILL_TOP0]}]
         + mesh("box", [ROAD_W + 4, HILL_H, HILL_TOP1 - HILL_TOP0], ROAD)},
        ramp("RampDown", HILL_TOP1, HILL_Z1, HILL_H, 0.0, ROAD_W + 4),
    ]

    def route(name, cars, lane_pts):
        return {"name": name, "components": [{"type": "TrackLapDriver", "cars": cars, "changeDistance": 8}],
                "children": [{"name": "P%d" % i, "position": r3([p[0], p[1] + 0.5, p[2]])}
                             for i, p in enumerate(lane_pts)]}

    # Traffic keeps right: counter-clockwise on the outer lane, clockwise on the inner one.
    outer = route("RouteOuter", "CarsOuter", centreline(offset=LANE))
    inner = route("RouteInner", "CarsInner", list(reversed(centreline(offset=-LANE))))
    ro, ri = R + LANE, R - LANE
    cars_outer = {"name": "CarsOuter", "children": [
        {"name": "Car1", "template": "cars/Car", "position": [-ro, 0.0, 40.0], "rotation": [0, 180, 0],
         "overrides": lap_driver(20)},
        {"name": "Van1", "template": "cars/Van", "position": [-ro, 0.0, 5.0], "rotation": [0, 180, 0],
         "overrides": lap_driver(20)},
    ]}
    cars_inner = {"name": "CarsInner", "children": [
        {"name": "Truck1", "template": "cars/Truck", "position": [ri, 0.0, -70.0], "rotation": [0, 180, 0],
         "overrides": lap_driver(16)},
        {"name": "Bus1", "template": "cars/Bus", "position": [-ri, 0.0, -30.0], "rotation": [0, 0, 0],
         "overrides": lap_driver(16)},
    ]}
    objects = [
        {"name": "Main Camera", "position": [0, 95, -190], "rotation": [28, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 55, "farClip": 1500, "clearColor": [0.55, 0.72, 0.9, 1]},
                        {"type": "TrackCamera", "cars": ["CarsOuter", "CarsInner"], "follow": 0},
                        {"type": "AudioListener"}]},
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "lightType": "directional", "intensity": 1.0}]},
        # Two triangles: ray casts onto a box this large are off by centimetres.
        {"name": "Ground", "layer": GROUND_LAYER,
         "components": [{"type": "MeshCollider", "vertices": [[-400, 0, -400], [400, 0, -400], [400, 0, 400], [-400, 0, 400]],
                         "triangles": [0, 2, 1, 0, 3, 2]}] + mesh("plane", [800, 1, 800], GRASS)},
        {"name": "Roads", "children": road_segments(pts)},
        {"name": "Hill", "children": hill},
        outer,
        inner,
        cars_outer,
        cars_inner,
    ]
    return {
        "name": "TestTrack",
        "settings": {
            "physics": {"gravity": [0, -9.81, 0]},
            "render": {"ambient": [0.45, 0.47, 0.5], "sunDirection": [-0.4, -0.8, -0.3],
                       "sky": {"top": [0.35, 0.55, 0.85], "horizon": [0.75, 0.85, 0.95]},
                       "fog": {"mode": "linear", "color": [0.75, 0.85, 0.95], "start": 300, "end": 1200}},
        },
        "objects": objects,
    }


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    for v in VEHICLES:
        write("assets/templates/cars/%s.json" % v["name"], vehicle(v))
    write("assets/scenes/TestTrack.json", test_track())


if __name__ == "__main__":
    main()
