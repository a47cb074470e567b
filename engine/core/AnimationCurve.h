#pragma once
// Keyframed curves (Hermite, like the authored curves of component engines).
#include <vector>
#include <nlohmann/json_fwd.hpp>

namespace wf {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Clamped at both ends.
    float Evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return int(keys_.size()); }
    void AddKey(Keyframe k);
    // Gives every key the tangent of a smooth curve through its neighbours.
    void SmoothTangents();

    // JSON: {"keys": [[t, v, in, out], ...]} or [[t, v], ...] (smooth tangents), or a number.
    static bool FromJson(const nlohmann::json& j, AnimationCurve& out, std::string* error);
    nlohmann::json ToJson() const;

private:
    void Sort();
    std::vector<Keyframe> keys_;
};

}  // namespace wf
