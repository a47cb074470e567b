// The built-in pilot's routine for the ring courses: end the opening shot with a tap, lift off,
// fly through the rings in the order they show (a passed ring disappears, so the next one is
// the first still shown), then land on the end pad.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

class RingCoursePilot : public PilotRoutine {
public:
    const char* Name() const override { return "RingCourse"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (started_ < 0.f) started_ = v.time;
        // The opening shot can be ended with a tap after two seconds.
        if (!tapped_ && v.time - started_ > 2.2f) {
            c.Tap({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.4f});
            tapped_ = true;
        }
        if (GameObject* ring = NextRing()) {
            FlyThrough(c, ring);
            return;
        }
        GameObject* pad = PilotContext::Visible("EndMission");
        if (!pad) {
            c.Note("stuck", "no ring and no pad in sight");
            return;
        }
        if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 20.f);
        c.Note("leg", "pad");
        c.Fly(*land_);
    }

private:
    static GameObject* NextRing() {
        GameObject* mission = PilotContext::Visible("Mission");
        if (!mission) return nullptr;
        for (GameObject* g : PilotContext::VisibleChildren(mission))
            if (g->name().rfind("Ring", 0) == 0) return g;
        return nullptr;
    }

    void FlyThrough(PilotContext& c, GameObject* ring) {
        const PilotView& v = c.view();
        const Vec3 centre = ring->transform()->position();
        if (ring != current_) {
            current_ = ring;
            ++legs_;
            lined_ = false;
            // Through the ring the way the course goes: its face, turned towards us.
            Vec3 f = ring->transform()->forward();
            f.y = 0.f;
            facing_ = glm::length(f) > 1e-3f ? glm::normalize(f) : Vec3(0, 0, 1);
            const Vec3 to = centre - v.position;
            if (glm::dot(facing_, Vec3(to.x, 0.f, to.z)) < 0.f) facing_ = -facing_;
        }
        c.Note("leg", legs_);
        if (v.onGround) {
            // Off the ground first, straight up.
            if (!climb_) climb_ = std::make_unique<ClimbTo>(6.f);
            c.Fly(*climb_);
            return;
        }
        const Vec3 to = centre - v.position;
        const float along = glm::dot(Vec3(to.x, 0.f, to.z), facing_);
        // Line up on the ring's axis a little before it, at its height; then straight through.
        // Gone past it while it still shows: come round and line up again.
        const Vec3 entry = centre - facing_ * kLineUp;
        if (!lined_ && PilotHorizontalDistance(v.position, entry) < 8.f && std::abs(v.position.y - centre.y) < 3.f)
            lined_ = true;
        if (lined_ && along < -15.f) lined_ = false;
        if (!lined_ && along < kLineUp * 0.5f && along > -15.f &&
            glm::length(Vec2(to.x, to.z) - Vec2(facing_.x, facing_.z) * along) < 4.f && std::abs(to.y) < 3.f)
            lined_ = true;  // already on the axis, at the height
        const Vec3 aim = lined_ ? centre + facing_ * 40.f : entry;
        const float climbLeft = std::abs(v.position.y - centre.y);
        const float speed = kCruise * std::clamp(1.f - (climbLeft - 3.f) / 12.f, 0.3f, 1.f);
        Vec3 dir = aim - v.position;
        dir.y = 0.f;
        const float dist = glm::length(dir);
        const Vec3 want = dist > 1e-3f ? dir / dist * std::min(speed, std::max(6.f, dist)) : Vec3(0.f);
        PilotSticks& s = c.sticks();
        PilotLaw::Velocity(v, want, s);
        s.turn() = PilotLaw::Heading(v, PilotHeadingTo(v.position, aim));
        s.altitude() = PilotLaw::Altitude(v, centre.y, 8.f, 6.f);
    }

    static constexpr float kCruise = 30.f;
    static constexpr float kLineUp = 22.f;
    bool lined_ = false;
    float started_ = -1.f;
    bool tapped_ = false;
    int legs_ = 0;
    GameObject* current_ = nullptr;
    Vec3 facing_{0, 0, 1};
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

WF_PILOT_ROUTINE(5, RingCoursePilot)
