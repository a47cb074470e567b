#pragma once
// Small helpers that fit a mission's content to the map it is played on.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

// Puts its object `height` metres above the first solid surface under it (ground, quay, deck,
// platform: layer 9, and the water's surface), when created.
class SnapToSurface : public wf::Component {
public:
    float height = 0.f;
    float from = 150.f;  // how far above its authored position the search starts
    void Awake() override;
    static void Reflect(wf::TypeBuilder<SnapToSurface>& t);
};

// Scenery that the mission replaces or needs out of the way, hidden while the mission runs:
// objects by name (a prop the mission brings a movable copy of), and the trees standing within
// `clearRadius` of this object (a clearing to lower the magnet into).
class HideInMission : public wf::Component {
public:
    std::vector<std::string> objects;
    float clearRadius = 0.f;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<HideInMission>& t);

private:
    std::vector<wf::Ptr<wf::GameObject>> hidden_;
};

// The follow camera of a mission that hangs something under the helicopter: higher behind it
// and aimed below it, so that the load and the ground under it are in view. The mission
// manager puts the camera back when the mission is cleared.
class SlingCamera : public wf::Component {
public:
    float angle = 30.f;  // degrees above the helicopter's tail (the usual view: 19)
    float up = -4.f;     // aim point above (below, when negative) the helicopter
    float distance = 16.f;  // metres behind (the usual view: 9)
    void Start() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<SlingCamera>& t);

private:
    float oldDistance_ = -1.f;
};
