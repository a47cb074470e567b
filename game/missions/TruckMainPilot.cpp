// The built-in pilot's routine for landing on the moving truck or boat: climb off the marker,
// catch up with the vehicle, take station a little behind and above its deck facing backwards
// (a backwards landing is worth 3 stars), close in over the deck matching its speed, and sink
// onto it. After the touchdown it lets go of the sticks (the engine stops by itself).
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

Vec3 Flat(Vec3 v) { return Vec3(v.x, 0.f, v.z); }
float Clamp1(float x) { return std::clamp(x, -1.f, 1.f); }

class TruckLandingPilot : public PilotRoutine {
public:
    const char* Name() const override { return "TruckLanding"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (phase_ == Phase::Landed) {
            c.Note("leg", "landed");
            return;  // hands off: the mission ends by itself
        }
        GameObject* vehicle = PilotContext::Visible("LandingTruck");
        if (!vehicle) vehicle = PilotContext::Visible("LandingBoat");
        Transform* mount = vehicle ? vehicle->transform()->Find("PadMount") : nullptr;
        if (!mount) {
            c.Note("stuck", "no vehicle in sight");
            if (!hover_) hover_ = std::make_unique<HoverOver>(v.position);
            c.Fly(*hover_);
            return;
        }
        See(v, mount->position());
        if (!climbed_) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(10.f);
            if (c.Fly(*climb_) == PilotStatus::Running) return;
            climbed_ = true;
        }
        FlyOver(c, vehicle->transform());
    }

private:
    enum class Phase { Catch, Close, Descend, Landed };

    void FlyOver(PilotContext& c, Transform* vehicle) {
        const PilotView& v = c.view();
        PilotSticks& out = c.sticks();
        const Vec3 deck = seen_->position, deckVel = Flat(seen_->velocity);
        const Vec3 ahead = Flat(vehicle->forward());
        const float backYaw = std::fmod(vehicle->eulerAngles().y + 180.f, 360.f);
        const Vec3 relVel = Flat(v.velocity) - deckVel;
        const float over = FlatDist(v.position, deck);

        Vec3 goal = deck;
        float height = kStationHeight, closing = 25.f;
        switch (phase_) {
            case Phase::Catch: {
                goal = deck - ahead * kBehind;
                // Turned round (tail first), only a little faster than the vehicle is possible.
                if (FlatDist(v.position, goal) < 10.f) turned_ = true;
                closing = turned_ ? 3.f : 25.f;
                const bool facing = std::fabs(PilotAngleDelta(v.yaw, backYaw)) < 12.f;
                if (FlatDist(v.position, goal) < 2.5f && facing && glm::length(relVel) < 2.f) phase_ = Phase::Close;
                break;
            }
            case Phase::Close:
                closing = 3.5f;
                if (over < 1.0f && glm::length(relVel) < 1.f) phase_ = Phase::Descend;
                break;
            case Phase::Descend:
                closing = 2.f;
                height = 0.f;
                if (over > 2.5f) phase_ = Phase::Close;  // slipped off the deck: again from above
                if (v.onGround) phase_ = Phase::Landed;
                break;
            case Phase::Landed: return;
        }
        c.Note("leg", phase_ == Phase::Catch ? "catch" : phase_ == Phase::Close ? "close" : "descend");
        c.Note("distance_to_deck", over);

        // Horizontal: the deck's own motion plus the way to the goal.
        const Vec3 wanted = deckVel + PilotLaw::ToPoint(v, goal, closing);
        const float face = turned_ ? backYaw : PilotHeadingTo(Vec3(0.f), wanted);
        if (std::fabs(PilotAngleDelta(v.yaw, backYaw)) < 70.f) BackwardsVelocity(v, wanted, out);
        else PilotLaw::Velocity(v, wanted, out);
        out.turn() = PilotLaw::Heading(v, face);

        // Vertical: hold the station height over the deck (and clear of the ground ahead),
        // then sink gently onto it.
        if (phase_ == Phase::Descend) {
            const float above = v.position.y - deck.y;
            out.altitude() = PilotLaw::VerticalSpeed(v, seen_->velocity.y + (above > 2.5f ? -1.6f : -0.8f));
        } else {
            const float safe = PilotLaw::SafeHeight(v, c.world(), goal, 10.f);
            out.altitude() = PilotLaw::Altitude(v, std::max(deck.y + height, phase_ == Phase::Catch ? safe : -1e9f));
        }
    }

    // Flying tail first, the backward speed is capped in proportion to the stick: hold the
    // stick at the share of the speed wanted, plus a correction.
    static void BackwardsVelocity(const PilotView& v, Vec3 wanted, PilotSticks& out) {
        const Vec3 f = v.Forward(), r = v.Right();
        const float wf = glm::dot(Flat(wanted), f), ws = glm::dot(Flat(wanted), r);
        const float vf = glm::dot(Flat(v.velocity), f), vs = glm::dot(Flat(v.velocity), r);
        out.forward() = Clamp1(wf / 12.f + 0.12f * (wf - vf));
        out.strafe() = Clamp1(ws / 10.f + 0.2f * (ws - vs));
    }

    static float FlatDist(Vec3 a, Vec3 b) { return glm::length(Flat(b - a)); }

    // The deck's place and, from how it moved since the last frame, its velocity (smoothed).
    void See(const PilotView& v, Vec3 p) {
        if (seen_ && v.dt > 0.f) {
            const Vec3 vel = (p - seen_->position) / v.dt;
            seen_->velocity += (vel - seen_->velocity) * 0.15f;
            seen_->position = p;
        } else {
            seen_ = PilotTarget{p, Vec3(0.f)};
        }
    }

    static constexpr float kBehind = 12.f;        // station behind the deck, outside its zone
    static constexpr float kStationHeight = 7.f;  // above the deck while closing in
    Phase phase_ = Phase::Catch;
    bool climbed_ = false;
    bool turned_ = false;  // facing backwards since the station was near
    std::optional<PilotTarget> seen_;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<HoverOver> hover_;
};

}  // namespace

WF_PILOT_ROUTINE(36, TruckLandingPilot)
