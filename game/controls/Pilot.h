#pragma once
// The built-in pilot (--pilot): flies the running mission with that mission kind's routine,
// or, with no mission running, flies to the nearest mission marker and lands in it. It runs
// once per frame in the normal frame loop, after the game's Update, reads the scene as a
// player sees it and writes nothing but inputs: the stick values of the input actions
// "LeftPad"/"RightPad" (the values the on-screen pads give), the mission-tool button and taps.
// Off unless asked for; nothing else in the game knows it exists.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "game/controls/PilotRoutine.h"

// Reads the live scene: the "Player" helicopter, the ground by ray casts, Config's steps.
class ScenePilotWorld : public PilotWorld {
public:
    PilotView View() override;
    float GroundHeight(float x, float z) override;

private:
    wf::Ptr<wf::GameObject> player_;
    std::optional<float> lastYaw_;
    float lastTime_ = 0.f;
};

// Writes through the input facility: action values for the sticks and the mission-tool action,
// the "Brake" button (the desktop's tool key) and touches for taps.
class ActionPilotInput : public PilotInput {
public:
    static constexpr int kFinger = 9;  // finger id of the pilot's taps
    void SetSticks(const PilotSticks& sticks) override;
    void Tap(wf::Vec2 topLeftPixels) override;
    void Release() override;

private:
    bool fingerDown_ = false;
    wf::Vec2 fingerAt_{0.f};
    bool fireDown_ = false;
};

// Free flight without a mission: fly to the nearest start marker that was not the last one
// played and land in it, so the mission launches. Stays hovering when the map has no marker.
class FreeFlightPilot : public PilotRoutine {
public:
    const char* Name() const override { return "FreeFlight"; }
    void Step(PilotContext& c) override;

    // The marker to land in from a position: nearest active "StartMission" object other than
    // `skipId` (its ID field), or nullptr.
    static wf::GameObject* NearestMarker(wf::Vec3 from, int skipId);
    // Where to put the skids in a marker: its position on the ground.
    static wf::Vec3 MarkerPad(wf::GameObject* marker);
    // The marker it landed in has fired (a loading screen is up): next time, another one.
    void MarkerFired();
    // ID of the marker that fired last; skipped when choosing the next one.
    int lastMissionId = 0;

private:
    wf::Ptr<wf::GameObject> target_;
    std::unique_ptr<LandOn> land_;
    std::unique_ptr<HoverOver> hold_;
};

// The whole pilot: picks the routine for what is running and steps it.
class Pilot {
public:
    Pilot(PilotWorld& world, PilotInput& input, uint32_t seed);
    ~Pilot();
    // One frame: read, decide, write.
    void Tick();
    // Name of the routine flying this frame ("FreeFlight", the kind's routine, or "Hold").
    const std::string& routine() const { return routineName_; }

private:
    PilotWorld& world_;
    PilotInput& input_;
    PilotContext context_;
    std::unique_ptr<PilotRoutine> mission_;
    int missionKey_ = 0;
    FreeFlightPilot free_;
    std::unique_ptr<HoverOver> hold_;
    std::string routineName_;
};

// Whether this run was started with --pilot.
bool PilotRequested();
