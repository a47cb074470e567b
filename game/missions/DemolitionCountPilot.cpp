// The built-in pilot's routine for the road clearing by touch: lift off, and for each object on
// the road not yet cleared (nearest first) sink onto it until the helicopter touches it, climb
// off again, and with the road clear land on the pad. The road clearing with rockets shares the
// kind's number; its routine is handed the missions that carry a rocket pod.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"
#include "game/missions/WeaponSystem.h"

using namespace wf;

namespace {

class TouchClearPilot : public PilotRoutine {
public:
    const char* Name() const override { return "TouchClear"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (v.onGround && !land_) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(8.f);
            c.Fly(*climb_);
            return;
        }
        GameObject* next = Next(v);
        if (next != current_) {
            current_ = next;
            to_.reset();
            touch_.reset();
        }
        if (current_) {
            const Vec3 at = current_->transform()->position();
            c.Note("leg", "touch");
            c.Note("left", int(Left().size()));
            if (PilotHorizontalDistance(v.position, at) > 6.f) {
                if (!to_) to_ = std::make_unique<FlyTo>(at + Vec3(0.f, 8.f, 0.f), 18.f, 3.f, true, 8.f);
                c.Fly(*to_);
                return;
            }
            // Down onto it: the skids into its zone, just over its top.
            if (!touch_) touch_ = std::make_unique<HoverOver>(at + Vec3(0.f, kOverObject, 0.f), 1.f, 0.2f);
            c.Fly(*touch_);
            return;
        }
        GameObject* pad = PilotContext::Visible("EndMission");
        if (!pad) {
            c.Note("stuck", "nothing left and no pad");
            return;
        }
        if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 16.f);
        c.Note("leg", "pad");
        c.Fly(*land_);
    }

private:
    static std::vector<GameObject*> Left() {
        std::vector<GameObject*> out;
        for (GameObject* g : PilotContext::VisibleWith("DemolitionOne"))
            if (auto* one = g->GetComponent<DemolitionOne>(); one && !one->isDead) out.push_back(g);
        return out;
    }
    GameObject* Next(const PilotView& v) const {
        // Keep on the one being cleared until it is, then the nearest of the others.
        std::vector<GameObject*> left = Left();
        if (current_ && std::find(left.begin(), left.end(), current_) != left.end()) return current_;
        GameObject* best = nullptr;
        float bestD = 1e30f;
        for (GameObject* g : left)
            if (float d = PilotHorizontalDistance(v.position, g->transform()->position()); d < bestD) bestD = d, best = g;
        return best;
    }

    static constexpr float kOverObject = 2.8f;  // the helicopter's centre over the object's foot
    GameObject* current_ = nullptr;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<FlyTo> to_;
    std::unique_ptr<HoverOver> touch_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

// For the road clearing's own routine, which hands a touch clearing over to this one.
std::unique_ptr<PilotRoutine> MakeTouchClearPilot() { return std::make_unique<TouchClearPilot>(); }
