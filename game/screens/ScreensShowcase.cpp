/*
 * Plays the mission screens in turn without a real mission, by writing the Config state each
 * screen expects and calling its show method. Start selects the mission record, and Update then
 * steps stage_ through a table of times. Each stage closes the dialog of the one before it and
 * sets Config before it opens its own.
 */
#include "game/screens/ScreensShowcase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/LoadingMissionGui.h"
#include "game/screens/LostGui.h"
#include "game/screens/PauseGui.h"
#include "game/screens/WinGui.h"
#include "game/screens/Write.h"

void ScreensShowcase::Reflect(wf::TypeBuilder<ScreensShowcase>& t) {
    t.Field("missionId", &ScreensShowcase::missionId);
    t.Field("winStars", &ScreensShowcase::winStars);
    t.Field("winScore", &ScreensShowcase::winScore);
}
WF_COMPONENT(ScreensShowcase)

namespace {
template <class T> T* On(const char* object) {
    wf::GameObject* g = wf::GameObject::FindIncludingInactive(object);
    return g ? g->GetComponent<T>() : nullptr;
}
}  // namespace

void ScreensShowcase::Start() {
    if (Config::AllMissions.empty()) InitMissions::setAllMissions();
    // missionId is a position counted from 1, not a lookup by Id: 4 gives index 3, 0 gives index 0
    // and a number past the end gives the last mission. The list must not be empty here.
    const size_t i = size_t(std::clamp(missionId, 1, int(Config::AllMissions.size())) - 1);
    // Points at the list's own record, so the list must not be rebuilt while this mission is
    // current.
    Config::currentMISSION = &Config::AllMissions[i];
    Config::nbMission = Config::currentMISSION->Id;
    Config::Step = Config::stepInGame;
    Config::MissionStep = Config::mstepNone;
}

void ScreensShowcase::Update() {
    // Unscaled time keeps the timeline running even when a screen changes the time scale.
    const float t = wf::Time::unscaledTime();
    static constexpr float kAt[] = {0.5f, 3.f, 7.f, 10.f};
    // The stage test comes first, so kAt is never read past its four entries. At most one stage
    // runs per frame; after a long stall the overdue ones follow on successive frames.
    if (stage_ >= 4 || t < kAt[stage_]) return;
    switch (stage_++) {
        case 0:
            Config::Step = Config::stepLoadingMission;
            Config::MissionStep = Config::mstepLoading;
            if (auto* l = On<LoadingMissionGui>("LoadingMissionBox")) l->showLoadingMission(true, 0);
            break;
        case 1:
            if (auto* l = On<LoadingMissionGui>("LoadingMissionBox")) l->showLoadingMission(false, 0);
            Config::Step = Config::stepWinMission;
            Config::MissionStep = Config::mstepEnd;
            Config::winNbStar = winStars;
            Config::winScore = winScore;
            if (auto* w = On<WinGui>("WinBox")) w->showWin(true);
            break;
        case 2:
            if (auto* w = On<WinGui>("WinBox")) w->showWin(false);
            Config::Step = Config::stepFinFailed;
            Config::MissionStep = Config::mstepInGame;
            if (auto* w = On<Write>("Main Camera")) {
                w->Clear();
                w->hasFailedExplication = true;
                w->failedExplication = FPLocalization::TS("touched_ring");
            }
            if (auto* l = On<LostGui>("LostBox")) l->showLost(true);
            break;
        case 3:
            if (auto* l = On<LostGui>("LostBox")) l->showLost(false);
            if (auto* w = On<Write>("Main Camera")) w->Clear();
            // askForPause would only mute the sound in stepFinFailed, so the step has to be an
            // in-game one first. MissionStep is still mstepInGame from the stage before, which
            // makes the dialog show the abort and retry buttons.
            Config::Step = Config::stepInGame;
            if (auto* p = On<PauseGui>("PauseBox")) p->askForPause();
            break;
    }
}
