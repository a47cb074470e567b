#pragma once
// The pilot's manoeuvres: small closed-loop flying skills that turn a goal (a height, a point,
// a pad, a moving target) into stick values, frame by frame, from what the pilot sees. Each
// works from any state (on the ground, hovering, cruising) and keeps correcting, so gusts,
// turbulence and storm pushes are flown out rather than planned for. Routines string them
// together; they never touch the helicopter except through the sticks they return.
#include <functional>
#include <optional>

#include "game/controls/PilotTypes.h"

enum class PilotStatus { Running, Done };

class Manoeuvre {
public:
    virtual ~Manoeuvre() = default;
    virtual const char* Name() const = 0;
    // One frame: fills `out` (which arrives centred) and says whether the goal is reached.
    virtual PilotStatus Step(const PilotView& v, PilotWorld& w, PilotSticks& out) = 0;
    // Distance left to the goal in metres, for the trace (0 when it has none).
    virtual float Remaining(const PilotView& v) const { return 0.f; }
};

// The stick laws the manoeuvres share, one axis at a time. Exposed for routines that need
// one axis of their own (a ring course flying a line, a winch hover keeping its height).
namespace PilotLaw {
// Altitude stick to reach `targetY` with at most `maxClimb`/`maxSink` m/s vertical speed.
float Altitude(const PilotView& v, float targetY, float maxClimb = 8.f, float maxSink = 6.f);
// Altitude stick that holds a vertical speed (m/s, negative down).
float VerticalSpeed(const PilotView& v, float wantedSpeed);
// Turn stick toward a heading in degrees.
float Heading(const PilotView& v, float wantedYaw);
// Turn stick for a heading error in degrees (positive: turn right), beyond +-180 allowed.
float TurnBy(const PilotView& v, float error);
// Forward and strafe sticks for a wanted horizontal velocity in world axes (y unused).
void Velocity(const PilotView& v, wf::Vec3 wantedVelocity, PilotSticks& out);
// Wanted horizontal velocity that brings the helicopter to rest over `point`.
wf::Vec3 ToPoint(const PilotView& v, wf::Vec3 point, float maxSpeed);
// The ground between here and `to`, as seen ahead: the height to fly at so it stays
// `clearance` metres below, and the speed at which a climb of `climbRate` m/s clears it in time.
struct Terrain {
    float safeY = 0.f;
    float maxSpeed = 1e9f;
};
Terrain Ahead(const PilotView& v, PilotWorld& w, wf::Vec3 to, float clearance, float climbRate = 6.f);
// Just the height of Ahead.
float SafeHeight(const PilotView& v, PilotWorld& w, wf::Vec3 to, float clearance);
}  // namespace PilotLaw

// Start the engine if needed, lift off and climb (or sink) to `height` metres above the
// ground under the start point (absolute when `aboveGround` is false), holding position.
class ClimbTo : public Manoeuvre {
public:
    explicit ClimbTo(float height, bool aboveGround = true) : height_(height), aboveGround_(aboveGround) {}
    const char* Name() const override { return "ClimbTo"; }
    PilotStatus Step(const PilotView& v, PilotWorld& w, PilotSticks& out) override;
    float Remaining(const PilotView& v) const override;

private:
    float height_;
    bool aboveGround_;
    std::optional<float> targetY_;
    std::optional<wf::Vec3> hold_;
};

// Fly to a point at a cruise speed, facing where it goes, keeping `clearance` metres over the
// ground on the way and arriving at the point's height. With `stop` it comes to rest within
// `radius`; without, it is done as soon as it passes within `radius` (a waypoint, a ring).
class FlyTo : public Manoeuvre {
public:
    FlyTo(wf::Vec3 point, float speed, float radius = 4.f, bool stop = true, float clearance = 15.f)
        : point_(point), speed_(speed), radius_(radius), stop_(stop), clearance_(clearance) {}
    const char* Name() const override { return "FlyTo"; }
    PilotStatus Step(const PilotView& v, PilotWorld& w, PilotSticks& out) override;
    float Remaining(const PilotView& v) const override;
    void SetPoint(wf::Vec3 p) { point_ = p; }

private:
    wf::Vec3 point_;
    float speed_, radius_;
    bool stop_;
    float clearance_;
};

// Hover over a point at its height: done once the helicopter stayed within `tolerance`
// metres and nearly still for `holdSeconds`. It keeps holding when asked again after that.
class HoverOver : public Manoeuvre {
public:
    HoverOver(wf::Vec3 point, float tolerance = 2.f, float holdSeconds = 1.f)
        : point_(point), tolerance_(tolerance), hold_(holdSeconds) {}
    const char* Name() const override { return "HoverOver"; }
    PilotStatus Step(const PilotView& v, PilotWorld& w, PilotSticks& out) override;
    float Remaining(const PilotView& v) const override;
    void SetPoint(wf::Vec3 p) { point_ = p; }

private:
    wf::Vec3 point_;
    float tolerance_, hold_;
    float still_ = 0.f;
};

// Land on a pad: fly over it, settle into a hover a few metres up, then sink slowly, holding
// the pad's centre, so the skids touch down softly. `point` is on the pad's surface (its y is
// read from the ground when it is below the surface). Done when the helicopter is on the ground.
class LandOn : public Manoeuvre {
public:
    explicit LandOn(wf::Vec3 point, float cruiseSpeed = 20.f, float tolerance = 1.5f)
        : point_(point), cruise_(cruiseSpeed), tolerance_(tolerance) {}
    const char* Name() const override { return "LandOn"; }
    PilotStatus Step(const PilotView& v, PilotWorld& w, PilotSticks& out) override;
    float Remaining(const PilotView& v) const override;
    // Vertical speed (m/s, positive) at the last frame before the skids touched.
    float touchdownSpeed() const { return touchdown_; }
    enum class Phase { Approach, Settle, Descend, Landed };
    Phase phase() const { return phase_; }

private:
    wf::Vec3 point_;
    float cruise_, tolerance_;
    Phase phase_ = Phase::Approach;
    float surface_ = 0.f;
    bool surfaceKnown_ = false;
    float lastSink_ = 0.f, touchdown_ = 0.f;
    float settled_ = 0.f;
};

// Where a moving thing is and how it moves, as the pilot sees it; empty when out of sight.
struct PilotTarget {
    wf::Vec3 position{0.f};
    wf::Vec3 velocity{0.f};
};
using PilotTargetSource = std::function<std::optional<PilotTarget>()>;

// Keep station at `offset` from a moving target (world axes; y is height above the target),
// matching its speed; faces the way the target goes. Never done by itself: the routine ends
// it. Without a target in sight it hovers where it is.
class Follow : public Manoeuvre {
public:
    Follow(PilotTargetSource target, wf::Vec3 offset, float maxSpeed = 39.f)
        : target_(std::move(target)), offset_(offset), maxSpeed_(maxSpeed) {}
    const char* Name() const override { return "Follow"; }
    PilotStatus Step(const PilotView& v, PilotWorld& w, PilotSticks& out) override;
    float Remaining(const PilotView& v) const override { return distance_; }

private:
    PilotTargetSource target_;
    wf::Vec3 offset_;
    float maxSpeed_;
    float distance_ = 0.f;
    std::optional<wf::Vec3> hold_;
};

// Carry a hanging load steadily to a point: the helicopter moves toward the goal while
// leaning toward the load's swing, which damps it (the suspension point follows the load).
// Done when the load hangs still within `tolerance` of the point seen from above.
class HoldSling : public Manoeuvre {
public:
    HoldSling(PilotTargetSource load, wf::Vec3 goal, float height, float tolerance = 2.f, float maxSpeed = 8.f)
        : load_(std::move(load)), goal_(goal), height_(height), tolerance_(tolerance), maxSpeed_(maxSpeed) {}
    const char* Name() const override { return "HoldSling"; }
    PilotStatus Step(const PilotView& v, PilotWorld& w, PilotSticks& out) override;
    float Remaining(const PilotView& v) const override { return distance_; }

private:
    PilotTargetSource load_;
    wf::Vec3 goal_;
    float height_, tolerance_, maxSpeed_;
    float distance_ = 0.f;
    float still_ = 0.f;
};
