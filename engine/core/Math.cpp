/*
 * Does the longer math: damping, noise, and vector and rotation helpers. Angles enter and leave in
 * degrees and become radians only around the trigonometric and glm calls. Vectors too short to
 * give a direction get a fallback, such as a zero angle or the identity rotation, instead of a
 * division by zero.
 */
#include "engine/core/Math.h"

#include <stb/stb_perlin.h>

namespace wf {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace Mathf {
// Spring-like approach to target, with `velocity` carried by the caller from call to call. e
// approximates exp(-x). From 0 to 10 with velocity 0, smoothTime 1 and deltaTime 0.5: omega 2, x
// 1, e about 0.368, so out is about 2.63 and velocity about 7.37.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // The working target lies at most maxChange from current, which is how maxSpeed takes effect;
    // the true one stays in `original`.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Reaching or passing the true target snaps to it, so the value does not swing past and back.
    if ((original - current > 0.f) == (out > original)) {
        out = original;
        velocity = deltaTime > 0 ? (out - original) / deltaTime : 0.f;
    }
    return out;
}

float PerlinNoise(float x, float y) {
    // stb_perlin returns roughly [-1, 1]; the game expects [0, 1].
    return Clamp01(stb_perlin_noise3(x, y, 0.f, 0, 0, 0) * 0.5f + 0.5f);
}
}  // namespace Mathf

namespace Vector3 {
float Angle(Vec3 from, Vec3 to) {
    float d = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (d < 1e-15f) return 0.f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float c = Mathf::Clamp(glm::dot(from, to) / d, -1.f, 1.f);
    return std::acos(c) * Mathf::Rad2Deg;
}
// The axis supplies only the sign: from forward to right about up the cross product points up,
// giving +90; swapped, it gives -90.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float a = Angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0 ? -a : a;
}
Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta) {
    Vec3 d = target - cur;
    float m = glm::length(d);
    if (m <= maxDelta || m == 0.f) return target;
    return cur + d / m * maxDelta;
}
// n may have any length, since the division by dot(n, n) cancels it: v (3, 4, 0) on n (2, 0, 0)
// gives (3, 0, 0).
Vec3 Project(Vec3 v, Vec3 n) {
    float s = glm::dot(n, n);
    if (s < 1e-15f) return Vec3(0.f);
    return n * glm::dot(v, n) / s;
}
Vec3 ProjectOnPlane(Vec3 v, Vec3 n) { return v - Project(v, n); }
Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    float m = glm::length(v);
    if (m > maxLength && m > 0.f) return v / m * maxLength;
    return v;
}
// Turns the direction and blends the length separately, so lengths 1 and 3 give 2 halfway.
Vec3 Slerp(Vec3 a, Vec3 b, float t) {
    t = Mathf::Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float ang = std::acos(Mathf::Clamp(glm::dot(na, nb), -1.f, 1.f));
    if (ang < 1e-5f) return Lerp(a, b, t);
    Vec3 axis = glm::cross(na, nb);
    // Opposite vectors have no cross product to turn about, so take an axis perpendicular to na,
    // avoiding the X axis when na lies nearly along it.
    if (glm::length(axis) < 1e-6f) {
        axis = glm::cross(na, std::fabs(na.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    }
    Quat q = glm::angleAxis(ang * t, glm::normalize(axis));
    return (q * na) * (la + (lb - la) * t);
}
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = Mathf::SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime, maxSpeed);
    return out;
}
}  // namespace Vector3

namespace Quaternion {
Quat Euler(Vec3 deg) {
    Vec3 r = deg * Mathf::Deg2Rad;
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    // The rightmost factor acts first, so this product is the Z, X, Y order.
    return qy * qx * qz;
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    if (a >= 360.f) a -= 360.f;
    return a;
}

Vec3 ToEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    Vec3 f = q * Vec3(0, 0, 1);
    Vec3 u = q * Vec3(0, 1, 0);
    Vec3 r = q * Vec3(1, 0, 0);
    float sx = Mathf::Clamp(-f.y, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Beyond this, at a pitch of roughly 89.2 degrees or more, the terms used for yaw and roll
    // shrink towards 0 and atan2 gets unreliable.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        z = 0.f;
        // Only yaw and roll combined can be recovered here: pitch 90, yaw 30, roll 10 comes back
        // as about pitch 90, yaw 20, roll 0.
        y = std::atan2(-r.z, r.x);
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quat AngleAxis(float deg, Vec3 axis) {
    float l = glm::length(axis);
    if (l < 1e-8f) return identity();
    return glm::angleAxis(deg * Mathf::Deg2Rad, axis / l);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float fl = glm::length(forward);
    if (fl < 1e-8f) return identity();
    Vec3 f = forward / fl;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: pick any right axis.
        r = glm::cross(std::fabs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, -1), f);
    }
    // up need not be perpendicular to f, so r must be normalized for the matrix to be a pure
    // rotation.
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = Vector3::Normalized(from), b = Vector3::Normalized(to);
    // Normalized returns length 1 or exactly 0, so 0.5 just tells the two apart.
    if (glm::length(a) < 0.5f || glm::length(b) < 0.5f) return identity();
    return glm::rotation(a, b);
}

// q and -q are the same rotation, hence the absolute value. Rotations within about 0.16 degrees
// give exactly 0, which RotateTowards tests before dividing.
float Angle(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(d) * Mathf::Rad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Mathf::Clamp01(t)); }
Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Mathf::Clamp01(t);
    // Flipping the sign of b keeps the rotation but takes the shorter way round.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                               a.z + (bb.z - a.z) * t));
}
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float ang = Angle(from, to);
    if (ang == 0.f) return to;
    // With 90 degrees to go and maxDegrees 30, t is 1/3; the cap at 1 prevents overshoot.
    return glm::slerp(from, to, std::min(1.f, maxDegrees / ang));
}
}  // namespace Quaternion

}  // namespace wf
