/*
 * Flies the helicopter by itself: once per frame it takes a snapshot of the scene, lets a routine
 * choose stick values and writes them as input overrides. PilotSystem owns the chain and calls
 * Pilot::Tick, which starts a fresh frame in PilotContext, steps either a mission routine from the
 * registry, the free-flight routine or a hover, and sends the collected sticks once at the end.
 * Result screens and the loading screen are answered with taps instead. Routines steer through
 * PilotContext::Fly, so manoeuvres never touch the input layer themselves. The order within a tick
 * matters, because BeginFrame clears what the previous frame left in the sticks.
 */
#include "game/controls/Pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/gui/UI.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/GuiButton.h"
#include "game/controls/MissionTool.h"
#include "game/core/Config.h"
#include "game/core/StartMission.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

namespace {
// What the ground ray of the helicopter sees: water, ground and landable world, ground-ray props.
constexpr int kGroundMask = (1 << 4) | (1 << 9) | (1 << 12);
// Shortest gap in seconds between two taps, measured on the view's unscaled clock.
constexpr float kTapRepeat = 0.5f;

// The list is a function-local static, so it is built on the first call and exists for whoever
// registers first, even during static initialisation.
std::vector<std::pair<int, std::pair<std::string, PilotRoutineFactory>>>& Registry() {
    static std::vector<std::pair<int, std::pair<std::string, PilotRoutineFactory>>> r;
    return r;
}
}  // namespace

// ---------------------------------------------------------------- registry

namespace PilotRoutines {
// The first routine registered for a mission type stays; a second one is logged and refused with
// false.
bool Register(int missionType, const char* name, PilotRoutineFactory factory) {
    for (auto& [t, entry] : Registry())
        if (t == missionType) {
            Log::Error("pilot: mission type {} already has the routine {}; {} ignored", missionType, entry.first, name);
            return false;
        }
    Registry().push_back({missionType, {name, std::move(factory)}});
    return true;
}
// Builds a new routine on each call, so no state carries over between missions. Null means the
// type has no routine, and Tick then holds a hover.
std::unique_ptr<PilotRoutine> Create(int missionType) {
    for (auto& [t, entry] : Registry())
        if (t == missionType) return entry.second();
    return nullptr;
}
std::vector<int> RegisteredTypes() {
    std::vector<int> out;
    for (auto& [t, entry] : Registry()) out.push_back(t);
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace PilotRoutines

// ---------------------------------------------------------------- context

PilotContext::PilotContext(PilotWorld& world, PilotInput& input, uint32_t seed)
    : world_(world), input_(input), random_(seed) {}

// Sticks start centred with fire released, so a routine that writes nothing this frame leaves the
// helicopter without input.
void PilotContext::BeginFrame(const PilotView& v) {
    view_ = v;
    sticks_ = PilotSticks{};
}

// The manoeuvre writes into an empty set of sticks, so axes left by an earlier manoeuvre in the
// same frame do not mix with its own. Fire is the exception: if the routine or an earlier
// manoeuvre already set it, it stays set.
PilotStatus PilotContext::Fly(Manoeuvre& m) {
    PilotSticks s;
    const PilotStatus st = m.Step(view_, world_, s);
    const bool fire = sticks_.fire;
    sticks_ = s;
    sticks_.fire = sticks_.fire || fire;
    Note("manoeuvre", m.Name());
    Note("distance", std::round(double(m.Remaining(view_)) * 10.0) / 10.0);
    return st;
}

// Works through the plan from the front and destroys each manoeuvre as it finishes, so callers
// must not keep pointers into it. Returns true once the plan is empty, also when it was empty to
// begin with.
bool PilotContext::Fly(std::vector<std::unique_ptr<Manoeuvre>>& plan) {
    while (!plan.empty()) {
        if (Fly(*plan.front()) == PilotStatus::Running) return false;
        plan.erase(plan.begin());
        // The next manoeuvre takes over this same frame, so no frame flies with centred sticks.
    }
    return true;
}

// A tap that comes too early is dropped, not queued, so callers simply ask again every frame.
// After a tap at 10.0 s, one at 10.3 s is ignored and one at 10.5 s goes through.
void PilotContext::Tap(Vec2 p) {
    if (view_.time - lastTap_ < kTapRepeat) return;
    lastTap_ = view_.time;
    input_.Tap(p);
    Note("tap", nlohmann::json::array({p.x, p.y}));
}

void PilotContext::Note(const std::string& key, nlohmann::json value) { Trace::Set("pilot." + key, std::move(value)); }

GameObject* PilotContext::Visible(const std::string& nameOrPath) { return GameObject::Find(nameOrPath); }

std::vector<GameObject*> PilotContext::VisibleWith(const std::string& type) {
    std::vector<GameObject*> out;
    for (Scene* s : {SceneManager::GetActiveScene(), SceneManager::PersistentScene()}) {
        if (!s) continue;
        for (Component* c : s->components()) {
            if (c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
            const TypeInfo* t = c->GetType();
            // Compares the exact type name, so a component of a derived type does not match its
            // base.
            if (!t || t->name != type) continue;
            // An object carrying two components of the type is listed once.
            if (std::find(out.begin(), out.end(), c->gameObject()) == out.end()) out.push_back(c->gameObject());
        }
    }
    return out;
}

std::vector<GameObject*> PilotContext::VisibleChildren(GameObject* parent) {
    std::vector<GameObject*> out;
    if (!parent || !parent->activeInHierarchy()) return out;
    for (Transform* t : parent->transform()->children())
        if (t->gameObject()->activeInHierarchy()) out.push_back(t->gameObject());
    return out;
}

// Gives the rectangle in pixels from the top left, as Tap expects. A laid-out RectTransform
// decides alone: if its size is empty the result is false, and the touch zone is not tried.
bool PilotContext::ScreenRectOf(const std::string& name, Rect& out) {
    GameObject* g = GameObject::Find(name);
    if (!g) return false;
    if (auto* rt = g->GetComponent<RectTransform>(); rt && rt->laidOut()) {
        out = rt->screenRect();
        return out.width > 0.f && out.height > 0.f;
    }
    if (auto* b = g->GetComponent<GuiButton>(); b && b->touchZone.width > 0.f) {
        const Rect z = b->touchZone;  // origin bottom-left
        // Flips the vertical axis: on a screen 1080 high, a zone with y 100 and height 200 ends at
        // 300, so its top edge lies at 780.
        out = Rect(z.x, float(Screen::height()) - z.yMax(), z.width, z.height);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- reading the scene

PilotView ScenePilotWorld::View() {
    PilotView v;
    v.time = Time::unscaledTime();
    v.dt = Time::unscaledDeltaTime();
    v.step = Config::Step;
    v.missionStep = Config::MissionStep;
    v.missionType = RunningMissionType();
    v.missionId = v.missionType >= 0 && Config::currentMISSION ? Config::currentMISSION->Id : 0;
    if (!player_) player_ = GameObject::Find("Player");
    HelicopterController* heli = player_ ? player_->GetComponent<HelicopterController>() : nullptr;
    if (!heli) {
        // Forgets the last yaw, so that the first view with a helicopter again does not compute a
        // turn rate across the gap.
        lastYaw_.reset();
        return v;
    }
    v.hasHeli = true;
    v.position = player_->transform()->position();
    v.yaw = player_->transform()->eulerAngles().y;
    if (Rigidbody* body = heli->body()) v.velocity = body->velocity();
    // The wrapped difference keeps the rate right across north: from 359 to 1 degree in 0.02 s is
    // +2 degrees, or 100 degrees per second. The time check avoids dividing by zero when two views
    // share a timestamp.
    if (lastYaw_ && v.time > lastTime_) v.yawRate = PilotAngleDelta(*lastYaw_, v.yaw) / (v.time - lastTime_);
    lastYaw_ = v.yaw;
    lastTime_ = v.time;
    v.onGround = heli->IsOnGround;
    v.crashing = heli->IsCrashing;
    v.engineStatus = heli->EngineStatus;
    v.groundDistance = heli->GroundDistance;
    return v;
}

float ScenePilotWorld::GroundHeight(float x, float z) {
    RaycastHit hit;
    // The ray starts at 3000 and reaches down to -3000. Where it hits nothing, the ground counts
    // as height 0.
    if (Physics::Raycast(Vec3(x, 3000.f, z), Vector3::down, hit, 6000.f, kGroundMask, QueryTriggerInteraction::Ignore))
        return hit.point.y;
    return 0.f;
}

// ---------------------------------------------------------------- writing inputs

void ActionPilotInput::SetSticks(const PilotSticks& s) {
    Input::SetActionOverride("LeftPad", s.left);
    Input::SetActionOverride("RightPad", s.right);
    // The tool: the "Fire" action (phones) and the "Brake" button (the desktop's Space key).
    if (s.fire != fireDown_) {
        Input::SetActionOverride("Fire", Vec2(s.fire ? 1.f : 0.f, 0.f));
        Input::SetButtonOverride("Brake", s.fire);
        fireDown_ = s.fire;
    }
    if (fingerDown_) {
        // Lifts the finger where Tap put it down; every tap relies on the next SetSticks call for
        // its release.
        Input::FeedTouchUp(kFinger, fingerAt_);
        fingerDown_ = false;
    }
}

void ActionPilotInput::Tap(Vec2 topLeft) {
    // Taps arrive measured from the top left, while touches count from the bottom: y 200 on a
    // screen 1080 high becomes 880. The point is kept for the matching release.
    fingerAt_ = Vec2(topLeft.x, float(Screen::height()) - topLeft.y);
    Input::FeedTouchDown(kFinger, fingerAt_);
    fingerDown_ = true;
}

void ActionPilotInput::Release() {
    for (const char* a : {"LeftPad", "RightPad", "Fire"}) Input::SetActionOverride(a, std::nullopt);
    Input::SetButtonOverride("Brake", std::nullopt);
    if (fingerDown_) Input::FeedTouchUp(kFinger, fingerAt_);
    fingerDown_ = false;
    // With the remembered state cleared, a fire still wanted later counts as a change and is
    // written again.
    fireDown_ = false;
}

// ---------------------------------------------------------------- free flight

GameObject* FreeFlightPilot::NearestMarker(Vec3 from, int skipId) {
    GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (StartMission* m : FindObjectsOfType<StartMission>()) {
        // An ID of 0 skips nothing. If the skipped marker is the only one, the result is null and
        // free flight hovers.
        if (skipId != 0 && m->ID == skipId) continue;
        const float d = PilotHorizontalDistance(from, m->transform()->position());
        if (d < bestD) {
            bestD = d;
            best = m->gameObject();
        }
    }
    return best;
}

Vec3 FreeFlightPilot::MarkerPad(GameObject* marker) { return marker->transform()->position(); }

// Tick calls this on every frame of the loading screen. Only the first call still has a target;
// the later ones leave lastMissionId as it is.
void FreeFlightPilot::MarkerFired() {
    if (target_)
        if (auto* m = target_->GetComponent<StartMission>()) lastMissionId = m->ID;
    target_ = nullptr;
    land_.reset();
}

void FreeFlightPilot::Step(PilotContext& c) {
    const PilotView& v = c.view();
    if (!target_ || !target_->activeInHierarchy()) {
        target_ = NearestMarker(v.position, lastMissionId);
        land_.reset();
    }
    if (!target_) {
        c.Note("target", "none");
        // Built once, so the hover point stays fixed instead of drifting along with the
        // helicopter. From the ground it lies 20 above, in the air at the current position.
        if (!hold_) hold_ = std::make_unique<HoverOver>(v.position + Vec3(0.f, v.onGround ? 20.f : 0.f, 0.f));
        c.Fly(*hold_);
        return;
    }
    hold_.reset();
    c.Note("target", target_->name());
    if (!land_) land_ = std::make_unique<LandOn>(MarkerPad(target_.get()), 25.f, 1.5f);
    // The result is not needed: once landed, LandOn keeps reporting Done with centred sticks, so
    // the helicopter waits in the marker.
    c.Fly(*land_);
}

// ---------------------------------------------------------------- the pilot

Pilot::Pilot(PilotWorld& world, PilotInput& input, uint32_t seed)
    : world_(world), input_(input), context_(world, input, seed) {}

Pilot::~Pilot() = default;

void Pilot::Tick() {
    const PilotView v = world_.View();
    context_.BeginFrame(v);
    if (!v.hasHeli) {
        routineName_ = "none";
        // Centred sticks are still written, which also releases a held fire button.
        input_.SetSticks(PilotSticks{});
        return;
    }
    if (v.step == Config::stepLoadingMission || v.step == Config::stepWinMission || v.step == Config::stepFinFailed) {
        // A screen is up: the sticks rest and the pilot presses what a player would: Go on the
        // loading screen, Continue after a win, Retry after a loss.
        if (v.step == Config::stepLoadingMission) free_.MarkerFired();
        // A retry plays the mission afresh: so does its routine.
        if (v.step == Config::stepFinFailed) missionKey_ = 0;
        const char* button = v.step == Config::stepLoadingMission ? "BtGo"
                             : v.step == Config::stepWinMission   ? "Continue"
                                                                  : "Retry";
        routineName_ = "Screen";
        Rect r;
        // While the button has no usable rectangle nothing is pressed, and the next frame tries
        // again.
        if (PilotContext::ScreenRectOf(button, r)) context_.Tap(r.center());
        context_.Note("button", button);
    } else if (v.missionType >= 0) {
        // Joins both numbers into one key, for example mission 12 of type 3 gives 12003. Keys stay
        // distinct as long as types are below 1000.
        const int key = v.missionId * 1000 + v.missionType;
        if (key != missionKey_) {
            mission_ = PilotRoutines::Create(v.missionType);
            // Stored even when no routine was found, so the warning appears once per mission and
            // not every frame.
            missionKey_ = key;
            hold_.reset();
            if (!mission_) Log::Warn("pilot: no routine for mission type {}; holding a hover", v.missionType);
        }
        if (mission_) {
            routineName_ = mission_->Name();
            mission_->Step(context_);
        } else {
            // A kind without its routine yet: stay up and safe until the run ends.
            routineName_ = "Hold";
            if (!hold_) hold_ = std::make_unique<HoverOver>(v.position + Vec3(0.f, v.onGround ? 15.f : 0.f, 0.f));
            context_.Fly(*hold_);
        }
    } else {
        if (missionKey_ != 0) {
            missionKey_ = 0;
            mission_.reset();
        }
        routineName_ = free_.Name();
        // In other steps the sticks stay centred, as BeginFrame left them.
        if (v.step == Config::stepInGame || v.step == Config::stepInGameButNotReady || v.step == Config::stepRotation)
            free_.Step(context_);
    }
    context_.Note("routine", routineName_);
    PilotSticks out = context_.Output();
    // Axes are set one by one and may add up to more than a full deflection: (1, 1) is scaled to
    // about (0.71, 0.71).
    out.Limit();
    input_.SetSticks(out);
}

// ---------------------------------------------------------------- in the frame loop

namespace {
bool g_requested = false;

// Owns the live pilot of a --pilot run and ticks it once per frame, after Update.
class PilotSystem : public EngineSystem {
public:
    int Order() const override { return 50; }
    void Init() override {
        g_requested = Engine::Options().pilot;
        if (!g_requested) return;
        input_ = std::make_unique<ActionPilotInput>();
        world_ = std::make_unique<ScenePilotWorld>();
        pilot_ = std::make_unique<Pilot>(*world_, *input_, Engine::Options().seed);
        Log::Info("pilot: flying (seed {})", Engine::Options().seed);
    }
    void Shutdown() override {
        // Overrides are cleared while the input object still exists; then the pilot goes first,
        // since it holds references to the other two.
        if (input_) input_->Release();
        pilot_.reset();
        world_.reset();
        input_.reset();
        g_requested = false;
    }
    void OnSceneUnloading(Scene&) override {
        // The next scene's helicopter is read afresh.
        if (!pilot_) return;
        input_->Release();
        world_ = std::make_unique<ScenePilotWorld>();
        // The pilot refers to the world just replaced, so it must be replaced too. It starts again
        // from the same seed, with no routine or marker remembered.
        pilot_ = std::make_unique<Pilot>(*world_, *input_, Engine::Options().seed);
    }
    void AfterUpdate() override {
        if (pilot_) pilot_->Tick();
    }

private:
    // Declared before the pilot, so that members are destroyed in an order that never leaves it
    // with dangling references.
    std::unique_ptr<ActionPilotInput> input_;
    std::unique_ptr<ScenePilotWorld> world_;
    std::unique_ptr<Pilot> pilot_;
};
}  // namespace

// False until Init has read the options, and again after Shutdown.
bool PilotRequested() { return g_requested; }

WF_SYSTEM(PilotSystem)
