#pragma once
// Whole numbers read from JSON fields that may hold any number. A float out of an int's range
// cannot be converted (that is undefined), so values are clamped into the range asked for;
// fractions are cut. Anything that is not a number gives the default.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace wf {

inline int JsonInt(const nlohmann::json& v, int def, int lo = INT_MIN, int hi = INT_MAX) {
    if (v.is_number_unsigned()) return int(std::min<uint64_t>(v.get<uint64_t>(), uint64_t(std::max(hi, 0))));
    if (v.is_number_integer()) return int(std::clamp<int64_t>(v.get<int64_t>(), lo, hi));
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!(d > double(lo))) return lo;
        if (!(d < double(hi))) return hi;
        return int(d);
    }
    return def;
}

// The number under `key` of an object, as JsonInt; the default when there is none.
inline int JsonInt(const nlohmann::json& obj, const char* key, int def, int lo = INT_MIN, int hi = INT_MAX) {
    if (!obj.is_object()) return def;
    auto it = obj.find(key);
    return it == obj.end() ? def : JsonInt(*it, def, lo, hi);
}

}  // namespace wf
