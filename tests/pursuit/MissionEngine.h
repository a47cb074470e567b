#pragma once
// A headless engine with one catalogue mission being flown (Config::Step 1, mission running),
// for the scene tests of the pursuit kinds.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"

inline void StartMissionEngine(int id) {
    Config::ResetForTests();
    wf::EngineOptions o;
    o.headless = true;
    o.inMemoryPrefs = true;
    wf::Engine::Init(o);
    InitMissions::setAllMissions();
    for (OneMission& m : Config::AllMissions)
        if (m.Id == id) Config::currentMISSION = &m;
    ASSERT_NE(Config::currentMISSION, nullptr) << id;
    Config::Step = Config::stepInGame;
    Config::MissionStep = Config::mstepInGame;
}

inline void StopMissionEngine() {
    wf::Engine::Shutdown();
    Config::ResetForTests();
}
