/*
 * Tracks the existing cameras and converts points between world, viewport and screen space. View
 * space is left-handed with +z forward, viewport coordinates run 0 to 1 across the camera's rect,
 * and screen coordinates are pixels. Through the point conversions z carries the distance in front
 * of the camera, which is what lets a screen point be turned back into a world point. The matrices
 * are rebuilt from the transform and fields on each call, so there is no cache to invalidate.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace wf {

namespace {
// A function-local static is built on first use, so it exists before the first camera registers,
// whatever the static initialisation order.
std::vector<Camera*>& Cams() {
    static std::vector<Camera*> v;
    return v;
}
}  // namespace

// Registration follows the object's lifetime, not its enabled state, so users of the registry must
// filter out inactive cameras.
Camera::Camera() { Cams().push_back(this); }
Camera::~Camera() { std::erase(Cams(), this); }
const std::vector<Camera*>& Camera::Registry() { return Cams(); }

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClip", &Camera::nearClip);
    t.Field("farClip", &Camera::farClip);
    t.Field("clearColor", &Camera::clearColor);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("rect", &Camera::rect);
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("layerCullDistances", &Camera::layerCullDistances);
}

// The first active camera with the tag wins at once. The name is only a fallback, so the scan
// continues after a name match. Returns null when neither is found.
Camera* Camera::main() {
    Camera* named = nullptr;
    for (Camera* c : Cams()) {
        if (!c->gameObject() || !c->isActiveAndEnabled()) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!named && c->gameObject()->name() == "Main Camera") named = c;
    }
    return named;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Cams())
        if (c->gameObject() && c->isActiveAndEnabled()) out.push_back(c);
    // Lower depth comes first; the stable sort keeps cameras of equal depth in creation order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

float Camera::GetLayerCullDistance(int layer) const {
    if (layer < 0 || layer >= int(layerCullDistances.size())) return 0.f;
    return layerCullDistances[layer];
}

// The floor of one pixel keeps aspect() finite for an empty rect or screen.
float Camera::pixelWidth() const { return std::max(1.f, rect.width * float(Screen::width())); }
float Camera::pixelHeight() const { return std::max(1.f, rect.height * float(Screen::height())); }
float Camera::aspect() const { return pixelWidth() / pixelHeight(); }

// Built from position and rotation alone, so scale on the object or its parents does not distort
// the view.
Mat4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    Mat4 m = glm::translate(Mat4(1.f), t->position()) * glm::mat4_cast(t->rotation());
    return glm::inverse(m);
}

Mat4 Camera::ProjectionFor(float a) const {
    // Keeps near above zero and far beyond near, which the projection needs to stay invertible.
    float n = std::max(nearClip, 1e-4f), f = std::max(farClip, n + 1e-3f);
    if (orthographic) {
        // orthographicSize is half the view's height: size 5 at aspect 2 shows 20 by 10 units.
        float h = orthographicSize, w = h * a;
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)), a, n, f);
}

Mat4 Camera::projectionMatrix() const { return ProjectionFor(aspect()); }

// z is the view-space distance, not clip depth, and is negative behind the camera. Callers must
// check it, since x and y can look valid there too.
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec4 v = worldToCameraMatrix() * Vec4(world, 1.f);
    Vec4 c = projectionMatrix() * v;
    float w = std::fabs(c.w) > 1e-6f ? c.w : 1e-6f;
    return {c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, v.z};
}

// For a rect covering the right half of an 800-pixel screen, viewport x 0.5 becomes (0.5 + 0.5 *
// 0.5) * 800 = 600.
Vec3 Camera::ViewportToScreenPoint(Vec3 p) const {
    return {(rect.x + p.x * rect.width) * float(Screen::width()), (rect.y + p.y * rect.height) * float(Screen::height()),
            p.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 p) const {
    float sw = float(std::max(1, Screen::width())), sh = float(std::max(1, Screen::height()));
    return {(p.x / sw - rect.x) / std::max(rect.width, 1e-6f), (p.y / sh - rect.y) / std::max(rect.height, 1e-6f), p.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(Vec3 p) const {
    // A point at distance p.z in front of the camera.
    Mat4 inv = glm::inverse(projectionMatrix());
    Vec4 ndc(p.x * 2 - 1, p.y * 2 - 1, 1.f, 1.f);
    Vec4 v = inv * ndc;
    Vec3 dir = Vec3(v) / v.w;  // on the far plane, view space
    Vec3 view;
    if (orthographic) {
        view = Vec3(dir.x, dir.y, p.z);
    } else {
        // Slides the far-plane point along its line through the eye: x 500 at depth 1000 becomes x
        // 5 at p.z = 10. In the orthographic case x and y do not depend on depth.
        view = dir * (p.z / dir.z);
    }
    return Vec3(glm::inverse(worldToCameraMatrix()) * Vec4(view, 1.f));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

// The ray starts on the near plane, not at the camera's position, and aims at the same viewport
// point one unit deeper. This gives parallel rays for an orthographic camera without a separate
// case.
Ray Camera::ViewportPointToRay(Vec3 p) const {
    Vec3 a = ViewportToWorldPoint({p.x, p.y, std::max(nearClip, 1e-4f)});
    Vec3 b = ViewportToWorldPoint({p.x, p.y, std::max(nearClip, 1e-4f) + 1.f});
    return {a, Vector3::Normalized(b - a)};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace wf

WF_COMPONENT(wf::Camera)
WF_COMPONENT(wf::FlareLayer)
