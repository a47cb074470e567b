#pragma once
// Keeps an interface marker over a world object as seen by a camera.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class Camera;
class RectTransform;
}  // namespace wf

class captureTargeto : public wf::Component {
public:
    wf::Ptr<wf::Transform> WorldObject;
    wf::Ptr<wf::Camera> Cam;
    wf::Ptr<wf::RectTransform> UI_Element;
    wf::Ptr<wf::RectTransform> CanvasRect;
    float distanceCapture = 0.f;

    void Update() override;
    static void Reflect(wf::TypeBuilder<captureTargeto>& t);
};
