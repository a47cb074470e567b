#pragma once
// Ground shadow of the player helicopter (with the rotor shadow and the water ring), placed
// every frame from the flight model's ground ray.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace wf {
struct RaycastHit;
class ParticleSystem;
}  // namespace wf

class HelicopterController;

class Ombre : public wf::Component {
public:
    void RaycastMap(const wf::RaycastHit& h);
    void RaycastWatter(const wf::RaycastHit& h);
    void RaycastNone(const wf::RaycastHit& h);

    void Awake() override;
    void Update() override;

    bool shadowVisible() const;
    float shadowAlpha() const { return alpha; }
    bool dustOn() const { return dustEmitting; }

    static void Reflect(wf::TypeBuilder<Ombre>& t);

private:
    float hitDistance = 0.f;  // last ground-ray hit
    wf::Vec3 hitNormal{0.f, 1.f, 0.f};
    wf::Ptr<wf::GameObject> ombreParent, ombreRotate, watterEffect;
    wf::Ptr<HelicopterController> myHeli;
    wf::Ptr<wf::ParticleSystem> myDust;  // "DustHeli" under the shadow: rotor downwash
    bool isWatter = false;
    bool hasHit = false;
    bool dustEmitting = false;
    float alpha = 0.9f;
    float wait = 0.2f;
    bool can = false;

    void SetShadowAlpha(float a);
    void SetDust(bool on);
};
