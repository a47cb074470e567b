#include "game/controls/PilotManoeuvres.h"

#include <algorithm>
#include <cmath>

using namespace wf;

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTopSpeed = 39.f;     // the helicopter's top forward speed, full stick
constexpr float kTurnRate = 45.8f;    // degrees per second of yaw at full turn stick
constexpr float kBrake = 4.f;         // m/s^2 the pilot plans to brake with
constexpr float kStillSpeed = 1.2f;   // m/s: "nearly still" for hovering and landing

float Clamp1(float x) { return std::clamp(x, -1.f, 1.f); }
Vec3 Flat(Vec3 v) { return Vec3(v.x, 0.f, v.z); }
float FlatLength(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
Vec3 ClampLength(Vec3 v, float max) {
    const float l = FlatLength(v);
    return l > max && l > 0.f ? Flat(v) * (max / l) : Flat(v);
}

// On the ground: hold the altitude stick up until the engine has spooled and the skids are
// off. Returns true once airborne.
bool LiftOff(const PilotView& v, PilotSticks& out) {
    if (!v.onGround) return true;
    out.altitude() = 1.f;
    return false;
}
}  // namespace

// ---------------------------------------------------------------- shared geometry

void PilotSticks::Limit() {
    for (Vec2* s : {&left, &right}) {
        const float l = std::sqrt(s->x * s->x + s->y * s->y);
        if (l > 1.f) *s = *s * (1.f / l);
    }
}

Vec3 PilotView::Forward() const {
    const float r = yaw * kPi / 180.f;
    return Vec3(std::sin(r), 0.f, std::cos(r));
}
Vec3 PilotView::Right() const {
    const float r = yaw * kPi / 180.f;
    return Vec3(std::cos(r), 0.f, -std::sin(r));
}
float PilotView::HorizontalSpeed() const { return FlatLength(velocity); }

float PilotAngleDelta(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}
float PilotHeadingTo(Vec3 from, Vec3 to) {
    float h = std::atan2(to.x - from.x, to.z - from.z) * 180.f / kPi;
    return h < 0.f ? h + 360.f : h;
}
float PilotHorizontalDistance(Vec3 a, Vec3 b) { return FlatLength(b - a); }

// ---------------------------------------------------------------- stick laws

namespace PilotLaw {

float VerticalSpeed(const PilotView& v, float wanted) {
    // The collective accelerates about 23 m/s^2 per unit of (smoothed) stick; drag bleeds
    // vertical speed, so a held climb needs a little stick of its own.
    return Clamp1(0.06f * wanted + 0.2f * (wanted - v.velocity.y));
}

float Altitude(const PilotView& v, float targetY, float maxClimb, float maxSink) {
    const float wanted = std::clamp(0.7f * (targetY - v.position.y), -maxSink, maxClimb);
    return VerticalSpeed(v, wanted);
}

float Heading(const PilotView& v, float wantedYaw) { return TurnBy(v, PilotAngleDelta(v.yaw, wantedYaw)); }

float TurnBy(const PilotView& v, float err) {
    // The turn stick sets a yaw-rate ceiling; aim the rate at the error and ease in.
    const float rate = std::clamp(1.8f * err, -kTurnRate, kTurnRate);
    return Clamp1(rate / kTurnRate + 0.01f * (rate - v.yawRate));
}

void Velocity(const PilotView& v, Vec3 wanted, PilotSticks& out) {
    const Vec3 f = v.Forward(), r = v.Right();
    const float wf = Vector3::Dot(Flat(wanted), f), ws = Vector3::Dot(Flat(wanted), r);
    const float vf = Vector3::Dot(Flat(v.velocity), f), vs = Vector3::Dot(Flat(v.velocity), r);
    // Forward stick sets the speed ceiling (top speed x stick) and the push; strafe is a
    // plain push up to 12 m/s.
    out.forward() = Clamp1(wf / kTopSpeed + 0.06f * (wf - vf));
    out.strafe() = Clamp1(ws / 25.f + 0.15f * (ws - vs));
}

Vec3 ToPoint(const PilotView& v, Vec3 point, float maxSpeed) {
    const Vec3 d = Flat(point - v.position);
    const float dist = FlatLength(d);
    if (dist < 0.05f) return Vec3(0.f);
    // Fast enough to get there, slow enough to stop on it.
    const float speed = std::min({maxSpeed, std::sqrt(2.f * kBrake * dist), 0.9f * dist + 0.3f});
    return d * (speed / dist);
}

Terrain Ahead(const PilotView& v, PilotWorld& w, Vec3 to, float clearance, float climbRate) {
    Terrain t;
    float ground = w.GroundHeight(v.position.x, v.position.z);
    const Vec3 d = Flat(to - v.position);
    const float dist = FlatLength(d);
    // Look ahead as far as a few seconds of flight, and at the point itself when near.
    const float ahead = std::min(dist, std::max(80.f, 6.f * v.HorizontalSpeed()));
    if (dist > 0.5f) {
        const Vec3 u = d * (1.f / dist);
        for (float s = 10.f; s <= ahead + 0.1f; s += 10.f) {
            const Vec3 p = v.position + u * std::min(s, dist);
            const float g = w.GroundHeight(p.x, p.z);
            ground = std::max(ground, g);
            // To be over that ground in time, the climb sets how fast we may go there.
            const float climb = g + clearance - v.position.y;
            if (climb > 0.f) t.maxSpeed = std::min(t.maxSpeed, std::max(2.f, (s - 5.f) * climbRate / climb));
        }
    }
    t.safeY = ground + clearance;
    return t;
}

float SafeHeight(const PilotView& v, PilotWorld& w, Vec3 to, float clearance) {
    return Ahead(v, w, to, clearance).safeY;
}

}  // namespace PilotLaw

// ---------------------------------------------------------------- ClimbTo

PilotStatus ClimbTo::Step(const PilotView& v, PilotWorld& w, PilotSticks& out) {
    if (!hold_) hold_ = v.position;
    if (!targetY_) targetY_ = aboveGround_ ? w.GroundHeight(v.position.x, v.position.z) + height_ : height_;
    if (!LiftOff(v, out)) return PilotStatus::Running;
    PilotLaw::Velocity(v, PilotLaw::ToPoint(v, *hold_, 6.f), out);
    out.altitude() = PilotLaw::Altitude(v, *targetY_);
    return std::fabs(v.position.y - *targetY_) < 1.5f && std::fabs(v.velocity.y) < 1.5f ? PilotStatus::Done
                                                                                       : PilotStatus::Running;
}

float ClimbTo::Remaining(const PilotView& v) const {
    return targetY_ ? std::fabs(*targetY_ - v.position.y) : 0.f;
}

// ---------------------------------------------------------------- FlyTo

PilotStatus FlyTo::Step(const PilotView& v, PilotWorld& w, PilotSticks& out) {
    const float dist = PilotHorizontalDistance(v.position, point_);
    // Clearance matters on the way; at the point itself its own height is what was asked.
    const float clear = clearance_ * std::clamp((dist - 10.f) / 50.f, 0.15f, 1.f);
    const PilotLaw::Terrain ahead = PilotLaw::Ahead(v, w, point_, clear);
    const float targetY = std::max(point_.y, ahead.safeY);
    if (!LiftOff(v, out)) return PilotStatus::Running;

    const float speed = std::min(speed_, ahead.maxSpeed);
    const Vec3 wanted = stop_ ? PilotLaw::ToPoint(v, point_, speed)
                              : (dist > 0.05f ? Flat(point_ - v.position) * (speed / dist) : Vec3(0.f));
    PilotLaw::Velocity(v, wanted, out);
    out.turn() = PilotLaw::Heading(v, dist > 8.f ? PilotHeadingTo(v.position, point_) : v.yaw);
    out.altitude() = PilotLaw::Altitude(v, targetY);

    if (stop_)
        return dist < radius_ && v.HorizontalSpeed() < 2.f && std::fabs(v.position.y - targetY) < std::max(radius_, 2.f)
                   ? PilotStatus::Done
                   : PilotStatus::Running;
    return Vector3::Distance(v.position, Vec3(point_.x, targetY, point_.z)) < radius_ ? PilotStatus::Done
                                                                                      : PilotStatus::Running;
}

float FlyTo::Remaining(const PilotView& v) const { return Vector3::Distance(v.position, point_); }

// ---------------------------------------------------------------- HoverOver

PilotStatus HoverOver::Step(const PilotView& v, PilotWorld& w, PilotSticks& out) {
    if (!LiftOff(v, out)) return PilotStatus::Running;
    PilotLaw::Velocity(v, PilotLaw::ToPoint(v, point_, 10.f), out);
    out.turn() = PilotLaw::Heading(v, v.yaw);
    out.altitude() = PilotLaw::Altitude(v, point_.y);
    const bool inside = PilotHorizontalDistance(v.position, point_) < tolerance_ &&
                        std::fabs(v.position.y - point_.y) < tolerance_ && v.HorizontalSpeed() < kStillSpeed &&
                        std::fabs(v.velocity.y) < kStillSpeed;
    still_ = inside ? still_ + v.dt : 0.f;
    return still_ >= hold_ ? PilotStatus::Done : PilotStatus::Running;
}

float HoverOver::Remaining(const PilotView& v) const { return Vector3::Distance(v.position, point_); }

// ---------------------------------------------------------------- LandOn

PilotStatus LandOn::Step(const PilotView& v, PilotWorld& w, PilotSticks& out) {
    if (!surfaceKnown_) {
        surface_ = std::max(point_.y, w.GroundHeight(point_.x, point_.z));
        surfaceKnown_ = true;
    }
    if (phase_ == Phase::Landed) return PilotStatus::Done;
    if (v.onGround) {
        // Skids down (or never left): done when near the pad, else lift off and go there.
        if (phase_ == Phase::Descend || PilotHorizontalDistance(v.position, point_) < 2.f * tolerance_ + 1.f) {
            phase_ = Phase::Landed;
            touchdown_ = lastSink_;
            return PilotStatus::Done;
        }
        LiftOff(v, out);
        return PilotStatus::Running;
    }
    lastSink_ = std::max(0.f, -v.velocity.y);

    const float dist = PilotHorizontalDistance(v.position, point_);
    const float hover = surface_ + 6.f;
    switch (phase_) {
        case Phase::Approach: {
            const float clear = 15.f * std::clamp((dist - 10.f) / 60.f, 0.f, 1.f);
            const PilotLaw::Terrain ahead = PilotLaw::Ahead(v, w, point_, clear);
            const float y = std::max(hover, ahead.safeY);
            PilotLaw::Velocity(v, PilotLaw::ToPoint(v, point_, std::min(cruise_, ahead.maxSpeed)), out);
            out.turn() = PilotLaw::Heading(v, dist > 10.f ? PilotHeadingTo(v.position, point_) : v.yaw);
            out.altitude() = PilotLaw::Altitude(v, y);
            if (dist < 4.f * tolerance_ + 2.f && v.HorizontalSpeed() < 3.f) phase_ = Phase::Settle;
            break;
        }
        case Phase::Settle: {
            PilotLaw::Velocity(v, PilotLaw::ToPoint(v, point_, 4.f), out);
            out.turn() = PilotLaw::Heading(v, v.yaw);
            out.altitude() = PilotLaw::Altitude(v, hover, 4.f, 3.f);
            const bool still = dist < tolerance_ && v.HorizontalSpeed() < 0.8f && std::fabs(v.velocity.y) < 1.f &&
                               std::fabs(v.position.y - hover) < 2.f;
            settled_ = still ? settled_ + v.dt : 0.f;
            if (settled_ > 0.4f) phase_ = Phase::Descend;
            if (dist > 8.f * tolerance_ + 10.f) phase_ = Phase::Approach;
            break;
        }
        case Phase::Descend: {
            PilotLaw::Velocity(v, PilotLaw::ToPoint(v, point_, 2.f), out);
            out.turn() = PilotLaw::Heading(v, v.yaw);
            // Sink steadily, then gently over the last metres.
            const float above = v.position.y - surface_;
            const float sink = std::clamp(0.45f * (above - 1.f), 0.8f, 3.f);
            out.altitude() = std::min(0.f, PilotLaw::VerticalSpeed(v, -sink));
            // Drifted off the pad: climb back to the hover and settle again.
            if (dist > 2.f * tolerance_ + 0.5f) {
                phase_ = Phase::Settle;
                settled_ = 0.f;
            }
            break;
        }
        case Phase::Landed: break;
    }
    return PilotStatus::Running;
}

float LandOn::Remaining(const PilotView& v) const {
    const Vec3 pad(point_.x, surfaceKnown_ ? surface_ : point_.y, point_.z);
    return Vector3::Distance(v.position, pad);
}

// ---------------------------------------------------------------- Follow

PilotStatus Follow::Step(const PilotView& v, PilotWorld& w, PilotSticks& out) {
    if (!LiftOff(v, out)) return PilotStatus::Running;
    const std::optional<PilotTarget> t = target_ ? target_() : std::nullopt;
    if (!t) {
        if (!hold_) hold_ = v.position;
        PilotLaw::Velocity(v, PilotLaw::ToPoint(v, *hold_, 10.f), out);
        out.turn() = PilotLaw::Heading(v, v.yaw);
        out.altitude() = PilotLaw::Altitude(v, hold_->y);
        return PilotStatus::Running;
    }
    hold_.reset();
    const Vec3 goal = t->position + offset_;
    distance_ = Vector3::Distance(v.position, goal);
    // Match the target's motion, and close the gap on top of it.
    const Vec3 wanted = ClampLength(Flat(t->velocity) + PilotLaw::ToPoint(v, goal, maxSpeed_), maxSpeed_);
    PilotLaw::Velocity(v, wanted, out);
    const float targetSpeed = FlatLength(t->velocity);
    const float face = targetSpeed > 2.f ? PilotHeadingTo(Vec3(0.f), t->velocity)
                       : PilotHorizontalDistance(v.position, t->position) > 6.f ? PilotHeadingTo(v.position, t->position)
                                                                                : v.yaw;
    // With the target nearly behind, the shorter way round flips side with every wobble of
    // its heading and the turn stalls half way: finish a turn already under way instead.
    float err = PilotAngleDelta(v.yaw, face);
    if (std::abs(err) > 150.f && std::abs(v.yawRate) > 10.f && err * v.yawRate < 0.f) err += err > 0.f ? -360.f : 360.f;
    out.turn() = PilotLaw::TurnBy(v, err);
    const float floor = w.GroundHeight(v.position.x, v.position.z) + 4.f;
    out.altitude() = PilotLaw::Altitude(v, std::max(goal.y, floor), 10.f, 6.f) + 0.02f * t->velocity.y;
    return PilotStatus::Running;
}

// ---------------------------------------------------------------- HoldSling

PilotStatus HoldSling::Step(const PilotView& v, PilotWorld& w, PilotSticks& out) {
    if (!LiftOff(v, out)) return PilotStatus::Running;
    const std::optional<PilotTarget> load = load_ ? load_() : std::nullopt;
    out.altitude() = PilotLaw::Altitude(v, height_, 4.f, 3.f);
    out.turn() = PilotLaw::Heading(v, v.yaw);
    if (!load) {
        PilotLaw::Velocity(v, Vec3(0.f), out);
        return PilotStatus::Running;
    }
    distance_ = PilotHorizontalDistance(load->position, goal_);
    // Pushing the rotor toward the side the load hangs out to damps the swing (the line's pull
    // then works against the swing); a weaker pull takes the rotor, and so the load, to the goal.
    const Vec3 swing = Flat(load->position - v.position);
    const Vec3 wanted = ClampLength((goal_ - v.position) * 0.4f + swing * 1.5f, maxSpeed_);
    PilotLaw::Velocity(v, wanted, out);
    const bool steady = distance_ < tolerance_ && FlatLength(load->velocity) < 0.8f && FlatLength(swing) < 1.5f;
    still_ = steady ? still_ + v.dt : 0.f;
    return still_ >= 1.f ? PilotStatus::Done : PilotStatus::Running;
}
