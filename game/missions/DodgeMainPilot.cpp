// The built-in pilot's routine for the bridge crossing: lift off, fly along the bridge's
// eastbound lane a few metres over the traffic (over the deck, never under it), then land on the
// pad at the far end.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

class BridgeCrossingPilot : public PilotRoutine {
public:
    const char* Name() const override { return "BridgeCrossing"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        GameObject* pad = PilotContext::Visible("EndMission");
        if (!pad) {
            c.Note("stuck", "no pad in sight");
            return;
        }
        if (!planned_) Plan(v, pad->transform()->position());
        if (!c.Fly(plan_)) {
            c.Note("leg", "bridge");
            return;
        }
        if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 14.f);
        c.Note("leg", "pad");
        c.Fly(*land_);
    }

private:
    // The lane's checkpoints between here and the pad, in the order they lead there.
    void Plan(const PilotView& v, Vec3 pad) {
        planned_ = true;
        plan_.push_back(std::make_unique<ClimbTo>(kOverCars));
        GameObject* route = PilotContext::Visible("RouteEast");
        if (!route) return;
        const float total = PilotHorizontalDistance(v.position, pad);
        for (GameObject* p : PilotContext::VisibleChildren(route)) {
            const Vec3 at = p->transform()->position();
            // Only the points ahead: nearer the pad than we are and not past it.
            if (PilotHorizontalDistance(at, pad) >= total || PilotHorizontalDistance(v.position, at) >= total) continue;
            if (PilotHorizontalDistance(at, pad) < 25.f) continue;
            plan_.push_back(std::make_unique<FlyTo>(at + Vec3(0.f, kOverCars, 0.f), 16.f, 6.f, false, kOverCars));
        }
    }

    static constexpr float kOverCars = 7.f;  // metres over the deck: clear of the cars' roofs
    bool planned_ = false;
    std::vector<std::unique_ptr<Manoeuvre>> plan_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

WF_PILOT_ROUTINE(29, BridgeCrossingPilot)
