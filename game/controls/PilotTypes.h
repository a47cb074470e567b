#pragma once
// What the built-in pilot sees and what it may do. It sees what a player sees on screen or can
// infer from it (the helicopter's pose and speeds, the ground, the mission step); it acts only
// with the two thumb sticks, the mission-tool button and taps on the screen, the same inputs a
// player's fingers, keys or pad produce.
#include <string>

#include "engine/core/Math.h"

// The two sticks as the on-screen pads give them: each limited to the unit disc.
// left: x strafe, y altitude; right: x turn, y forward.
struct PilotSticks {
    wf::Vec2 left{0.f};
    wf::Vec2 right{0.f};
    bool fire = false;

    float& strafe() { return left.x; }
    float& altitude() { return left.y; }
    float& turn() { return right.x; }
    float& forward() { return right.y; }
    // Limits each stick to the unit disc, as a thumb on a pad is.
    void Limit();
};

// One frame's reading of the helicopter and the game, taken before the pilot decides.
struct PilotView {
    bool hasHeli = false;
    wf::Vec3 position{0.f};
    wf::Vec3 velocity{0.f};
    float yaw = 0.f;           // degrees, 0 faces +Z, positive turns right seen from above
    float yawRate = 0.f;       // degrees per second, same sign as yaw
    bool onGround = true;
    bool crashing = false;
    int engineStatus = 0;
    float groundDistance = 0.f;  // height above what is under the helicopter
    float time = 0.f;            // unscaled game seconds
    float dt = 0.f;              // duration of the frame just run
    int step = 0;                // Config::Step
    int missionStep = 0;         // Config::MissionStep
    int missionType = -1;        // catalogue type of the mission being played, -1 when none
    int missionId = 0;           // catalogue id of that mission, 0 when none

    // Horizontal unit vectors of the helicopter's heading.
    wf::Vec3 Forward() const;
    wf::Vec3 Right() const;
    float HorizontalSpeed() const;
};

// Reading the world. The live implementation looks at the running scene; nothing here can
// change it.
class PilotWorld {
public:
    virtual ~PilotWorld() = default;
    virtual PilotView View() = 0;
    // Height of the visible surface (ground, buildings, water) under a point of the map.
    virtual float GroundHeight(float x, float z) = 0;
};

// Writing inputs: the only way the pilot affects the game.
class PilotInput {
public:
    virtual ~PilotInput() = default;
    virtual void SetSticks(const PilotSticks& sticks) = 0;
    // A short touch at a screen point (pixels, origin top-left), as a finger tapping a button.
    virtual void Tap(wf::Vec2 topLeftPixels) = 0;
    // Lets go of everything (sticks centred, button up, finger lifted).
    virtual void Release() = 0;
};

// Shortest signed difference b - a between two angles in degrees, in (-180, 180].
float PilotAngleDelta(float a, float b);
// Heading in degrees (0 = +Z, 90 = +X) from one point to another, seen from above.
float PilotHeadingTo(wf::Vec3 from, wf::Vec3 to);
float PilotHorizontalDistance(wf::Vec3 a, wf::Vec3 b);
