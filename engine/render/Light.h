#pragma once
// Lights. The first enabled directional light is the sun (it travels along its object's
// forward axis); spot and point lights light what is within their range (the nearest eight
// to the camera count).
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
public:
    // "directional" | "spot" | "point" (the scene key is "lightType": "type" names the component).
    std::string type = "directional";
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;  // full cone angle, degrees

    Light();
    ~Light() override;
    static void Reflect(TypeBuilder<Light>& t);

    LightType lightType() const;
    void SetType(LightType t);

    static const std::vector<Light*>& Registry();
};

}  // namespace wf
