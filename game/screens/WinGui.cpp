/*
 * Plays the end of a won mission: a sound, then the dialog with the earned stars and the score
 * lines, then the stars growing and spinning into place. Two delayed calls chain the stages, with
 * the sound at 0 s, the dialog at 1 s and the stars from 1.5 s to about 2.5 s. StepDraw gates the
 * per-frame growth, and closing the screen cancels a stage still pending. The results are read
 * from Config, so they have to be there before the dialog stage runs.
 */
#include "game/screens/WinGui.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/core/ProgressStore.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/ManageDialog.h"
#include "game/screens/ScreenUtil.h"
#include "game/services/GoogleAnalytics.h"
#include "game/screens/Write.h"

using namespace wf;

// The Invoke calls below name their target by these strings, so a renamed entry must be renamed
// there too.
void WinGui::Reflect(TypeBuilder<WinGui>& t) {
    t.Field("Star1", &WinGui::Star1);
    t.Field("Star2", &WinGui::Star2);
    t.Field("Star3", &WinGui::Star3);
    t.Field("StarOn", &WinGui::StarOn);
    t.Field("StarOff", &WinGui::StarOff);
    t.Field("audioWin", &WinGui::audioWin);
    t.Field("audioStar", &WinGui::audioStar);
    t.Field("myScore", &WinGui::myScore);
    t.Field("goalScore1", &WinGui::goalScore1);
    t.Field("goalScore2", &WinGui::goalScore2);
    t.Field("goalScore3", &WinGui::goalScore3);
    t.Field("IASi6", &WinGui::IASi6);
    t.Field("StepDraw", &WinGui::StepDraw);
    t.Field("scaleStar", &WinGui::scaleStar);
    t.Method("showWin", &WinGui::Open);
    t.Method("hideWin", &WinGui::Close);
    t.Method("ShowWinDialog", &WinGui::ShowWinDialog);
    t.Method("StartStarAnimation", &WinGui::StartStarAnimation);
    t.Method("onClick_Continue", &WinGui::onClick_Continue);
    t.Method("onClick_Replay", &WinGui::onClick_Replay);
}
WF_COMPONENT(WinGui)

namespace {
std::string T(const std::string& k) { return FPLocalization::TS(k); }
}  // namespace

void WinGui::Awake() {
    if (GameObject* cam = GameObject::FindIncludingInactive("Main Camera")) myWrite = cam->GetComponent<Write>();
    StepDraw = 0;  // the star animation runs only after a win
    ScreenUtil::HidePromo(IASi6.get());
}

void WinGui::showWin(bool yes) {
    if (yes) {
        if (audioWin) audioWin->Play();
        Invoke("ShowWinDialog", 1.f);
        return;
    }
    // Without this, closing within the first second would let the pending call open the dialog
    // again, and closing a little later would let the star animation start on a closed dialog.
    CancelInvoke();
    StepDraw = 0;
    ScreenUtil::HidePromo(IASi6.get());
    if (ManageDialog* d = ManageDialog::Find(this)) d->showWin(false);
}

void WinGui::ShowWinDialog() {
    if (ManageDialog* d = ManageDialog::Find(this)) d->showWin(true);
    if (myWrite) {
        myWrite->ecrireMission(T("mission_complete"), 0);
        myWrite->hasFailedExplication = false;
    }
    const OneMission* m = Config::currentMISSION;
    const int won = std::clamp(Config::winNbStar, 0, 3);
    ScreenUtil::StoreWonStars();
    Trace::Set("screens.win.stars", won);

    UIImage* stars[3] = {Star1.get(), Star2.get(), Star3.get()};
    for (int i = 0; i < 3; ++i)
        if (stars[i]) stars[i]->sprite = i < won ? StarOn : StarOff;
    if (m) {
        if (myScore) myScore->text = ScreenUtil::ResultLine(*m, Config::winScore);
        if (goalScore1) goalScore1->text = ScreenUtil::GoalLine(*m, 1);
        if (goalScore2) goalScore2->text = ScreenUtil::GoalLine(*m, 2);
        if (goalScore3) goalScore3->text = ScreenUtil::GoalLine(*m, 3);
    }
    // Zero scale keeps the stars out of sight for the half second until the animation starts.
    SetStarScale(0.f, 0.f);
    StepDraw = 0;
    chimes_ = 0;
    Invoke("StartStarAnimation", 0.5f);

    GoogleAnalytics::LogEvent("Mission Completed", "Level " + std::to_string(Config::nbMission),
                              std::to_string(won) + " Stars", 0);
    ScreenUtil::ShowPromo(IASi6.get(), i6Ads);
}

void WinGui::StartStarAnimation() {
    scaleStar = 0.f;
    spin_ = 0.f;
    StepDraw = 1;
    // The Play call below is the first chime, so Update only has to add the rest.
    chimes_ = 1;
    if (audioStar) audioStar->Play();
}

void WinGui::SetStarScale(float s, float angleDegrees) {
    UIImage* stars[3] = {Star1.get(), Star2.get(), Star3.get()};
    for (int i = 0; i < 3; ++i) {
        if (!stars[i]) continue;
        Transform* t = stars[i]->transform();
        t->SetLocalScale(Vec3(s, s, 1.f));
        // Stars 1 and 3 turn one way, the middle one the other.
        const float a = i == 1 ? -angleDegrees : angleDegrees;
        t->SetLocalRotation(glm::angleAxis(glm::radians(a), Vec3(0, 0, 1)));
    }
}

void WinGui::Update() {
    if (StepDraw != 1) return;
    const float dt = Time::deltaTime();
    // Growth is one unit per second, so scaleStar is both the scale and the elapsed seconds, and
    // the spin makes one full turn in that time.
    scaleStar += dt;
    spin_ += 360.f * dt;
    // One chime per lit star: the first when the stars appear, the others spread over the
    // growth, so two stars ring twice and three stars three times.
    const int lit = std::clamp(Config::winNbStar, 1, 3);
    // Three lit stars ring again at 1/3 and 2/3 of the growth, two at 1/2, one not again. The loop
    // catches up when a long frame passes several marks, and it runs before the end test so the
    // last frame cannot drop a chime.
    while (chimes_ < lit && scaleStar >= float(chimes_) / float(lit)) {
        if (audioStar) audioStar->PlayOneShot(audioStar->clip);
        ++chimes_;
    }
    if (scaleStar >= 1.f) {
        // The last frame usually overshoots, for example to scale 1.01 and 363.6 degrees, so the
        // stars are set to exact full size and upright.
        SetStarScale(1.f, 0.f);
        scaleStar = 0.f;
        StepDraw = 0;
        return;
    }
    SetStarScale(scaleStar, spin_);
}

void WinGui::onClick_Continue() { ScreenUtil::CallManager(ScreenUtil::Entry::WinEndMission); }
void WinGui::onClick_Replay() { ScreenUtil::CallManager(ScreenUtil::Entry::RetryMission); }
