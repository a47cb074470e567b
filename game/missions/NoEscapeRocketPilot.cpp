// The built-in pilot's routine for the rocket escapes: get ahead of the leading getaway car on
// its road, hover low over the road facing it, fire as it comes within range, climb out of its
// way, and go on with the next one still driving.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/controls/PilotRoutine.h"
#include "game/missions/EscapePilotRoad.h"
#include "game/core/Config.h"
#include "game/missions/NoEscapeRocket.h"

using namespace wf;
using escapepilot::Nearest;
using escapepilot::Road;

namespace {

class RocketEscapePilot : public PilotRoutine {
public:
    const char* Name() const override { return "RocketEscape"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (v.onGround) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(8.f);
            c.Fly(*climb_);
            return;
        }
        const std::vector<Vec3> road = Road();
        GameObject* car = Leader(road);
        if (!car || road.size() < 3) {
            if (!hover_) hover_ = std::make_unique<HoverOver>(v.position);
            c.Fly(*hover_);
            return;
        }
        const Vec3 carPos = car->transform()->position();
        const int carAt = Nearest(road, carPos);
        // Climbing clear after a shot, until the car has passed or blown up.
        if (v.time < evadeUntil_) {
            if (!evade_) evade_ = std::make_unique<HoverOver>(v.position);
            evade_->SetPoint(Vec3(station_.x, stationY_ + 9.f, station_.z));
            c.Fly(*evade_);
            c.Note("leg", "evade");
            return;
        }
        if (car != target_ || carAt >= stationAt_ - 1) {
            target_ = car;
            // A few road points ahead of it: far enough to get there first and to aim.
            stationAt_ = std::min(carAt + kAhead, int(road.size()) - 1);
            station_ = road[size_t(stationAt_)];
            move_ = std::make_unique<FlyTo>(station_ + Vec3(0, 10.f, 0), 36.f, 8.f, false, 12.f);
            hover_ = std::make_unique<HoverOver>(station_, 2.5f, 0.3f);
            arrived_ = false;
        }
        float podDrop = 1.5f;
        if (GameObject* pod = PilotContext::Visible("RocketPod")) podDrop = v.position.y - pod->transform()->position().y;
        stationY_ = station_.y + kAimHeight + podDrop;
        if (!arrived_ && PilotHorizontalDistance(v.position, station_) > 15.f) {
            c.Fly(*move_);
            c.Note("leg", "ahead");
            return;
        }
        arrived_ = true;
        hover_->SetPoint(Vec3(station_.x, stationY_, station_.z));
        c.Fly(*hover_);
        const float want = PilotHeadingTo(v.position, carPos);
        c.sticks().turn() = PilotLaw::Heading(v, want);
        const float range = PilotHorizontalDistance(v.position, carPos);
        const bool aimed = std::abs(PilotAngleDelta(v.yaw, want)) < 12.f;
        // Rockets leave level and home slowly in pitch: fired a metre high they pass over a
        // car's roof, so the height has to be right before the shot.
        const bool placed = hover_->Remaining(v) < 4.f && std::abs(v.position.y - stationY_) < kHeightTolerance;
        c.Note("leg", "aim");
        c.Note("range", range);
        c.Note("placed", hover_->Remaining(v));
        c.Note("off", PilotAngleDelta(v.yaw, want));
        if (placed && aimed && range < kFireRange && range > 12.f && v.time - lastShot_ > 2.1f) {
            c.PressFire();
            lastShot_ = v.time;
            evadeUntil_ = v.time + 1.6f;
            evade_.reset();
        }
        // Too close to shoot again: out of its way.
        if (range < 12.f) evadeUntil_ = v.time + 1.f;
    }

private:
    static Vec3 Flat(Vec3 a) { return Vec3(a.x, 0.f, a.z); }
    // The car still driving that is furthest along the road (it gets away first).
    static GameObject* Leader(const std::vector<Vec3>& road) {
        GameObject* best = nullptr;
        int bestAt = -1;
        for (GameObject* g : PilotContext::VisibleWith("NoEscapeOne")) {
            auto* one = g->GetComponent<NoEscapeOne>();
            auto* ai = g->GetComponent<AIMain>();
            if (!one || one->isDead || (ai && ai->isFinnish)) continue;
            const int at = Nearest(road, g->transform()->position());
            if (at > bestAt) bestAt = at, best = g;
        }
        return best;
    }

    static constexpr int kAhead = 12;          // road points (about 20 m each)
    static constexpr float kAimHeight = 1.0f;  // the car's body above the road
    static constexpr float kFireRange = 70.f;  // the pod locks on and its rockets home
    static constexpr float kHeightTolerance = 0.5f;  // metres off the aiming height
    GameObject* target_ = nullptr;
    int stationAt_ = 0;
    Vec3 station_{0.f};
    float stationY_ = 0.f;
    bool arrived_ = false;
    float lastShot_ = -10.f, evadeUntil_ = -1.f;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<FlyTo> move_;
    std::unique_ptr<HoverOver> hover_, evade_;
};

}  // namespace

WF_PILOT_ROUTINE(40, RocketEscapePilot)
