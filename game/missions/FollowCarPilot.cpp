// The built-in pilot's routine for the chases: climb off the marker, keep station over the
// chased car or the police helicopter (a player reads its place on screen and on the radar,
// and its speed from how it moves), then, once the pad blinks, land on it.
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

class CarChasePilot : public PilotRoutine {
public:
    const char* Name() const override { return "CarChase"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        GameObject* pad = PilotContext::Visible("EndMission");
        const Clignote* blink = pad ? pad->GetComponent<Clignote>() : nullptr;
        if (pad && (!blink || blink->isWarning)) {
            if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 14.f);
            c.Note("leg", "pad");
            c.Fly(*land_);
            return;
        }
        GameObject* car = PilotContext::Visible("ChaseCar");
        const bool heli = !car;
        if (!car) car = PilotContext::Visible("PoliceHeli");
        if (!car) car = PilotContext::Visible("ChaseBoat");
        if (!car) {
            // Nothing to follow: hold where we are.
            if (!hover_) hover_ = std::make_unique<HoverOver>(v.position);
            c.Fly(*hover_);
            return;
        }
        See(v, car->transform()->position());
        if (!follow_)
            follow_ = std::make_unique<Follow>([this]() -> std::optional<PilotTarget> { return seen_; },
                                               Vec3(0.f, heli ? kOverHeli : kHeight, 0.f), 30.f);
        c.Note("leg", "follow");
        c.Fly(*follow_);
    }

private:
    // The car's place and, from how it moved since the last frame, its velocity (smoothed).
    void See(const PilotView& v, Vec3 p) {
        if (seen_ && v.dt > 0.f) {
            const Vec3 vel = (p - seen_->position) / v.dt;
            seen_->velocity += (vel - seen_->velocity) * 0.1f;
            seen_->position = p;
        } else {
            seen_ = PilotTarget{p, Vec3(0.f)};
        }
    }

    static constexpr float kHeight = 18.f;    // above the car, clear of it and of the houses
    static constexpr float kOverHeli = 10.f;  // above the police helicopter's rotor
    std::optional<PilotTarget> seen_;
    std::unique_ptr<Follow> follow_;
    std::unique_ptr<HoverOver> hover_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

WF_PILOT_ROUTINE(8, CarChasePilot)
WF_PILOT_ROUTINE(43, CarChasePilot)
