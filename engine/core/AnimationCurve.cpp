/*
 * Builds, samples and serialises curves made of cubic Hermite segments. Keys stay in time order
 * because the constructor and AddKey both sort, and Evaluate's binary search depends on that
 * order. FromJson checks the input, then goes through the same constructor, while ToJson writes
 * all four numbers of each key so a reload keeps the tangents.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace wf {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Both keys share the chord's slope, so the segment is straight; Linear(0, 0, 2, 4) gives 2.
    // Equal times give 0 instead of a division by zero.
    float s = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return AnimationCurve({{t0, v0, s, s}, {t1, v1, s, s}});
}
AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::Sort() {
    // Stable, so keys with equal times keep the order in which they were added.
    std::stable_sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}
void AnimationCurve::AddKey(Keyframe k) {
    keys_.push_back(k);
    Sort();
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.f;
    if (keys_.size() == 1 || t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The clamps above leave t strictly between the first and last times, so the first key later
    // than t exists and has a predecessor.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0.f) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are value per time unit, hence the factor dt. With flat keys (0, 0) and (2, 10), t
    // = 0.5 gives s = 0.25, h01 = 0.15625 and a result of 1.5625.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void AnimationCurve::SmoothTangents() {
    size_t n = keys_.size();
    for (size_t i = 0; i < n; ++i) {
        float s = 0.f;
        if (n >= 2) {
            // An end key stands in for its missing neighbour, which makes its slope one-sided.
            // Keys (0, 0), (1, 2), (3, 3) get slopes 2, 1 and 0.5.
            const Keyframe& p = keys_[i == 0 ? 0 : i - 1];
            const Keyframe& q = keys_[i + 1 >= n ? n - 1 : i + 1];
            if (q.time != p.time) s = (q.value - p.value) / (q.time - p.time);
        }
        keys_[i].inTangent = keys_[i].outTangent = s;
    }
}

bool AnimationCurve::FromJson(const nlohmann::json& j, AnimationCurve& out, std::string* error) {
    auto fail = [&](const char* m) {
        if (error) *error = m;
        return false;
    };
    if (j.is_number()) {
        float v = j.get<float>();
        out = Constant(0, 1, v);
        return true;
    }
    const nlohmann::json* keys = &j;
    if (j.is_object()) {
        if (!j.contains("keys")) return fail("curve object needs \"keys\"");
        keys = &j["keys"];
    }
    if (!keys->is_array()) return fail("curve must be an array of keys");
    std::vector<Keyframe> ks;
    bool anyTangent = false;
    for (auto& k : *keys) {
        if (!k.is_array() || k.size() < 2 || k.size() > 4) return fail("a key is [time, value(, in, out)]");
        for (auto& n : k)
            if (!n.is_number()) return fail("curve keys must be numbers");
        Keyframe kf{k[0].get<float>(), k[1].get<float>(), 0, 0};
        if (k.size() >= 3) {
            kf.inTangent = k[2].get<float>();
            kf.outTangent = k.size() == 4 ? k[3].get<float>() : kf.inTangent;
            anyTangent = true;
        }
        ks.push_back(kf);
    }
    out = AnimationCurve(std::move(ks));
    // A single explicit tangent turns smoothing off for the whole curve; keys given without one
    // then stay flat.
    if (!anyTangent) out.SmoothTangents();
    return true;
}

nlohmann::json AnimationCurve::ToJson() const {
    nlohmann::json a = nlohmann::json::array();
    for (auto& k : keys_) a.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return {{"keys", a}};
}

}  // namespace wf
