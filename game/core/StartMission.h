#pragma once
// The mission flow's trigger volumes: the start markers on the map (StartMission), the landing
// pad that ends a mission (EndMission) and the hook that puts the map's weather back after a
// mission (fixico). All of them react to the player helicopter's layer (8) only.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "game/world/Weather.h"

class ManageMission;
class HelicopterController;
class Clignote;
namespace wf {
class ParticleSystem;
class Renderer;
class TextMesh;
class Collider;
}  // namespace wf

// A mission's start marker, child of "Missions". Shows the title and best stars; landing in it
// starts the mission.
class StartMission : public wf::Component {
public:
    int ID = 1;                                      // catalogue Id
    std::vector<wf::Ptr<wf::GameObject>> HideObject_M;  // scenery hidden while the mission runs
    float Speed_M = 0.f;                             // top speed for the mission (0 keeps it)
    float CamAngleY = 0.f, CamUpY = 0.f, CamRight = 0.f;
    bool CanCrash = true;
    bool StartAir = false;
    wf::Ptr<wf::ParticleSystem> emit1;
    wf::Ptr<wf::Renderer> Star1, Star2, Star3;
    wf::Ptr<wf::TextMesh> Text;
    wf::Ptr<wf::Transform> ReSpawn;
    wf::Ptr<wf::Transform> SpawnStart;
    int mapN = 1;
    int nbMission = 0;
    int nbStar = 0;
    int nbEnter = 0;
    bool isGoingOn = false;
    wf::Ptr<HelicopterController> myCar;
    wf::Ptr<ManageMission> manageMission;

    // Catalogue position of ID (0 when unknown).
    int Position() const;
    // Lights the first n of the three star models.
    void ShowStars(int n);
    // Number, title and stars from the catalogue, the texts and the manager's star table.
    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerStay(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;

    static void Reflect(wf::TypeBuilder<StartMission>& t);

private:
    void Particles(bool on);
};

// The landing pad of a mission's content (object "EndMission"): live while its Clignote blinks;
// touching down on it scores the mission and wins it.
class EndMission : public wf::Component {
public:
    bool isFin = false;
    float WaitTime = 0.8f;
    wf::Ptr<Clignote> myWarn;
    wf::Ptr<ManageMission> manageMission;
    wf::Ptr<HelicopterController> myHeli;

    void FIN();

    void Start() override;
    void OnTriggerStay(wf::Collider* other) override;

    static void Reflect(wf::TypeBuilder<EndMission>& t);
};

// The map's weather restore hook.
class fixico : public wf::Component {
public:
    wf::Ptr<fixWeather> fixw;
    static inline wf::Ptr<fixWeather> fixm;

    static void fix();

    void Awake() override;
    static void Reflect(wf::TypeBuilder<fixico>& t);
};

// Recounts the per-map progress of "Managers" when it starts, and whenever a won mission
// changed the stored stars (the garage's unlocks read the map-complete flags).
class checkMapComplete : public wf::Component {
public:
    static void Recount();  // checkArray on "Managers"; nothing when the scene has none
    void Start() override;
    static void Reflect(wf::TypeBuilder<checkMapComplete>&) {}
};
