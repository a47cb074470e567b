/*
 * Gives the glm vector, quaternion and matrix types short names, and adds colour and rectangle
 * values plus scalar, vector and rotation helpers. Short helpers are inline, while the longer ones
 * are defined in Math.cpp. No helper keeps state between calls, so the velocity of SmoothDamp
 * belongs to the caller. Interpolation clamps t to [0, 1] except in the Unclamped variants.
 */
#pragma once
// Math types and helpers used everywhere in the engine and the game.
//
// World convention: Y up, +Z forward, +X right. Yaw (rotation about Y) is positive
// turning right seen from above; positive pitch (about X) puts the nose down.
// Euler angles are degrees applied in the order Z, then X, then Y (q = Ry * Rx * Rz).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <algorithm>
#include <cmath>

namespace wf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Defaults to opaque white. Components are not clamped, so sums may exceed 1, and scaling by a
// number scales alpha too: White() * 0.5f is half transparent.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Vec4 vec() const { return {r, g, b, a}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static Color Lerp(const Color& a, const Color& b, float t);
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The left and top limits x and y are inside, xMax and yMax are not, so a point on the border
    // of two adjoining rectangles belongs to just one of them. A zero or negative size contains
    // nothing.
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

enum class Space { World, Self };

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
// The smallest normal positive float, much too small to serve as a comparison tolerance; use
// Approximately for that.
inline constexpr float Epsilon = 1.17549435e-38f;
inline constexpr float Infinity = INFINITY;

// NaN fails both comparisons and comes back unchanged. lo must not exceed hi.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works for a descending range: InverseLerp(10, 0, 7.5) is 0.25. An empty range gives 0
// instead of dividing by zero.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
inline float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }  // Sign(0) is +1
inline float Abs(float v) { return std::fabs(v); }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
// The tolerance is relative with a fixed floor: 8e-6 up to magnitude 8, then growing, for example
// to 0.001 near 1000.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.f);
}
// A step that would reach or pass the target returns the target exactly. A negative maxDelta moves
// away from it.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + Sign(target - cur) * maxDelta;
}
// floor, unlike fmod, wraps negative input upwards: Repeat(-30, 360) is 330. length must be above
// 0; the clamp absorbs rounding at the ends.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
// Rises to length and falls back over a period of twice the length: with length 3, t 4 gives 2.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    return length - std::fabs(t - length);
}
// Shortest signed difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    float d = Repeat(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowardsAngle(float cur, float target, float maxDelta) {
    float d = DeltaAngle(cur, target);
    // Strict bounds matter: a difference equal to maxDelta goes on to MoveTowards and returns cur
    // + d unwrapped, so 350 towards 10 by 20 gives 370, not 10.
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(cur, cur + d, maxDelta);
}
// Blends from `from` to `to` with flat ends: t 0.25 is eased to 0.15625.
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
}
// Keep one velocity per smoothed value, start it at 0 and pass the same variable each step; a
// fresh one each time loses the momentum.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
// 2D Perlin noise in [0, 1] (stb_perlin underneath).
float PerlinNoise(float x, float y);
}  // namespace Mathf

namespace Vector3 {
inline constexpr Vec3 zero{0, 0, 0}, one{1, 1, 1};
inline constexpr Vec3 forward{0, 0, 1}, back{0, 0, -1};
inline constexpr Vec3 up{0, 1, 0}, down{0, -1, 0};
inline constexpr Vec3 right{1, 0, 0}, left{-1, 0, 0};
inline float Magnitude(Vec3 v) { return glm::length(v); }
inline float SqrMagnitude(Vec3 v) { return glm::dot(v, v); }
// Vectors of length 1e-5 or less give zero, so callers must not count on a unit result.
inline Vec3 Normalized(Vec3 v) {
    float m = glm::length(v);
    return m > 1e-5f ? v / m : Vec3(0.f);
}
inline float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
inline float Dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
inline Vec3 Cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// Unsigned angle in degrees.
float Angle(Vec3 from, Vec3 to);
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta);
// onNormal need not be unit length; a near-zero one gives zero, so ProjectOnPlane then returns v
// unchanged.
Vec3 Project(Vec3 v, Vec3 onNormal);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 ClampMagnitude(Vec3 v, float maxLength);
Vec3 Slerp(Vec3 a, Vec3 b, float t);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = INFINITY);
}  // namespace Vector3

namespace Quaternion {
// The glm constructor takes w first.
inline Quat identity() { return Quat(1, 0, 0, 0); }
// Euler angles in degrees, applied Z, X, Y.
Quat Euler(Vec3 deg);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
// Inverse of Euler(): each angle in [0, 360).
Vec3 ToEuler(const Quat& q);
// The axis is normalized inside; one of near-zero length gives the identity.
Quat AngleAxis(float deg, Vec3 axis);
// Rotation whose forward (+Z) looks along `forward` with `up` as near as possible to up.
Quat LookRotation(Vec3 forward, Vec3 up = Vector3::up);
Quat FromToRotation(Vec3 from, Vec3 to);
float Angle(const Quat& a, const Quat& b);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat Lerp(const Quat& a, const Quat& b, float t);
// Returns `to` itself once Angle reports 0.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
inline Quat Inverse(const Quat& q) { return glm::inverse(q); }
}  // namespace Quaternion

}  // namespace wf
