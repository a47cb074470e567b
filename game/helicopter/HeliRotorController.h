#pragma once
// Spins one rotor of the player helicopter about its axis at RotarSpeed degrees per second.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class HelicopterController;

class HeliRotorController : public wf::Component {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    float CoefPale4 = 1.f;   // animation factor set by the flight model (slow on the ground)
    Axis RotateAxis = Axis::Y;

    float RotarSpeed() const { return _rotarSpeed; }
    void SetRotarSpeed(float v);  // clamped to 0..3000

    float rotateDegreeValue() const { return rotateDegree; }

    void Start() override;
    void Update() override;

    static void Reflect(wf::TypeBuilder<HeliRotorController>& t);

private:
    float _rotarSpeed = 0.f;
    wf::Ptr<HelicopterController> myHeli;
    float rotateDegree = 0.f;
    wf::Vec3 OriginalRotate{0.f};
};
