// The built-in pilot's routines for the animal missions.
//  - Herding: hover a few metres over the nearest animal that stands and is not home yet (not by
//    the flag at the end of a route), which sends it running; wait out the runs; repeat until the
//    HUD says all are out and the win comes.
//  - Wild animals on the route: climb well above them, fly to the end pad and land on it.
#include <map>
#include <memory>

#include "engine/core/GameObject.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

class HerdingPilot : public PilotRoutine {
public:
    const char* Name() const override { return "Herding"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (v.onGround) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(12.f);
            c.Fly(*climb_);
            return;
        }
        GameObject* target = Choose(v);
        if (!hover_) hover_ = std::make_unique<HoverOver>(v.position, 2.f, 1e9f);
        if (target) {
            const Vec3 p = target->transform()->position();
            // Over it, low enough to be close, high enough for the skids to stay clear; from
            // afar at a safe height, so it never comes in low beside an animal.
            const bool near = PilotHorizontalDistance(v.position, p) < 12.f;
            hover_->SetPoint(p + Vec3(0.f, near ? 8.f : 18.f, 0.f));
            c.Note("leg", target->name());
        } else {
            c.Note("leg", "wait");
        }
        c.Fly(*hover_);
    }

private:
    GameObject* Choose(const PilotView& v) {
        std::vector<Vec3> ends;
        for (GameObject* g : PilotContext::VisibleWith("WolfCheck"))
            if (g->transform()->Find("Flag")) ends.push_back(g->transform()->position());
        GameObject* best = nullptr;
        float bestD = 1e9f;
        for (GameObject* a : PilotContext::VisibleWith("WolfOne")) {
            const Vec3 p = a->transform()->position();
            Seen& s = seen_[a];
            const bool moving = s.known && PilotHorizontalDistance(p, s.at) > 0.02f;
            s.at = p;
            s.known = true;
            s.still = moving ? 0.f : s.still + v.dt;
            // One lying on its side is dead: out of the count as well.
            if (Transform* model = a->transform()->Find("Model")) {
                const Vec3 up = model->rotation() * Vec3(0.f, 1.f, 0.f);
                if (up.y < 0.5f) continue;
            }
            bool home = false;
            for (const Vec3& e : ends) home |= PilotHorizontalDistance(p, e) < 12.f;
            if (home || s.still < 0.5f) continue;
            const float d = PilotHorizontalDistance(v.position, p);
            if (d < bestD) {
                bestD = d;
                best = a;
            }
        }
        return best;
    }

    struct Seen {
        Vec3 at{0.f};
        bool known = false;
        float still = 0.f;
    };
    std::map<GameObject*, Seen> seen_;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<HoverOver> hover_;
};

class AnimalRoutePilot : public PilotRoutine {
public:
    const char* Name() const override { return "AnimalRoute"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        GameObject* pad = PilotContext::Visible("EndMission");
        if (!pad) {
            c.Note("stuck", "no pad in sight");
            return;
        }
        const Vec3 at = pad->transform()->position();
        if (!over_) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(25.f);
            if (c.Fly(*climb_) == PilotStatus::Done) over_ = true;
            c.Note("leg", "climb");
            return;
        }
        if (!above_) {
            if (!cruise_) cruise_ = std::make_unique<FlyTo>(at + Vec3(0.f, 25.f, 0.f), 30.f, 5.f, true, 20.f);
            if (c.Fly(*cruise_) == PilotStatus::Done) above_ = true;
            c.Note("leg", "cruise");
            return;
        }
        if (!land_) land_ = std::make_unique<LandOn>(at, 10.f);
        c.Note("leg", "pad");
        c.Fly(*land_);
    }

private:
    bool over_ = false, above_ = false;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<FlyTo> cruise_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

WF_PILOT_ROUTINE(19, HerdingPilot)
WF_PILOT_ROUTINE(27, AnimalRoutePilot)
