/*
 * Holds a camera at the pose it had in Start, or trails one car picked by an index. The car list
 * is rebuilt every frame, so an index past its end drops back to the resting pose.
 */
#include "game/traffic/TrackCamera.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

using namespace wf;

void TrackCamera::Start() {
    overviewPos_ = transform()->position();
    overviewRot_ = transform()->rotation();
}

std::vector<Transform*> TrackCamera::Followable() const {
    std::vector<Transform*> out;
    for (auto& g : cars)
        if (g)
            for (Transform* c : g->children()) out.push_back(c);
    return out;
}

void TrackCamera::LateUpdate() {
    const auto list = Followable();
    const int count = int(list.size());
    // With three cars the index runs -1, 0, 1, 2 and back to -1; with none it stays at -1.
    if (Input::GetKeyDown(KeyCode::C)) follow = follow + 1 >= count ? -1 : follow + 1;
    Transform* t = transform();
    if (follow < 0 || follow >= count) {
        t->SetPositionAndRotation(overviewPos_, overviewRot_);
        return;
    }
    Transform* car = list[size_t(follow)];
    Vec3 flatFwd = car->forward();
    flatFwd.y = 0.f;
    flatFwd = Vector3::Normalized(flatFwd);
    Vec3 flatRight = Vector3::Cross(Vector3::up, flatFwd);
    Vec3 want = car->position() - flatFwd * distance + flatRight * side + Vector3::up * height;
    // Exponential easing keeps the chase speed independent of frame rate: smoothing 4 and a 0.02 s
    // frame give k of about 0.077.
    float k = 1.f - std::exp(-smoothing * Time::deltaTime());
    t->SetPosition(Vector3::Lerp(t->position(), want, k));
    t->LookAt(car->position() + Vector3::up * 1.f);
}

void TrackCamera::Reflect(TypeBuilder<TrackCamera>& t) {
    t.Field("cars", &TrackCamera::cars);
    t.Field("distance", &TrackCamera::distance);
    t.Field("height", &TrackCamera::height);
    t.Field("side", &TrackCamera::side);
    t.Field("smoothing", &TrackCamera::smoothing);
    t.Field("follow", &TrackCamera::follow);
}

WF_COMPONENT(TrackCamera)
