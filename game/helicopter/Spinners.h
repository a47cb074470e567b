#pragma once
// Plain spinners for the rotors and wheels of other vehicles and for scenery. Speeds are
// degrees per second of frame time.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

// Spins about one local axis; HeliRotateX, HeliRotateY and HeliRotateZ pick the axis.
class HeliRotateBase : public wf::Component {
public:
    float rotationSpeedInit = 400.f;
    float rotationSpeed = 400.f;

    // AI helicopters drive their rotors with their altitude force.
    void setSpeed(float one) { rotationSpeed = one * gain() + rotationSpeedInit; }
    void setSpeedAbs(float one) { rotationSpeed = one; }
    float getSpeed() const { return rotationSpeed; }

    void Start() override { rotationSpeed = rotationSpeedInit; }
    void Update() override;

    static void Reflect(wf::TypeBuilder<HeliRotateBase>& t);

protected:
    virtual wf::Vec3 axis() const = 0;
    virtual float gain() const { return 200.f; }
};

class HeliRotateX : public HeliRotateBase {
public:
    static void Reflect(wf::TypeBuilder<HeliRotateX>& t) { t.Base<HeliRotateBase>(); }
protected:
    wf::Vec3 axis() const override { return {1, 0, 0}; }
};
class HeliRotateY : public HeliRotateBase {
public:
    static void Reflect(wf::TypeBuilder<HeliRotateY>& t) { t.Base<HeliRotateBase>(); }
protected:
    wf::Vec3 axis() const override { return {0, 1, 0}; }
};
class HeliRotateZ : public HeliRotateBase {
public:
    static void Reflect(wf::TypeBuilder<HeliRotateZ>& t) { t.Base<HeliRotateBase>(); }
protected:
    wf::Vec3 axis() const override { return {0, 0, 1}; }
    float gain() const override { return 150.f; }
};

class RotationModel : public wf::Component {
public:
    wf::Vec3 direction{0, 1, 0};
    float speed = 1.f;
    float initSpeed = 800.f;
    void setSpeed(float s) { speed = initSpeed + s; }
    void setSpeedAbs(float s) { speed = s; }
    void Update() override;
    static void Reflect(wf::TypeBuilder<RotationModel>& t);
};

class RotationWheel : public wf::Component {
public:
    wf::Vec3 direction{1, 0, 0};
    float speed = 60.f;
    void Update() override;
    static void Reflect(wf::TypeBuilder<RotationWheel>& t);
};
