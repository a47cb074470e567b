// The pause, win, lose and loading screens, headless with the real dialogs template: which
// manager entry each button reaches by a tap, the pause state changes, the stored settings,
// the win screen's stars and chimes, the loading screen's texts and the Back key.
#include "fixture.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "game/controls/InputGyro.h"
#include "game/core/MyGame.h"
#include "game/core/ProgressStore.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/ScreenUtil.h"
#include "game/screens/Write.h"
#include "engine/core/Trace.h"

using namespace wf;

// The scene JSON names this component by a type string, so the type has to be registered before
// Open can load it.
WF_COMPONENT(RecordingManager)

namespace {

struct Screens : ScreensFixture {
    // Each test gets a freshly loaded scene in English, so nothing set in one test's widgets
    // reaches another.
    void SetUp() override { Open("en"); }
    std::string LastCall() const {
        return RecordingManager::calls.empty() ? std::string() : RecordingManager::calls.back();
    }
    static std::string TextOf(const std::string& path) {
        auto* t = Get<UIText>(path);
        return t ? t->text : std::string("<none>");
    }
};

// These prefixes end in a slash so that a widget name can be appended directly.
const std::string kPause = "Dialogs/DialogCanvas/PauseUI/Frame/";
const std::string kWin = "Dialogs/DialogCanvas/WinUI/Frame/";
const std::string kLost = "Dialogs/DialogCanvas/LostUI/Frame/";
const std::string kLoad = "Dialogs/DialogCanvas/LoadingUI/Frame/Mission/";

}  // namespace

TEST_F(Screens, EveryButtonReachesItsManagerEntryByATap) {
    struct Case {
        // The label goes to SCOPED_TRACE, so a failure inside the shared loop names the case it
        // came from.
        const char* what;
        int missionStep;
        std::function<void(Screens&)> open;
        std::string button;
        std::string entry;
    };
    auto openLoading = [](Screens& s) {
        Config::Step = Config::stepLoadingMission;
        s.loading->showLoadingMission(true, 0);
        // Go is still hidden right after the call and appears on the next frame, so a tap without
        // these frames would hit a hidden button.
        s.Frames(2);
    };
    auto openWin = [](Screens& s) {
        Config::Step = Config::stepWinMission;
        Config::winNbStar = 2;
        s.win->showWin(true);
        // The win dialog opens one second after showWin; 1.1 s is 66 frames, just past that delay.
        // The lose dialog waits as long.
        s.Seconds(1.1f);
    };
    auto openLost = [](Screens& s) {
        Config::Step = Config::stepFinFailed;
        s.lost->showLost(true);
        s.Seconds(1.1f);
    };
    auto openPause = [](Screens& s) {
        Config::Step = Config::stepInGame;
        s.pause->askForPause();
        // The pause panel has no such delay, so one frame is enough.
        s.Frames(1);
    };
    // A mission step of 0 means free flight, which swaps the buttons: the pause screen offers
    // Respawn in place of Abort, yet both reach onClickAbortMission. On the lose screen Retry
    // keeps its entry in either state.
    const std::vector<Case> cases = {
        {"loading: Go", 1, openLoading, kLoad + "BtGo", "onClickLaunchMission"},
        {"win: continue", 3, openWin, kWin + "Continue", "onClickWinEndMission"},
        {"win: replay", 3, openWin, kWin + "Replay", "onClickRetryMission"},
        {"lose: retry", 2, openLost, kLost + "Retry", "onClickLostEndRetry"},
        {"lose: abort", 2, openLost, kLost + "Abort", "onClickLostEndAbort"},
        {"lose after a crash: respawn", 0, openLost, kLost + "Retry", "onClickLostEndRetry"},
        {"pause: abort", 2, openPause, kPause + "Abort", "onClickAbortMission"},
        {"pause: retry mission", 2, openPause, kPause + "RetryMission", "onClickRetryMissionDuringMission"},
        {"pause: respawn", 0, openPause, kPause + "Respawn", "onClickAbortMission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission(4, c.missionStep);
        // Cleared before the screen opens, so a manager call made by the opening itself would also
        // show up in the comparison.
        RecordingManager::calls.clear();
        c.open(*this);
        Tap(c.button);
        // Compares the whole list: the tap must cause exactly one call, and a doubled or
        // additional one fails the case.
        EXPECT_EQ(RecordingManager::calls, std::vector<std::string>{c.entry});
        // The recorder only notes the call and closes nothing, so the test puts the dialog away
        // itself.
        dialogs->showPause(false);
        // The pause cases stop time and no real manager restarts it here, so normal speed is
        // restored before the next case.
        Time::SetTimeScale(1.f);
    }
}

TEST_F(Screens, PauseAndResumeByState) {
    Obj("AllControls")->SetActive(true);
    Config::Step = Config::stepInGame;
    pause->askForPause();
    Frames(1);
    EXPECT_EQ(Config::Step, Config::stepPause);
    // LastStep keeps the state that was interrupted, and resuming returns to it.
    EXPECT_EQ(Config::LastStep, Config::stepInGame);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_FALSE(Obj("AllControls")->activeSelf());
    EXPECT_FALSE(Config::showGUI);
    EXPECT_EQ(Shown(), "PauseUI");
    EXPECT_TRUE(Get<Write>("Main Camera")->isPause);
    // Time scale is 0 at this point, so this also shows that buttons still answer taps while the
    // game stands still.
    Tap(kPause + "Resume");
    EXPECT_EQ(Config::Step, Config::stepInGame);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(Obj("AllControls")->activeSelf());
    EXPECT_TRUE(Config::showGUI);
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(Get<Write>("Main Camera")->isPause);

    // Controls hidden when the pause began stay hidden after it.
    Obj("AllControls")->SetActive(false);
    // askForPause is a toggle: the first call pauses, the second resumes. A resume that simply
    // switched the controls on would fail the check after it.
    pause->askForPause();
    pause->askForPause();
    EXPECT_FALSE(Obj("AllControls")->activeSelf());

    // The intro is over once paused: resuming goes on from state 0.
    Config::Step = Config::stepIntroCam;
    pause->askForPause();
    pause->askForPause();
    EXPECT_EQ(Config::Step, Config::stepRotation);

    // Loading and win screens ignore the request; the lose screen only mutes the sound.
    for (int step : {Config::stepLoadingMission, Config::stepWinMission, Config::stepFinFailed}) {
        SCOPED_TRACE(step);
        Config::Step = step;
        pause->askForPause();
        Frames(1);
        EXPECT_EQ(Config::Step, step);
        EXPECT_EQ(Time::timeScale(), 1.f);
        // No screen was opened for these states, so an empty name proves that the request did not
        // bring up the pause panel.
        EXPECT_EQ(Shown(), "");
    }
}

TEST_F(Screens, PauseButtonsFollowTheMissionState) {
    struct Case {
        const char* what;
        int id, missionStep;
        bool respawnAndGarage, gyroClickable, hint;
    };
    for (const Case& c : {Case{"free flight", 4, 0, true, true, false}, Case{"ring course", 4, 2, false, true, false},
                          Case{"tutorial", 1, 2, false, false, true}}) {
        SCOPED_TRACE(c.what);
        // The ring course and the tutorial share mission step 2; only the id separates them.
        // Mission 1 locks the tilt button and shows the hint, while mission 4 leaves tilt
        // clickable.
        Mission(c.id, c.missionStep);
        Config::Step = Config::stepInGame;
        pause->askForPause();
        Frames(1);
        EXPECT_EQ(Obj(kPause + "Respawn")->activeSelf(), c.respawnAndGarage);
        EXPECT_EQ(Obj(kPause + "Garage")->activeSelf(), c.respawnAndGarage);
        EXPECT_EQ(Obj(kPause + "Abort")->activeSelf(), !c.respawnAndGarage);
        EXPECT_EQ(Obj(kPause + "RetryMission")->activeSelf(), !c.respawnAndGarage);
        EXPECT_EQ(Get<UIButton>(kPause + "CtrlGYRO")->interactable, c.gyroClickable);
        EXPECT_EQ(Obj(kPause + "TutorialGyro")->activeSelf(), c.hint);
        // Closes the panel again; without it the next case's call would resume instead of pausing.
        pause->askForPause();
    }
}

TEST_F(Screens, ControlSchemeChoicesAreStoredAndShown) {
    struct Case {
        std::string button;
        int mode;
        std::string text;
        bool resetGyroShown;
    };
    Config::Step = Config::stepInGame;
    pause->askForPause();
    Frames(1);
    for (const Case& c : {Case{"CtrlGYRO", 2, FPLocalization::TS("control_gyro"), true},
                          Case{"CtrlHARD", 1, "Control : Mode 2-3", false},
                          Case{"CtrlEZ", 0, FPLocalization::TS("control_joy"), false}}) {
        SCOPED_TRACE(c.button);
        // Lowered before the tap, so a raised flag afterwards can only come from this choice.
        Get<InputGyro>("Player")->haveToSetDefaultRoll = false;
        Tap(kPause + c.button);
        EXPECT_EQ(Config::PadMode, c.mode);
        // The default of -1 is no valid mode, so a key that was never stored cannot pass for mode
        // 0.
        EXPECT_EQ(Prefs::GetInt("pad", -1), c.mode);
        EXPECT_EQ(TextOf(kPause + "TextControl"), c.text);
        EXPECT_EQ(Obj(kPause + "ResetGyro")->activeSelf(), c.resetGyroShown);
        EXPECT_EQ(Get<InputGyro>("Player")->haveToSetDefaultRoll, c.mode == 2) << "only tilt recentres";
        // The selected scheme has the selected picture, the two others the unselected one.
        const char* names[3] = {"CtrlEZ", "CtrlHARD", "CtrlGYRO"};
        // The names are listed in mode order, so the index doubles as the mode: CtrlEZ is 0,
        // CtrlHARD 1 and CtrlGYRO 2.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Get<UIImage>(kPause + names[i])->sprite, i == c.mode ? "ui/button_green" : "ui/button") << names[i];
    }

    // Opening the pause screen with tilt selected selects it again: the event is logged anew
    // and the neutral attitude is taken again.
    Tap(kPause + "CtrlGYRO");
    // This call closes the panel. The event and the flag are then wiped while it is closed, so
    // whatever is found after the next call was set by the reopening.
    pause->askForPause();
    Trace::Set("screens.lastEvent", std::string());
    Get<InputGyro>("Player")->haveToSetDefaultRoll = false;
    pause->askForPause();
    EXPECT_TRUE(Get<InputGyro>("Player")->haveToSetDefaultRoll);
    EXPECT_EQ(Trace::Values().value("screens.lastEvent", std::string()), "Pause Menu / Select tilt control");
}

TEST_F(Screens, QualitySliderThresholds) {
    struct Case {
        float value;
        int quality;
        const char* key;
    };
    Config::Step = Config::stepInGame;
    pause->askForPause();
    Frames(1);
    auto* slider = Get<Slider>(kPause + "SliderQuality");
    ASSERT_NE(slider, nullptr);
    // Both thirds belong to the middle level: 0.33 is still fast while 0.33333334 is already
    // normal, and 0.6666667 is normal while 0.67 is high.
    for (const Case& c : {Case{0.f, -1, "quality_fast"}, Case{0.33f, -1, "quality_fast"},
                          Case{0.33333334f, 0, "quality_norm"}, Case{0.5f, 0, "quality_norm"},
                          Case{0.6666667f, 0, "quality_norm"}, Case{0.67f, 1, "quality_high"},
                          Case{1.f, 1, "quality_high"}}) {
        SCOPED_TRACE(c.value);
        // Moves the slider elsewhere without calling the handler, so the next line is a real
        // change even if the previous case ended on the same value. The 0.5 case starts from 0.1
        // for that reason.
        slider->SetValue(c.value == 0.5f ? 0.1f : 0.5f, false);
        slider->SetValue(c.value);  // as a drag would: the change calls the handler
        EXPECT_EQ(Config::Quality, c.quality);
        // 99 lies outside the levels -1 to 1 and so marks a missing key.
        EXPECT_EQ(Prefs::GetInt("quality", 99), c.quality);
        EXPECT_EQ(TextOf(kPause + "TextQuality"), FPLocalization::TS(c.key));
    }
    // Reopened, the slider stands where the stored level puts it.
    for (auto [q, v] : {std::pair{-1, 0.f}, std::pair{0, 0.5f}, std::pair{1, 1.f}}) {
        // The panel is open on entry: the first call closes it, the level changes while it is
        // closed, and the second call opens it and places the slider. Each round leaves it open
        // for the next.
        pause->askForPause();
        Config::Quality = q;
        pause->askForPause();
        EXPECT_FLOAT_EQ(slider->value, v);
    }
}

TEST_F(Screens, WinScreenLightsTheStarsGrowsThemAndChimesPerStar) {
    // The rounds build on each other, as stored stars carry over. Winning 1, 2 and then 3 stars
    // brings the total to 1, 2 and 3, not to 1 + 2 + 3 = 6.
    for (int stars = 1; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        Mission(4, Config::mstepEnd);
        Config::Step = Config::stepWinMission;
        Config::winNbStar = stars;
        Config::winScore = "42.5";
        win->showWin(true);
        Frames(1);
        EXPECT_TRUE(Get<AudioSource>("Dialogs/WinBox/WinSound")->isPlaying());
        EXPECT_EQ(Shown(), "") << "the dialog opens a second later";
        // With the frame above this makes 61 frames, just over the one-second delay, so the stars
        // are caught before they start to grow.
        Seconds(1.f);
        ASSERT_EQ(Shown(), "WinUI");
        EXPECT_EQ(Progress::BestStars(4), stars);
        EXPECT_EQ(Config::STARS, stars) << "each better result adds only its gain";
        const char* names[3] = {"Star1", "Star2", "Star3"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Get<UIImage>(kWin + names[i])->sprite, i < stars ? "img/star_on" : "img/star_off");
        EXPECT_EQ(Obj(kWin + "Star1")->transform()->localScale().x, 0.f);
        EXPECT_EQ(win->chimesPlayed(), 0);
        Seconds(0.5f);
        EXPECT_EQ(win->chimesPlayed(), 1);
        // A quarter second is 15 frames, which catches the second star partway through its growth;
        // the wide bounds below don't depend on the exact curve.
        Seconds(0.25f);  // growing and turning, the middle star the other way
        const float s = Obj(kWin + "Star2")->transform()->localScale().x;
        EXPECT_GT(s, 0.1f);
        EXPECT_LT(s, 0.9f);
        const float z1 = glm::eulerAngles(Obj(kWin + "Star1")->transform()->localRotation()).z;
        const float z2 = glm::eulerAngles(Obj(kWin + "Star2")->transform()->localRotation()).z;
        // The angles are in radians; equal size with opposite sign means that the two stars turn
        // in step but in opposite directions.
        EXPECT_NEAR(z1, -z2, 1e-3f);
        EXPECT_GT(std::fabs(z1), 0.1f);
        Seconds(1.f);
        // Unlit stars grow to full size as well, but only lit ones chime: with one star won, Star3
        // still ends at scale 1 and the count stays at 1.
        EXPECT_EQ(win->chimesPlayed(), stars);
        EXPECT_EQ(win->StepDraw, 0);
        EXPECT_EQ(Obj(kWin + "Star3")->transform()->localScale(), Vec3(1, 1, 1));
        // The line is put together from the mission record's own label and unit around the score
        // text.
        EXPECT_EQ(TextOf(kWin + "Score"), Config::currentMISSION->starmsg + " : 42.5 " + Config::currentMISSION->starunite);
        EXPECT_EQ(Get<Write>("Main Camera")->msgMission, FPLocalization::TS("mission_complete"));
        win->showWin(false);
        EXPECT_EQ(Shown(), "");
    }
}

TEST_F(Screens, ReplayThatDoesNotBeatTheBestStoresNothing) {
    Mission(12, Config::mstepEnd);
    for (auto [won, best, total] : {std::tuple{2, 2, 2}, std::tuple{1, 2, 2}, std::tuple{3, 3, 3}}) {
        // Results accumulate across the rounds: 2 stars set best and total to 2, a replay with 1
        // changes neither, and 3 adds only the missing one, for a total of 3.
        Config::winNbStar = won;
        win->showWin(true);
        // The result is checked after the dialog's one-second delay, when the win has been
        // recorded.
        Seconds(1.1f);
        EXPECT_EQ(Progress::BestStars(12), best);
        EXPECT_EQ(Prefs::GetInt("stars"), total);
        win->showWin(false);
    }
}

TEST_F(Screens, LoseScreenSaysWhatHappenedAndOffersWhatFits) {
    struct Case {
        const char* what;
        int missionStep;
        bool abortShown;
        const char* retryKey;
    };
    for (const Case& c : {Case{"mission failed", 2, true, "retry_mission"}, Case{"crash in free flight", 0, false, "respawn"}}) {
        SCOPED_TRACE(c.what);
        Mission(4, c.missionStep);
        Write* w = Get<Write>("Main Camera");
        // The reason has to be set before showLost, because the message checked below joins it to
        // the failure line with a line break.
        w->hasFailedExplication = true;
        w->failedExplication = FPLocalization::TS("touched_ring");
        lost->showLost(true);
        // 0.9 s is 54 frames and 0.2 s another 12, so the two checks stand on either side of the
        // one-second delay.
        Seconds(0.9f);
        EXPECT_EQ(Shown(), "");
        Seconds(0.2f);
        ASSERT_EQ(Shown(), "LostUI");
        // Free flight has no mission to abandon, so Abort is hidden and the other button's label
        // becomes the respawn text.
        EXPECT_EQ(Obj(kLost + "Abort")->activeSelf(), c.abortShown);
        EXPECT_EQ(TextOf(kLost + "Retry/Label"), FPLocalization::TS(c.retryKey));
        EXPECT_EQ(w->msgMission, FPLocalization::TS("mission_fail") + "\n" + FPLocalization::TS("touched_ring"));
        EXPECT_EQ(w->colorMission, w->colorRouge);
        EXPECT_TRUE(Get<AudioSource>("Dialogs/LostBox/LostSound")->isPlaying());
        lost->showLost(false);
        EXPECT_EQ(Shown(), "");
    }
}

TEST_F(Screens, LoadingScreenShowsTheMissionAndGoOnTheFirstFrame) {
    struct Case {
        int id;
        size_t title, description;
    };
    Prefs::SetInt("mission_1", 2);
    // Title and description rows are normally the id minus one, as with 27 and 26, but 41 uses row
    // 0 like mission 1. Mission 27 comes after the two with stars, so it also shows that lit stars
    // go dark again.
    for (const Case& c : {Case{4, 3, 3}, Case{1, 0, 0}, Case{41, 0, 0}, Case{27, 26, 26}}) {
        SCOPED_TRACE(c.id);
        Mission(c.id, Config::mstepLoading);
        Config::Step = Config::stepLoadingMission;
        loading->showLoadingMission(true, 0);
        EXPECT_EQ(Shown(), "LoadingUI");
        // Checked before any frame has run: the call itself shows the loading button, and the
        // following frame swaps it for Go.
        EXPECT_FALSE(Obj(kLoad + "BtGo")->activeSelf());
        EXPECT_TRUE(Obj(kLoad + "BtLoading")->activeSelf());
        Frames(1);
        EXPECT_TRUE(Obj(kLoad + "BtGo")->activeSelf());
        EXPECT_FALSE(Obj(kLoad + "BtLoading")->activeSelf());
        EXPECT_EQ(TextOf(kLoad + "NbMission"), FPLocalization::Item("level_titles", c.title));
        const std::string list = "level_description_" + std::to_string(c.description);
        EXPECT_EQ(TextOf(kLoad + "Objective"), FPLocalization::Item(list, 0));
        EXPECT_EQ(TextOf(kLoad + "Label3"), FPLocalization::Item(list, 3));
        // Records 1 and 41 share their stars.
        const int lit = (c.id == 1 || c.id == 41) ? 2 : 0;
        EXPECT_EQ(Get<UIImage>(kLoad + "Star2")->sprite, lit >= 2 ? "img/star_on" : "img/star_off");
        EXPECT_EQ(Get<UIImage>(kLoad + "Star3")->sprite, "img/star_off");
        loading->showLoadingMission(false, 0);
        EXPECT_EQ(Shown(), "");
    }
}

TEST(ScreenTexts, GoalLinesByKind) {
    // Gives the second and third star different signs and limits, so a line built from the wrong
    // star's fields cannot match. The limits also cover number formatting: 38 prints without
    // decimals, 2.5 with one.
    auto rec = [](int type, float opt1) {
        OneMission m;
        m.Type = type;
        m.opt1 = opt1;
        m.starmsg = "Time";
        m.starunite = "sec";
        m.starsigne2 = "<=";
        m.starsigne3 = "<";
        m.star2 = 38;
        m.star3 = 2.5f;
        return m;
    };
    struct Case {
        const char* what;
        OneMission m;
        int n;
        std::string line;
    };
    // Without a text table every key reads "?".
    for (const Case& c : {Case{"goal 1", rec(2, 0), 1, ": ?"}, Case{"goal 2", rec(2, 0), 2, ": Time <= 38 sec"},
                          Case{"goal 3", rec(2, 0), 3, ": Time < 2.5 sec"},
                          Case{"rings not to touch", rec(Config::typeCheckpoint, 0), 3, ": ?"},
                          Case{"timed rings", rec(Config::typeCheckpoint, 1), 3, ": Time < 2.5 sec"},
                          Case{"truck", rec(Config::typeTruck, 0), 3, ": ?"},
                          Case{"docking", rec(Config::typeDockerBoat, 0), 3, ": ?"},
                          Case{"docking, two stars", rec(Config::typeDockerBoat, 0), 2, ": Time <= 38 sec"}}) {
        SCOPED_TRACE(c.what);
        // Goal 1 is a text from the table. Goals 2 and 3 compare a score, except that truck,
        // docking and untimed ring missions take a text for goal 3. For rings, opt1 decides: 0
        // gives the text, 1 the time limit.
        EXPECT_EQ(ScreenUtil::GoalLine(c.m, c.n), c.line);
    }
}

TEST_F(Screens, BackKeyAndConfirmByState) {
    GameObject* game = GameObject::Create("Game");
    auto* g = game->AddComponent<MyGame>();
    // The added component gets one frame before mustWait is cleared by hand and the first key is
    // sent.
    Frames(1);
    g->mustWait = false;
    Config::Step = Config::stepInGame;

    Key(KeyCode::Escape);
    EXPECT_EQ(Config::Step, Config::stepPause);
    EXPECT_EQ(Shown(), "PauseUI");
    // The same key closes what it opened: Back goes through pause and returns to the flight.
    Key(KeyCode::Escape);
    EXPECT_EQ(Config::Step, Config::stepInGame);
    EXPECT_EQ(Shown(), "");

    struct Case {
        const char* what;
        int step;
        std::function<void(Screens&)> open;
        std::vector<KeyCode> keys;
        // An empty list is an expectation too: the keys must not reach the manager at all.
        std::vector<std::string> calls;
    };
    auto openLoading = [](Screens& s) {
        // Unlike the openers in the tap test, these leave Config::Step alone; the loop sets it
        // from the case before opening.
        s.loading->showLoadingMission(true, 0);
        s.Frames(2);
    };
    auto openWin = [](Screens& s) {
        s.win->showWin(true);
        s.Seconds(1.1f);
    };
    auto openLost = [](Screens& s) {
        s.lost->showLost(true);
        s.Seconds(1.1f);
    };
    // The arrow cases show what is selected on opening: Continue on the win screen, with Replay to
    // its left, and Retry on the lose screen, with Abort to its right. Back follows its own rule:
    // it continues after a win but does nothing after a loss.
    const std::vector<Case> cases = {
        {"loading: Back aborts", Config::stepLoadingMission, openLoading, {KeyCode::Escape}, {"onClickAbortMission"}},
        {"loading: Return is Go", Config::stepLoadingMission, openLoading, {KeyCode::Return}, {"onClickLaunchMission"}},
        {"win: Back continues", Config::stepWinMission, openWin, {KeyCode::Escape}, {"onClickWinEndMission"}},
        {"win: Return continues", Config::stepWinMission, openWin, {KeyCode::Return}, {"onClickWinEndMission"}},
        {"win: left then Return replays", Config::stepWinMission, openWin, {KeyCode::LeftArrow, KeyCode::Return},
         {"onClickRetryMission"}},
        {"lose: Back does nothing", Config::stepFinFailed, openLost, {KeyCode::Escape}, {}},
        {"lose: Return retries", Config::stepFinFailed, openLost, {KeyCode::Return}, {"onClickLostEndRetry"}},
        {"lose: right then Return aborts", Config::stepFinFailed, openLost, {KeyCode::RightArrow, KeyCode::Return},
         {"onClickLostEndAbort"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission(4, Config::mstepInGame);
        Config::Step = c.step;
        c.open(*this);
        // Cleared after opening, so only calls caused by the keys are compared.
        RecordingManager::calls.clear();
        // Each Key runs two frames, so an arrow has moved the selection before Return confirms it.
        for (KeyCode k : c.keys) Key(k);
        EXPECT_EQ(RecordingManager::calls, c.calls);
        dialogs->showPause(false);
    }
}
