/*
 * Shows the lose screen one second after it is requested and words it for a failed mission or a
 * free-flight crash. showLost schedules ShowLostDialog by name, and that method opens the panel
 * through ManageDialog and sets its button, text and sound. Retry and abort are handed to the
 * mission manager.
 */
#include "game/screens/LostGui.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/ManageDialog.h"
#include "game/screens/ScreenUtil.h"
#include "game/services/GoogleAnalytics.h"
#include "game/screens/Write.h"
#include "game/traffic/LigtoFastTraffic.h"

using namespace wf;

void LostGui::Reflect(TypeBuilder<LostGui>& t) {
    t.Field("myRetry", &LostGui::myRetry);
    t.Field("myBTAbortMission", &LostGui::myBTAbortMission);
    t.Field("IASi6", &LostGui::IASi6);
    t.Field("audioLost", &LostGui::audioLost);
    t.Method("showLost", &LostGui::Open);
    t.Method("hideLost", &LostGui::Close);
    // Invoke finds the delayed call by this string, so the two names must stay equal.
    t.Method("ShowLostDialog", &LostGui::ShowLostDialog);
    t.Method("onClick_Home", &LostGui::onClick_Home);
    t.Method("onClick_Retry", &LostGui::onClick_Retry);
    t.Method("onClick_Abort", &LostGui::onClick_Abort);
}
WF_COMPONENT(LostGui)

void LostGui::Awake() {
    if (GameObject* cam = GameObject::FindIncludingInactive("Main Camera")) myWrite = cam->GetComponent<Write>();
    ScreenUtil::HidePromo(IASi6.get());
}

void LostGui::showLost(bool yes) {
    if (yes) {
        Invoke("ShowLostDialog", 1.f);
        return;
    }
    // Cancelled first: a close within the one-second delay would otherwise be followed by the
    // dialog opening.
    CancelInvoke();
    if (ManageDialog* d = ManageDialog::Find(this)) d->showLost(false);
    ScreenUtil::HidePromo(IASi6.get());
}

void LostGui::ShowLostDialog() {
    if (ManageDialog* d = ManageDialog::Find(this)) d->showLost(true);
    // One test decides both buttons: in a mission abort is shown and the other reads as a retry;
    // in free flight abort is hidden and it reads as a respawn.
    const bool inMission = Config::MissionStep != Config::mstepNone;
    if (myBTAbortMission) myBTAbortMission->SetActive(inMission);
    if (myRetry) myRetry->text = FPLocalization::TS(inMission ? "retry_mission" : "respawn");
    if (audioLost) audioLost->Play();
    if (myWrite) myWrite->ecrireMission(FPLocalization::TS("mission_fail"), 1);
    Trace::Set("screens.lost.inMission", inMission ? 1 : 0);
    GoogleAnalytics::LogEvent("Mission Failed", "Level " + std::to_string(Config::nbMission), "", 0);
    ScreenUtil::ShowPromo(IASi6.get(), i6Ads);
}

void LostGui::onClick_Home() {
    // Both traffic flags are static and outlive the scene, so they are cleared before the menu
    // loads.
    LigtoFastTraffic::desibleSpawn = false;
    LigtoFastTraffic::inMission = false;
    ScreenUtil::LoadSceneIfPresent("menu");
}

void LostGui::onClick_Retry() { ScreenUtil::CallManager(ScreenUtil::Entry::LostEndRetry); }
void LostGui::onClick_Abort() { ScreenUtil::CallManager(ScreenUtil::Entry::LostEndAbort); }
