#pragma once
// What the mission rule tests of this folder share: a stand-in for the mission manager that
// records the calls a mission makes by name (and loses as the manager does), and a fixture that
// starts the engine, loads a small scene and switches its content on afterwards, as a launched
// mission's content comes after the map has started.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/OneMission.h"

class ManagerProbe : public wf::Component {
public:
    std::vector<std::string> calls;
    void WinMission();
    void LostMission();
    static void Reflect(wf::TypeBuilder<ManagerProbe>& t);
};

struct MissionScene : ::testing::Test {
    static constexpr float kDt = 0.02f;
    OneMission record;

    void SetUp() override;
    void TearDown() override;
    // Loads the scene (its "Missions" object carries a ManagerProbe), flies, then activates the
    // object `content`.
    void LoadWithContent(const nlohmann::json& scene, const std::string& content);
    void Frames(int n);
    void Seconds(float s) { Frames(int(s / kDt + 0.5f)); }
    wf::GameObject* Obj(const std::string& path) { return wf::GameObject::FindIncludingInactive(path); }
    std::vector<std::string>& Calls();
};
