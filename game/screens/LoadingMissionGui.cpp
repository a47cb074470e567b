/*
 * Fills the mission loading screen from Config::currentMISSION and the stored progress, then swaps
 * the loading indicator for the Go button. showLoadingMission does the filling and arms stepping_;
 * the next Update makes the swap and disarms it, so the per-frame work runs once per opening. Go
 * itself only forwards to the mission manager.
 */
#include "game/screens/LoadingMissionGui.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/core/ProgressStore.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/ManageDialog.h"
#include "game/screens/ScreenUtil.h"
#include "game/services/RUR_Manager.h"

using namespace wf;

void LoadingMissionGui::Reflect(TypeBuilder<LoadingMissionGui>& t) {
    t.Field("UILoadingMission", &LoadingMissionGui::UILoadingMission);
    t.Field("NbMission", &LoadingMissionGui::NbMission);
    t.Field("NameMission", &LoadingMissionGui::NameMission);
    t.Field("goalScore1", &LoadingMissionGui::goalScore1);
    t.Field("goalScore2", &LoadingMissionGui::goalScore2);
    t.Field("goalScore3", &LoadingMissionGui::goalScore3);
    t.Field("Label1", &LoadingMissionGui::Label1);
    t.Field("Label2", &LoadingMissionGui::Label2);
    t.Field("Label3", &LoadingMissionGui::Label3);
    t.Field("Objective", &LoadingMissionGui::Objective);
    t.Field("Loading", &LoadingMissionGui::Loading);
    t.Field("Star1", &LoadingMissionGui::Star1);
    t.Field("Star2", &LoadingMissionGui::Star2);
    t.Field("Star3", &LoadingMissionGui::Star3);
    t.Field("StarOn", &LoadingMissionGui::StarOn);
    t.Field("StarOff", &LoadingMissionGui::StarOff);
    t.Field("BtGo", &LoadingMissionGui::BtGo);
    t.Field("BtLoading", &LoadingMissionGui::BtLoading);
    t.Field("countLoading", &LoadingMissionGui::countLoading);
    t.Field("countLoading2", &LoadingMissionGui::countLoading2);
    t.Field("StepLoading", &LoadingMissionGui::StepLoading);
    t.Field("typeLoading", &LoadingMissionGui::typeLoading);
    // Open and Close are registered under the show and hide names because they take no arguments
    // and supply the two parameters of showLoadingMission themselves.
    t.Method("showLoadingMission", &LoadingMissionGui::Open);
    t.Method("hideLoadingMission", &LoadingMissionGui::Close);
    t.Method("onClick_Go", &LoadingMissionGui::onClick_Go);
}
WF_COMPONENT(LoadingMissionGui)

void LoadingMissionGui::Awake() { stepping_ = false; }

void LoadingMissionGui::showLoadingMission(bool yes, int type) {
    typeLoading = type;
    if (ManageDialog* d = ManageDialog::Find(this)) d->showLoadingMission(yes);
    // Closing also drops a pending step, so a screen closed before its first Update does not
    // reveal Go afterwards.
    if (!yes) {
        stepping_ = false;
        return;
    }
    RUR_Manager::RefreshBanners(0, 1, false, nullptr);
    if (UILoadingMission) UILoadingMission->SetActive(true);
    const OneMission* m = Config::currentMISSION;
    // With no mission selected the texts and stars keep their previous content, but the screen
    // still opens and Go still appears.
    if (m) {
        if (NbMission) NbMission->text = ScreenUtil::Title(*m);
        // The whole title goes into NbMission, so NameMission is emptied to remove any text left
        // in it.
        if (NameMission) NameMission->text.clear();
        const int best = Progress::BestStars(m->Id);
        UIImage* stars[3] = {Star1.get(), Star2.get(), Star3.get()};
        // Stars fill from the left: a stored best of 2 lights Star1 and Star2 and leaves Star3
        // off.
        for (int i = 0; i < 3; ++i)
            if (stars[i]) stars[i]->sprite = i < best ? StarOn : StarOff;
        if (goalScore1) goalScore1->text = ScreenUtil::GoalLine(*m, 1);
        if (goalScore2) goalScore2->text = ScreenUtil::GoalLine(*m, 2);
        if (goalScore3) goalScore3->text = ScreenUtil::GoalLine(*m, 3);
        // The array order is the description index: 0 is the objective, 1 to 3 are the labels.
        UIText* lines[4] = {Objective.get(), Label1.get(), Label2.get(), Label3.get()};
        for (int i = 0; i < 4; ++i)
            if (lines[i]) lines[i]->text = ScreenUtil::Description(*m, i);
        Trace::Set("screens.loading.mission", m->Id);
    }
    countLoading = countLoading2 = 0.f;
    StepLoading = 0;
    if (BtGo) BtGo->SetActive(false);
    if (BtLoading) BtLoading->SetActive(true);
    // Armed last, after the panels are activated, so an Awake running during activation cannot
    // cancel the step.
    stepping_ = true;
}

void LoadingMissionGui::Update() {
    if (!stepping_) return;
    // Unscaled time keeps the counters moving even when the game's time scale is 0.
    const float dt = Time::unscaledDeltaTime();
    countLoading += dt;
    countLoading2 += dt;
    // The counter starts at 0 on opening and Update runs once, so this tests a single frame: 0.25
    // s writes the loading text, 0.016 s leaves it as it was.
    if (countLoading2 > 0.2f) {  // a long first frame
        countLoading2 = 0.f;
        if (Loading) Loading->text = FPLocalization::TS("loading");
        StepLoading = 1;
    }
    // Go is available from the first frame on.
    stepping_ = false;
    if (BtGo) BtGo->SetActive(true);
    if (BtLoading) BtLoading->SetActive(false);
}

void LoadingMissionGui::onClick_Go() { ScreenUtil::CallManager(ScreenUtil::Entry::LaunchMission); }
