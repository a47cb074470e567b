/*
 * Starts the engine headless, builds a scene from JSON, and hands tests pointers to the screen
 * components inside it. Open comes first: until it has run, those pointers are null and the
 * mission table is not set up. The helpers then advance frames at 60 per second, choose the
 * mission state and feed touches or keys through the input layer, so a test drives a button as the
 * game would. What a button called is read back from a static list, and TearDown resets the static
 * state that would otherwise reach the next test.
 */
#pragma once
// A flight map's screens without the map: the dialogs template, the text layer, the text
// tables and a stand-in mission manager on "Missions" that records which entry points the
// buttons call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/UI.h"
#include "engine/input/Input.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "game/screens/LoadingMissionGui.h"
#include "game/screens/LostGui.h"
#include "game/screens/ManageDialog.h"
#include "game/screens/PauseGui.h"
#include "game/screens/WinGui.h"

// Records the manager entry points called by name.
class RecordingManager : public wf::Component {
public:
    // Static, so tests read it without finding the component. It outlives the scene, which is why
    // Open empties it.
    static inline std::vector<std::string> calls;
// The macro turns the method's own name into the recorded string, so the two cannot drift apart.
#define WF_ENTRY(name) \
    void name() { calls.push_back(#name); }
    WF_ENTRY(onClickLaunchMission)
    WF_ENTRY(onClickWinEndMission)
    WF_ENTRY(onClickRetryMission)
    WF_ENTRY(onClickLostEndRetry)
    WF_ENTRY(onClickLostEndAbort)
    WF_ENTRY(onClickRetryMissionDuringMission)
    WF_ENTRY(onClickAbortMission)
    WF_ENTRY(HomeClickClear)
#undef WF_ENTRY
    static void Reflect(wf::TypeBuilder<RecordingManager>& t) {
        // A new entry needs both a WF_ENTRY line above and a line here, with the string spelled
        // exactly like the method.
        t.Method("onClickLaunchMission", &RecordingManager::onClickLaunchMission);
        t.Method("onClickWinEndMission", &RecordingManager::onClickWinEndMission);
        t.Method("onClickRetryMission", &RecordingManager::onClickRetryMission);
        t.Method("onClickLostEndRetry", &RecordingManager::onClickLostEndRetry);
        t.Method("onClickLostEndAbort", &RecordingManager::onClickLostEndAbort);
        t.Method("onClickRetryMissionDuringMission", &RecordingManager::onClickRetryMissionDuringMission);
        t.Method("onClickAbortMission", &RecordingManager::onClickAbortMission);
        t.Method("HomeClickClear", &RecordingManager::HomeClickClear);
    }
};

struct ScreensFixture : ::testing::Test {
    ManageDialog* dialogs = nullptr;
    PauseGui* pause = nullptr;
    WinGui* win = nullptr;
    LostGui* lost = nullptr;
    LoadingMissionGui* loading = nullptr;
    // Owns the skin while Config::guiskin holds only a raw pointer to it.
    std::shared_ptr<wf::GUISkin> skin;

    // Opens the screens in a language ("en", "ar"...), at 800 x 480.
    void Open(const std::string& lang, nlohmann::json extraObjects = nlohmann::json::array()) {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.lang = lang;
        wf::Engine::Init(o);
        Config::ResetForTests();
        RecordingManager::calls.clear();
        skin = wf::GUISkin::Load("MainGui");
        Config::guiskin = skin.get();
        nlohmann::json objects = nlohmann::json::array({
            {{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}, {"forceLanguage", ""}}}}},
            {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
            {{"name", "Player"}, {"components", {{{"type", "InputGyro"}}}}},
            {{"name", "AllControls"}},
            {{"name", "Missions"}, {"components", {{{"type", "RecordingManager"}}}}},
            {{"template", "screens/Dialogs"}},
        });
        // Extra objects come after the standard ones, dialogs included.
        for (auto& e : extraObjects) objects.push_back(e);
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson({{"name", "ScreensTest"}, {"objects", objects}}, "screens"));
        InitMissions::setAllMissions();
        Frames(1);
        dialogs = Get<ManageDialog>("Dialogs");
        pause = Get<PauseGui>("PauseBox");
        win = Get<WinGui>("WinBox");
        lost = Get<LostGui>("LostBox");
        loading = Get<LoadingMissionGui>("LoadingMissionBox");
        // A failed ASSERT returns from Open only. Called from SetUp, it also keeps the test body
        // from running.
        ASSERT_TRUE(dialogs && pause && win && lost && loading);
        Config::Step = Config::stepInGame;
    }
    void TearDown() override {
        wf::Engine::Shutdown();
        wf::Application::SetForcedLanguage("");
        Config::ResetForTests();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(1.f / 60.f);
    }
    // Rounds to the nearest whole frame: 1.1 s gives 66 frames, 0.25 s gives 15.
    void Seconds(float s) { Frames(int(s * 60.f + 0.5f)); }
    // Null when either the object or the component is missing; inactive objects are found too.
    template <class T> static T* Get(const std::string& path) {
        wf::GameObject* g = wf::GameObject::FindIncludingInactive(path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    static wf::GameObject* Obj(const std::string& path) { return wf::GameObject::FindIncludingInactive(path); }
    void Mission(int id, int missionStep) {
        // Ids count from 1, so id 4 is entry 3; id 0 would index out of range. Config::Step is
        // left to the caller.
        Config::currentMISSION = &Config::AllMissions[size_t(id - 1)];
        Config::nbMission = id;
        Config::MissionStep = missionStep;
    }
    // A finger tap at the centre of a widget, as a player (or the built-in pilot) would.
    void Tap(const std::string& path) {
        auto* rt = Get<wf::RectTransform>(path);
        ASSERT_NE(rt, nullptr) << path;
        ASSERT_TRUE(Obj(path)->activeInHierarchy()) << path << " is hidden";
        const wf::Rect r = rt->screenRect();
        // Touches measure y from the opposite edge to screenRect: a widget at y 100, 40 high, has
        // its centre at 120 and is touched at 360.
        const wf::Vec2 p{r.x + r.width * 0.5f, 480.f - (r.y + r.height * 0.5f)};
        wf::Input::FeedTouchDown(7, p);
        // The press needs a frame of its own before the release, or both would arrive in the same
        // one.
        Frames(1);
        wf::Input::FeedTouchUp(7, p);
        Frames(2);
    }
    void Key(wf::KeyCode k) {
        wf::Input::FeedKey(k, true);
        // The key is released within the call, so a second Key with the same code counts as a new
        // press.
        Frames(1);
        wf::Input::FeedKey(k, false);
        Frames(1);
    }
    std::string Shown() const {
        // An empty string means that no panel is open.
        wf::GameObject* p = dialogs->ShownPanel();
        return p ? p->name() : std::string();
    }
};
