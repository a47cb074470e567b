#pragma once
// Pilot routines: how the built-in pilot plays one kind of mission. A routine strings the
// manoeuvres together from what it sees (the mission's visible objects, the HUD, the mission
// step) and acts only through its context: sticks, the mission-tool button, taps. Each mission
// kind registers its routine next to its own code:
//
//     class RingCoursePilot : public PilotRoutine { ... void Step(PilotContext& c) override; };
//     WF_PILOT_ROUTINE(22, RingCoursePilot)      // catalogue type 22
//
// docs/pilot.md explains how to write one.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/controls/PilotManoeuvres.h"

namespace wf {
class GameObject;
}

// What a routine works with during one frame.
class PilotContext {
public:
    PilotContext(PilotWorld& world, PilotInput& input, uint32_t seed);

    const PilotView& view() const { return view_; }
    PilotWorld& world() { return world_; }
    // This frame's sticks; they start centred every frame.
    PilotSticks& sticks() { return sticks_; }
    // Same seed, same draws: routines that vary their flying draw from here.
    std::mt19937& random() { return random_; }

    // Runs one frame of a manoeuvre into this frame's sticks and names it in the trace
    // ("pilot.manoeuvre", "pilot.distance").
    PilotStatus Fly(Manoeuvre& m);
    // Runs the manoeuvre in front of `plan` and drops it once done; true when the plan is empty.
    bool Fly(std::vector<std::unique_ptr<Manoeuvre>>& plan);
    // Presses the mission-tool button this frame (the Space key / the on-screen button).
    void PressFire() { sticks_.fire = true; }
    // Taps the screen at a point (pixels, origin top-left), once; repeated calls in the next
    // half second are ignored so a routine may ask every frame until the screen changes.
    void Tap(wf::Vec2 topLeftPixels);
    // Publishes a value under "pilot.<key>" in the trace.
    void Note(const std::string& key, nlohmann::json value);

    // ---- what a player sees of the scene
    // An active (shown) object by name or path, nullptr when hidden or absent.
    static wf::GameObject* Visible(const std::string& nameOrPath);
    // Active objects carrying a component of this registered type name, in scene order.
    static std::vector<wf::GameObject*> VisibleWith(const std::string& componentType);
    // Active children of an object, in order.
    static std::vector<wf::GameObject*> VisibleChildren(wf::GameObject* parent);
    // Screen rectangle (pixels, origin top-left) of a shown on-screen button or widget by
    // object name; false when none is shown.
    static bool ScreenRectOf(const std::string& objectName, wf::Rect& out);

    // ---- the driver's side
    void BeginFrame(const PilotView& v);
    const PilotSticks& Output() const { return sticks_; }

private:
    PilotWorld& world_;
    PilotInput& input_;
    PilotView view_;
    PilotSticks sticks_;
    std::mt19937 random_;
    float lastTap_ = -1e9f;
};

class PilotRoutine {
public:
    virtual ~PilotRoutine() = default;
    virtual const char* Name() const = 0;
    // One frame. Called while the routine's mission runs (or, for the default routine, while
    // none does); it keeps being called after it can do nothing more, so it should keep the
    // helicopter safe (hover) rather than stop.
    virtual void Step(PilotContext& c) = 0;
};

using PilotRoutineFactory = std::function<std::unique_ptr<PilotRoutine>()>;

namespace PilotRoutines {
// Registers the routine of a mission type (catalogue `Type`). A second registration of the
// same type is refused and logged.
bool Register(int missionType, const char* name, PilotRoutineFactory factory);
// A fresh routine for a mission type, or null when the kind has none yet.
std::unique_ptr<PilotRoutine> Create(int missionType);
std::vector<int> RegisteredTypes();
}  // namespace PilotRoutines

#define WF_PILOT_ROUTINE_CAT2(a, b) a##b
#define WF_PILOT_ROUTINE_CAT(a, b) WF_PILOT_ROUTINE_CAT2(a, b)
#define WF_PILOT_ROUTINE(TYPE, T)                                                                       \
    static const bool WF_PILOT_ROUTINE_CAT(wf_pilot_routine_, __LINE__) = ::PilotRoutines::Register( \
        TYPE, #T, [] { return std::unique_ptr<PilotRoutine>(new T()); });
