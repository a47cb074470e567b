#pragma once
// Camera of the car test track: the C key cycles through following each car (the children
// of the `cars` groups) from behind, then the authored overview.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class TrackCamera : public wf::Component {
public:
    std::vector<wf::Ptr<wf::Transform>> cars;
    float distance = 9.f;     // behind the followed car
    float height = 3.5f;      // above it
    float side = 4.f;         // to its right, so that the wheels show
    float smoothing = 4.f;    // per second
    int follow = -1;          // -1: overview, else the index of the followed car

    void Start() override;
    void LateUpdate() override;
    static void Reflect(wf::TypeBuilder<TrackCamera>& t);

private:
    std::vector<wf::Transform*> Followable() const;
    wf::Vec3 overviewPos_{0.f};
    wf::Quat overviewRot_{1, 0, 0, 0};
};
