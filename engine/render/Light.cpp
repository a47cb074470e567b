/*
 * Keeps the list of live lights through their constructors and destructors, and converts between
 * the type string and LightType.
 */
#include "engine/render/Light.h"

#include <algorithm>

namespace wf {

namespace {
std::vector<Light*>& Lights() {
    static std::vector<Light*> v;
    return v;
}
}  // namespace

Light::Light() { Lights().push_back(this); }
Light::~Light() { std::erase(Lights(), this); }
const std::vector<Light*>& Light::Registry() { return Lights(); }

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("lightType", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("spotAngle", &Light::spotAngle);
}

// Matches exactly and falls back to Point, so a misspelt or empty type gives a point light,
// although the field itself starts as directional.
LightType Light::lightType() const {
    if (type == "directional") return LightType::Directional;
    if (type == "spot") return LightType::Spot;
    return LightType::Point;
}

void Light::SetType(LightType t) {
    type = t == LightType::Directional ? "directional" : t == LightType::Spot ? "spot" : "point";
}

}  // namespace wf

WF_COMPONENT(wf::Light)
