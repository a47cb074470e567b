// The built-in pilot's routine for the night search: lift off, fly to the search area's beacon
// at a low search height, then hover over the area and turn slowly so the searchlight sweeps a
// ring of ground around it, changing height each turn so the ring widens and narrows, until the
// HUD says the target is being captured; then hold the light still until the capture is done.
#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

class NightSearchPilot : public PilotRoutine {
public:
    const char* Name() const override { return "NightSearch"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        GameObject* beacon = PilotContext::Visible("Beacon");
        if (!beacon) {
            c.Note("stuck", "no search area in sight");
            return;
        }
        const Vec3 area = beacon->transform()->position();
        const float ground = c.world().GroundHeight(area.x, area.z);
        if (v.onGround || !reached_) {
            const Vec3 over = Vec3(area.x, ground + kHeights[0], area.z);
            if (!approach_) approach_ = std::make_unique<FlyTo>(over, 22.f, 6.f, true, 12.f);
            c.Note("leg", "area");
            if (c.Fly(*approach_) == PilotStatus::Done) reached_ = true;
            return;
        }
        // The capture label shows while the light is on the target: hold everything still.
        const bool capturing = PilotContext::Visible("Capturing") != nullptr;
        if (!capturing) {
            sweep_ += v.dt;
            if (sweep_ > kTurnSeconds) {
                sweep_ = 0.f;
                level_ = (level_ + 1) % int(std::size(kHeights));
            }
            yaw_ = std::fmod(yaw_ < 0.f ? v.yaw : yaw_ + kSweepRate * v.dt, 360.f);
        }
        c.Note("leg", capturing ? "capture" : "sweep");
        if (!hover_) hover_ = std::make_unique<HoverOver>(area, 2.f, 1e9f);
        hover_->SetPoint(Vec3(area.x, ground + kHeights[level_], area.z));
        c.Fly(*hover_);
        if (yaw_ >= 0.f) c.sticks().turn() = PilotLaw::Heading(v, yaw_);
    }

private:
    static constexpr float kHeights[3] = {18.f, 24.f, 13.f};  // search heights over the area
    static constexpr float kSweepRate = 24.f;                 // degrees per second
    static constexpr float kTurnSeconds = 360.f / kSweepRate;
    bool reached_ = false;
    float sweep_ = 0.f;
    int level_ = 0;
    float yaw_ = -1.f;
    std::unique_ptr<FlyTo> approach_;
    std::unique_ptr<HoverOver> hover_;
};

}  // namespace

WF_PILOT_ROUTINE(42, NightSearchPilot)

// The car chase and the radar search (the chase, which shares its number with the push-off,
// is handed this routine by the push-off's): climb, then keep station just above and behind the
// vehicle's marker (the one the radar and the capture frame show), matching its speed, until
// the capture is done.
namespace {

class StayCloseToVehiclePilot : public PilotRoutine {
public:
    const char* Name() const override { return "StayClose"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (v.onGround) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(12.f);
            c.Fly(*climb_);
            return;
        }
        if (!follow_)
            follow_ = std::make_unique<Follow>([this]() { return target_; }, Vec3(0.f, 9.f, 0.f));
        GameObject* marker = PilotContext::Visible("Beacon");
        if (marker) {
            const Vec3 p = marker->transform()->position();
            PilotTarget t{p, Vec3(0.f)};
            if (last_ && v.dt > 0.f) t.velocity = glm::mix(last_->velocity, (p - last_->position) / v.dt, 0.2f);
            target_ = t;
            last_ = t;
        } else {
            target_.reset();
        }
        c.Note("leg", "follow");
        c.Fly(*follow_);
    }

private:
    std::optional<PilotTarget> target_, last_;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<Follow> follow_;
};

}  // namespace

WF_PILOT_ROUTINE(32, StayCloseToVehiclePilot)
