// The built-in pilot's routine for the winch rescues: end the opening shot with a tap, lift
// off, take the first star on the way, fly high over the goal marker until the check zone shows,
// come down slowly into it and let go of the sticks while the person climbs the ladder; once
// the second star shows, take it and land on the blinking end pad.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

class RescuePilot : public PilotRoutine {
public:
    const char* Name() const override { return "WinchRescue"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (started_ < 0.f) started_ = v.time;
        if (!tapped_ && v.time - started_ > 2.2f) {
            c.Tap({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.4f});
            tapped_ = true;
        }
        if (v.time - started_ < 2.5f) return;

        GameObject* zone = First("LadderCheck", "");
        GameObject* star1 = First("RescueHeliStar", "Star1");
        GameObject* star2 = First("RescueHeliStar", "Star2");
        GameObject* beacon = PilotContext::Visible("Beacon");
        if (zone) sawZone_ = true;
        if (star2) pickedUp_ = true;

        if (v.onGround && !pickedUp_ && !sawZone_) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(8.f);
            c.Note("leg", "take-off");
            c.Fly(*climb_);
            return;
        }
        // The first star on the way out, even when it lies inside the slow zone.
        if (star1 && !pickedUp_ && !overZone_) {
            Chase(c, "star1", star1->transform()->position());
            return;
        }
        if (!sawZone_) {
            if (beacon) {
                // High over the marker: the slow zone around it shows the check zone.
                const Vec3 b = beacon->transform()->position();
                const float safe = PilotLaw::SafeHeight(v, c.world(), b, 12.f);
                Chase(c, "beacon", {b.x, std::max(b.y + 14.f, safe), b.z}, true);
                return;
            }
            c.Note("leg", "waiting");
            Hold(c);
            return;
        }
        if (zone) {
            // Above the zone first, then straight down into it, nose the way the zone points.
            const Vec3 z = zone->transform()->position();
            const Vec3 above = z + Vec3(0, 7, 0);
            if (!overZone_) {
                if (!approach_) approach_ = std::make_unique<FlyTo>(above, 12.f, 1.5f, true, 6.f);
                approach_->SetPoint(above);
                c.Note("leg", "over-zone");
                if (c.Fly(*approach_) == PilotStatus::Done) overZone_ = true;
                return;
            }
            // Straight down at a walking pace, holding the spot, until the zone takes over.
            // Pushed off the spot, hold the lowest height reached so far: gusts and updrafts
            // in a storm would otherwise carry the helicopter up while it waits to be over it.
            c.Note("leg", "into-zone");
            PilotSticks& s = c.sticks();
            PilotLaw::Velocity(v, PilotLaw::ToPoint(v, z, 3.f), s);
            if (!holdY_) holdY_ = v.position.y;
            if (PilotHorizontalDistance(v.position, z) < 1.5f) {
                s.altitude() = PilotLaw::VerticalSpeed(v, -1.2f);
                holdY_ = std::min(*holdY_, v.position.y);
            } else {
                s.altitude() = PilotLaw::Altitude(v, *holdY_, 1.5f, 1.5f);
            }
            s.turn() = PilotLaw::Heading(v, zone->transform()->eulerAngles().y);
            return;
        }
        if (!pickedUp_) {
            // Held over the person: hands off while they climb.
            c.Note("leg", "winch");
            return;
        }
        if (star2) {
            Chase(c, "star2", star2->transform()->position());
            return;
        }
        GameObject* pad = PilotContext::Visible("EndMission");
        if (!pad) {
            c.Note("stuck", "no pad in sight");
            Hold(c);
            return;
        }
        if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 20.f);
        c.Note("leg", "pad");
        c.Fly(*land_);
    }

private:
    // The first shown object with a component of that type (and that name, when given).
    static GameObject* First(const char* type, const std::string& name) {
        for (GameObject* g : PilotContext::VisibleWith(type))
            if (name.empty() || g->name() == name) return g;
        return nullptr;
    }

    void Chase(PilotContext& c, const char* leg, Vec3 p, bool stop = false) {
        if (!fly_ || leg != legName_) {
            fly_ = std::make_unique<FlyTo>(p, 18.f, stop ? 4.f : 2.f, stop, 18.f);
            legName_ = leg;
        }
        fly_->SetPoint(p);
        c.Note("leg", leg);
        c.Fly(*fly_);
    }

    void Hold(PilotContext& c) {
        const PilotView& v = c.view();
        if (!hold_) hold_ = std::make_unique<HoverOver>(v.position);
        c.Fly(*hold_);
    }

    float started_ = -1.f;
    bool tapped_ = false;
    bool sawZone_ = false, overZone_ = false, pickedUp_ = false;
    std::optional<float> holdY_;  // lowest height reached on the way down into the zone
    std::string legName_;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<FlyTo> fly_, approach_;
    std::unique_ptr<HoverOver> hold_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

WF_PILOT_ROUTINE(34, RescuePilot)
