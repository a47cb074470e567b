// The built-in pilot's routine for the storm summit: end the opening shot with a tap, lift off,
// pick up the stars on the way (nearest first), land on the summit's landing spot next to the
// cylinders, wait there until they are aboard (they disappear), then fly down and land on the
// end pad. The manoeuvres fly the gusts out.
#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

class StormSummitPilot : public PilotRoutine {
public:
    const char* Name() const override { return "StormSummit"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (started_ < 0.f) started_ = v.time;
        if (!tapped_ && v.time - started_ > 2.2f) {
            c.Tap({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.4f});
            tapped_ = true;
        }
        if (!tapped_) return;
        const bool aboard = PilotContext::Visible("Cylinders") == nullptr;
        if (!aboard) {
            if (GameObject* s = NextStar()) {
                FlyThroughStar(c, s);
                return;
            }
            GameObject* summit = PilotContext::Visible("Summit");
            if (!summit) {
                c.Note("stuck", "no summit in sight");
                return;
            }
            if (!summit_) summit_ = std::make_unique<LandOn>(summit->transform()->position(), 18.f);
            c.Note("leg", "summit");
            c.Fly(*summit_);
            return;
        }
        GameObject* pad = PilotContext::Visible("EndMission");
        if (!pad) {
            c.Note("stuck", "no pad in sight");
            return;
        }
        const Vec3 at = pad->transform()->position();
        if (!down_ && c.view().position.y > at.y + 45.f) {
            // Down the mountain first, quicker than a landing approach sinks.
            const PilotView& v = c.view();
            PilotSticks& s = c.sticks();
            const PilotLaw::Terrain ahead = PilotLaw::Ahead(v, c.world(), at, 20.f);
            PilotLaw::Velocity(v, PilotLaw::ToPoint(v, at, std::min(25.f, ahead.maxSpeed)), s);
            s.turn() = PilotLaw::Heading(v, PilotHorizontalDistance(v.position, at) > 8.f ? PilotHeadingTo(v.position, at) : v.yaw);
            s.altitude() = PilotLaw::Altitude(v, std::max(at.y + 30.f, ahead.safeY), 8.f, 12.f);
            c.Note("leg", "down");
            return;
        }
        down_ = true;
        if (!pad_) pad_ = std::make_unique<LandOn>(at, 22.f);
        c.Note("leg", "pad");
        c.Note("goal", {pad->transform()->position().x, pad->transform()->position().y, pad->transform()->position().z});
        c.Fly(*pad_);
    }

private:
    GameObject* NextStar() const {
        GameObject* mission = PilotContext::Visible("Mission");
        if (!mission) return nullptr;
        for (GameObject* g : PilotContext::VisibleChildren(mission))
            if (g->name().rfind("Star", 0) == 0) return g;
        return nullptr;
    }

    void FlyThroughStar(PilotContext& c, GameObject* s) {
        if (s != star_) {
            star_ = s;
            fly_ = std::make_unique<FlyTo>(s->transform()->position(), 20.f, 2.f, false, 10.f);
        }
        c.Note("leg", s->name());
        c.Note("goal", {s->transform()->position().x, s->transform()->position().y, s->transform()->position().z});
        if (c.view().onGround) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(10.f);
            c.Fly(*climb_);
            return;
        }
        c.Fly(*fly_);
    }

    float started_ = -1.f;
    bool tapped_ = false;
    bool down_ = false;
    GameObject* star_ = nullptr;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<FlyTo> fly_;
    std::unique_ptr<LandOn> summit_, pad_;
};

}  // namespace

WF_PILOT_ROUTINE(38, StormSummitPilot)
