#pragma once
// The helicopter model generator: one parametric design (cabin, tail, rotors, landing gear,
// livery) gives the meshes of a helicopter and the template that places them. tools/gen_helis
// writes the ten garage helicopters with it; the meshes go to assets/models/heli/<Name>.wfmesh
// and the templates to assets/templates/heli/<Name>.json.
//
// Frame: Y up, +Z forward (the nose), +X right; the ground under the gear is y = 0.
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/Math.h"
#include "engine/render/MeshFile.h"

namespace heli {

enum class RotorLayout { Single, Coaxial, Tandem };
enum class TailKind { Rotor, Fenestron, Pusher, None };
enum class GearKind { Skids, Wheels };
enum class Livery { Belly, Stripe, TwoTone };

struct Design {
    std::string name;  // "Heli3": template "heli/Heli3", meshes "heli/Heli3:<part>"

    // Cabin: length along Z, widest section, height, the underside's height above the ground,
    // and the Z of its middle. `squareness` is the cross-section's superellipse exponent
    // (2 round ... 4 boxy); `noseLength` the share of the length that rounds into the nose,
    // `noseHeight` the nose tip's height in cabin heights; `tailTaper` the share that narrows
    // into the boom.
    float cabinLength = 4.8f, cabinWidth = 1.9f, cabinHeight = 1.8f, cabinBottom = 0.55f, cabinZ = 0.2f;
    float squareness = 2.4f, noseLength = 0.34f, noseHeight = 0.38f, tailTaper = 0.3f;
    // Glass: the canopy's reach back from the nose (share of the length) and how low it comes
    // (share of the height); side windows per side.
    float canopyReach = 0.36f, canopyLow = 0.3f;
    int sideWindows = 2;
    bool bubble = false;  // a trainer's all-glass front

    // Tail boom from the cabin's rear: length, radius at both ends, rise of its end.
    float boomLength = 4.6f, boomRadius = 0.3f, boomTipRadius = 0.14f, boomRise = 0.35f;
    float finHeight = 1.5f, finChord = 0.75f, finSweep = 0.45f;
    float stabSpan = 1.8f, stabChord = 0.45f;
    bool endPlates = false;

    RotorLayout layout = RotorLayout::Single;
    int blades = 4;
    float rotorRadius = 4.6f, bladeChord = 0.28f, rotorHeight = 3.2f;
    float rotorSpacing = 0.7f;  // coaxial: height between the two discs; tandem: ignored

    TailKind tail = TailKind::Rotor;
    int tailBlades = 4;
    float tailRadius = 0.75f;

    GearKind gear = GearKind::Skids;
    float gearWidth = 1.9f;   // between the skids or the main wheels
    float skidLength = 3.6f;

    Livery livery = Livery::Belly;
    wf::Color paint{0.78f, 0.09f, 0.08f, 1};   // the paintable body colour (garage paint)
    wf::Color trim{0.94f, 0.94f, 0.92f, 1};
    wf::Color glass{0.12f, 0.2f, 0.28f, 1};
    wf::Color metal{0.42f, 0.43f, 0.46f, 1};
    wf::Color dark{0.13f, 0.13f, 0.15f, 1};
    wf::Color rotor{0.16f, 0.16f, 0.18f, 1};
    wf::Color bladeTip{0.95f, 0.8f, 0.15f, 1};
};

// The ten garage helicopters, "Heli1" ... "Heli10".
std::vector<Design> GarageDesigns();

struct Model {
    std::vector<wf::MeshFile::Part> meshes;  // named "<Part>" or "<Part>.<material>"
    nlohmann::json templ;                     // the template's object tree
};

// Builds the meshes and the template. `components` is the root's components block (the
// flight, input and effect components, kept as they are by the flight code).
Model Build(const Design& d, const nlohmann::json& components);

// The root components every helicopter template carries: the same block for each (the
// flight tuning of each helicopter is data of its own).
nlohmann::json DefaultComponents(const Design& d);

}  // namespace heli
