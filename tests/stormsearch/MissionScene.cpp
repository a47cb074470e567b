/*
 * Drives the engine for the mission tests in fixed steps and keeps the order they rely on. SetUp
 * resets Config, starts a headless engine with in-memory preferences and only then points
 * Config::currentMISSION at the fixture's record. LoadWithContent enters the in-game step before
 * the content wakes, and the probe's LostMission also writes the failed step, so later frames run
 * as after a real loss.
 */
#include "MissionScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

void ManagerProbe::WinMission() { calls.push_back("WinMission"); }
void ManagerProbe::LostMission() {
    calls.push_back("LostMission");
    Config::Step = Config::stepFinFailed;
}
void ManagerProbe::Reflect(TypeBuilder<ManagerProbe>& t) {
    t.Method("WinMission", &ManagerProbe::WinMission).Method("LostMission", &ManagerProbe::LostMission);
}
WF_COMPONENT(ManagerProbe)

void MissionScene::SetUp() {
    Config::ResetForTests();
    HelicopterController::heliCrash = false;
    EngineOptions o;
    o.headless = true;
    o.inMemoryPrefs = true;
    o.lang = "en";
    Engine::Init(o);
    Config::currentMISSION = &record;
}

void MissionScene::TearDown() {
    // The time scale and heliCrash are static, so a test that pauses or crashes would otherwise
    // pass its state on to the next.
    Time::SetTimeScale(1.f);
    HelicopterController::heliCrash = false;
    Engine::Shutdown();
    Config::ResetForTests();
}

void MissionScene::LoadWithContent(const nlohmann::json& scene, const std::string& content) {
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene, "mission-rules"));
    Config::Step = Config::stepInGame;
    Frames(2);
    if (GameObject* c = Obj(content); c && !c->activeSelf()) c->SetActive(true);
    Frames(2);
}

void MissionScene::Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame(kDt);
}

std::vector<std::string>& MissionScene::Calls() {
    return GameObject::Find("Missions")->GetComponent<ManagerProbe>()->calls;
}
