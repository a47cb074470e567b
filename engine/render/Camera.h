#pragma once
// Cameras. View space is left-handed like the world: +X right, +Y up, +Z forward (the
// direction the camera looks). Screen points are pixels from the BOTTOM-left corner with z
// the distance in front of the camera; viewport points are the same in 0..1.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace wf {

struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float d) const { return origin + direction * d; }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 3000.f;
    Color clearColor = Color(0.19f, 0.3f, 0.47f, 1.f);
    // 1 sky, 2 plain colour, 3 depth only (draws over the cameras before it), 4 nothing.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    float depth = 0.f;        // cameras draw in increasing depth order
    int cullingMask = -1;     // bit per layer
    Rect rect = Rect(0, 0, 1, 1);  // normalised viewport, from the bottom-left
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view height
    // Per layer (32 entries, 0 = use farClip): objects on that layer farther than this are not drawn.
    std::vector<float> layerCullDistances;

    Camera();
    ~Camera() override;

    static void Reflect(TypeBuilder<Camera>& t);

    // The first enabled camera tagged "MainCamera" or, failing that, on an object named "Main Camera".
    static Camera* main();
    static std::vector<Camera*> allCameras();  // enabled and active, in drawing order

    void SetLayerCullDistances(const std::vector<float>& d) { layerCullDistances = d; }
    float GetLayerCullDistance(int layer) const;

    // Pixel size of the camera's viewport on the current screen.
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;

    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 ProjectionFor(float aspect) const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    Ray ViewportPointToRay(Vec3 viewport) const;
    Ray ScreenPointToRay(Vec3 screen) const;

    // For the render system: every live camera (enabled or not).
    static const std::vector<Camera*>& Registry();
};

// Present and enabled on a camera: that camera draws lens flares (the scenes switch it).
class FlareLayer : public Component {
public:
    static void Reflect(TypeBuilder<FlareLayer>&) {}
};

}  // namespace wf
