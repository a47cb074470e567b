#pragma once
// A spawned traffic car's life: placed once on the road surface at its spawn waypoint,
// facing the next one; faded in; faded out and removed once it is farther from the player
// than the hide distance. Its spawn blocker (wayDiabler) keeps other cars from being
// spawned inside it.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class LigtoFastTraffic;
class Waypoint;
class shaderAlpha;
class wayDiabler;
namespace wf {
class MeshRenderer;
}

class InstDestroyTraffic : public wf::Component {
public:
    bool fullInst = false;
    wf::Ptr<LigtoFastTraffic> trafficManager;
    wf::Ptr<shaderAlpha> shader;
    wf::Ptr<wf::Transform> playerCamera;
    float distanceNow = 0.f;
    float hideDistance = 350.f;
    bool goHide = false;
    bool canSetPos = false;
    wf::Ptr<wf::Transform> SP, SPLook;
    wf::Ptr<wf::Transform> tg1, tg2;  // ground probes, front and rear
    float angleSpawn = 0.f;
    float addYspawn = 0.05f;
    wf::Vec3 YhitSpawn{0.f};
    bool spawnAtSpeed = false;
    int layerMaskSpawn = 1 << 9;
    wf::Ptr<wayDiabler> wayDisabler;
    bool setByTrafficManager = false;
    wf::Ptr<wf::Transform> firstCkechPoint, secondCheckPoint;
    bool canRepiat = false;
    float waitRepiat = 0.f;

    void Awake() override;
    void Update() override;

    void SpawnLocate();
    void DestroyOnHide();
    void RepiatCheck();
    // Removes the car now: frees its slot and its blocked waypoints.
    void Remove();
    bool removed() const { return removed_; }

    static void Reflect(wf::TypeBuilder<InstDestroyTraffic>& t);

private:
    bool removed_ = false;
};

// Fades every material of its renderers in or out through the colour's alpha.
class shaderAlpha : public wf::Component {
public:
    std::vector<wf::Ptr<wf::MeshRenderer>> renderObjs;  // all renderers below when left empty
    float Alpha_ = 0.f;
    bool canChange = false;
    bool isHide = false;
    float speedChange = 5.f;
    bool hided = false;
    bool firstWait = true;
    float waitFirst = 0.1f;

    void Awake() override;
    void Update() override;
    void SetAlpha(bool IsHide) {
        isHide = IsHide;
        canChange = true;
    }
    static void Reflect(wf::TypeBuilder<shaderAlpha>& t);

private:
    void Apply();
    float applied_ = -1.f;
};

// A sphere round a car: the waypoints inside are not available for spawning.
class wayDiabler : public wf::Component {
public:
    std::vector<wf::Ptr<Waypoint>> waypoints;
    int count = 0;
    float radius = 8.f;

    void Update() override { Refresh(); }
    // A blocker that goes with its object (a wreck cleared away with its mission) frees
    // what it still blocks.
    void OnDestroy() override;
    // Marks the waypoints that came inside and frees those that left (waypoints stay put,
    // so nothing changes until the blocker has moved a little).
    void Refresh();
    void OnWaypointEnter(Waypoint* w);
    void OnWaypointExit(Waypoint* w);
    void EnablingWaypointsOnSpawn();
    static void Reflect(wf::TypeBuilder<wayDiabler>& t);

private:
    wf::Vec3 refreshedAt_{0.f};
    bool refreshed_ = false;
};
