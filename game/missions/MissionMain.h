#pragma once
// The shared base of every mission kind's main component (the one on the object "Mission" of
// a mission's content). It holds what all kinds do the same way, so that a kind states only
// its own rules:
//  - finds the scene objects by name when created (helicopter, camera, text layer, HUD, manager,
//    end pad, beacon) and registers itself for the second button when the kind uses it;
//  - resets the score when it starts;
//  - runs the intro shot (camera detached, controls hidden, first help line typed), ended by a
//    tap after 2 s or after `introMaxSeconds`;
//  - counts a collected star (`getStar`) and turns the count into stars (`StarsFromScore`);
//  - makes the end pad live (`GoalMet`) and loses the mission with an explanation (`Fail`).
// The mission manager is reached by method name on "Missions" ("WinMission", "LostMission").
// docs/missions.md explains how to add a kind.
#include <string>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class HelicopterController;
class PlayerMoveCopter2;
class CameraMove;
class Write;
class ManageGUI;
class Clignote;
namespace wf {
class AudioSource;
class Collider;
}

class MissionMain : public wf::Component {
public:
    // ---- scene objects, found when created ----
    wf::Ptr<wf::Transform> player;             // "Player"
    wf::Ptr<HelicopterController> myCar;       // its flight model
    wf::Ptr<PlayerMoveCopter2> playerMove;     // its input adapter (second button)
    wf::Ptr<wf::Transform> playerLadder;       // "PlayerLadder": where tools hang
    wf::Ptr<CameraMove> myCam;                 // "Main Camera"
    wf::Ptr<Write> myWrite;                    // "Main Camera"
    wf::Ptr<ManageGUI> myGui;                  // "GuiControl"
    wf::Ptr<wf::GameObject> manageMission;     // "Missions"
    wf::Ptr<wf::GameObject> endMission;        // "EndMission" (the pad of this mission)
    wf::Ptr<Clignote> myWarn;                  // its blinking
    wf::Ptr<wf::Transform> beacon;             // "Beacon"

    // ---- intro ----
    float introMaxSeconds = 10.f;  // a kind may say 12
    float introTime = 0.f;
    bool isIntro = false;

    // Adds one collected star: plays this object's sound, counts it in Config::currentScore.
    virtual void getStar();
    // Stars from the collected count against the mission's thresholds; the score shown is the count.
    void StarsFromScore();
    // The goal is met: the end pad starts blinking, the goal line asks to land on it.
    void GoalMet();
    // Loses the mission, with the explanation shown under the lose message.
    void Fail(const std::string& explanation);

    // A number as the HUD shows it: `decimals` digits after the point ("12.3" for 1).
    static std::string Decimals(double v, int decimals);
    // True for the helicopter's colliders (layer 8).
    static bool IsHelicopter(const wf::Collider* c);
    // The main component a trigger of the content belongs to: on its parents, else on "Mission".
    template <class T> static T* FindMain(const wf::Component* from) {
        return dynamic_cast<T*>(FindMainAny(from));
    }
    static MissionMain* FindMainAny(const wf::Component* from);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<MissionMain>& t);

protected:
    // The mission type whose second-button slot this kind fills (0: it uses no second button).
    virtual int SecondButtonType() const { return 0; }
    // Kinds that count in Config::currentScore3 reset it too.
    virtual bool UsesScore3() const { return false; }
    // Starts the intro shot: camera at `camPos` looking at `lookAt`, controls hidden, the first
    // help line typed after `delay` s and closed `duration` s after it was posted (0: kept).
    void BeginIntro(wf::Vec3 camPos, wf::Vec3 lookAt, const std::string& firstLine, float duration, float delay);
    void EndIntro();
    // Called once the intro is over (after a tap or the time limit).
    virtual void OnIntroEnd() {}
    // Frame time of the mission's own counters (the engine's scaled frame time).
    static float FrameTime();

private:
    void FindSceneObjects();
    void RegisterSecondButton();
    static bool PointerPressed();
};

// A collectible star inside the content: entered by the helicopter, it hides itself and
// counts once on its mission's main component. The kinds' star types are this one by name.
class MissionStar : public wf::Component {
public:
    wf::Ptr<MissionMain> myMission;
    bool taken = false;

    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<MissionStar>& t);
};
