// The built-in pilot's routine for the push-off: the gangster cars cross the bridge in a
// column; the helicopter sets down across their lane on the deck ahead of the first one, so the
// column runs into it and piles up, stuck, until every driver has given up. The capture chase
// shares the kind's number; its own routine (the one of the radar search) flies that one.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/controls/PilotRoutine.h"
#include "game/missions/EscapePilotRoad.h"
#include "game/core/Config.h"
#include "game/traffic/AIMain.h"

using namespace wf;
using escapepilot::Nearest;
using escapepilot::Road;

namespace {

class PushOffPilot : public PilotRoutine {
public:
    const char* Name() const override { return "PushOff"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        const std::vector<Vec3> road = Road();
        if (road.size() < 3) {
            c.Note("stuck", "no road in sight");
            return;
        }
        if (!block_) {
            // The middle of the crossing, where the deck is: far enough ahead of the column to
            // be down before it comes.
            const int lead = LeadIndex(road);
            const int at = std::clamp(std::max(lead + kAhead, int(road.size()) / 2), 0, int(road.size()) - 2);
            blockAt_ = road[size_t(at)];
            block_ = std::make_unique<LandOn>(blockAt_, 16.f, 0.8f);
        }
        c.Note("leg", "block");
        c.Fly(*block_);
        // Across the lane: broadside to the cars, the longest obstacle the helicopter makes.
        if (block_->phase() != LandOn::Phase::Landed && PilotHorizontalDistance(v.position, blockAt_) < 12.f) {
            const int at = Nearest(road, blockAt_);
            const float along = PilotHeadingTo(road[size_t(at)], road[size_t(at + 1)]);
            c.sticks().turn() = PilotLaw::Heading(v, along + 90.f);
        }
    }

private:
    // How far along the road the first car of the column is.
    static int LeadIndex(const std::vector<Vec3>& road) {
        int best = 0;
        for (GameObject* g : PilotContext::VisibleWith("AIMain"))
            best = std::max(best, Nearest(road, g->transform()->position()));
        return best;
    }

    static constexpr int kAhead = 6;  // road points (about 20 m each)
    Vec3 blockAt_{0.f};
    std::unique_ptr<LandOn> block_;
};

// Type 25 is both the push-off and the capture chase: fly whichever is being played.
class Type25Pilot : public PilotRoutine {
public:
    const char* Name() const override { return routine_ ? routine_->Name() : "Type25"; }

    void Step(PilotContext& c) override {
        if (!routine_) {
            if (c.view().missionStep != Config::mstepInGame) return;
            if (!PilotContext::VisibleWith("NoescapeMain").empty()) routine_ = std::make_unique<PushOffPilot>();
            else routine_ = PilotRoutines::Create(Config::typeRadar);
            if (!routine_) return;
        }
        routine_->Step(c);
    }

private:
    std::unique_ptr<PilotRoutine> routine_;
};

}  // namespace

WF_PILOT_ROUTINE(25, Type25Pilot)
