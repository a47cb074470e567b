/*
 * Drives a flight map through Config::Step. Awake picks the intro or the plain start, Start finds
 * the input adapter and hides the controls, and Update waits just over a second before showing
 * them and entering stepInGameButNotReady. After that wait logic, each Update runs one adapter and
 * then checks for Back, whose effect depends on Step. A pause goes to the pause screen if there is
 * one; otherwise AskForPause does the work itself.
 */
#include "game/core/MyGame.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "game/controls/InputClavier.h"
#include "game/controls/InputTactil.h"
#include "game/controls/Receivers.h"
#include "game/core/Config.h"

using namespace wf;

namespace {
// The adapters live on the player helicopter; MyGame normally sits there too.
template <class T> T* FindAdapter(const Component* self) {
    // The component's own object wins; "Player" is searched only when the adapter is not there.
    if (T* t = self->GetComponent<T>()) return t;
    if (GameObject* p = GameObject::Find("Player")) return p->GetComponent<T>();
    return nullptr;
}

// The game pad's Back and Start buttons act as the device's Back key.
bool PadPressed(PadButton b) {
    const GamepadState& pad = Input::gamepad();
    // True only in the frame the button goes down, so holding it does not pause and resume
    // repeatedly.
    return pad.connected && pad.buttons[int(b)] && !pad.prevButtons[int(b)];
}

void CallOn(const char* object, const char* method) {
    Component* c = FindReceiver(object, method);
    if (!c) {
        Log::Warn("MyGame: nothing on \"{}\" answers {}", object, method);
        return;
    }
    c->CallMethod(method);
}
}  // namespace

void MyGame::Awake() {
    // Without an IntroCam object nothing would end the intro state, so such a map starts in
    // stepRotation even when the intro is still due.
    Config::Step = (Config::showIntro && GameObject::FindIncludingInactive("IntroCam")) ? Config::stepIntroCam : Config::stepRotation;
    Config::showIntro = false;  // the intro plays once per process
    Config::winNbStar = 0;
    // A pause from the previous scene may have left the listener paused.
    if (!Config::muteAll) AudioListener::SetPause(false);
    if (GameObject* canvas = GameObject::FindIncludingInactive("Canvas")) canvas->SetActive(false);
}

void MyGame::Start() {
    // Only one adapter is looked up, so the other pointer stays null and Update can choose by
    // testing them.
    if (Application::IsTouchDevice()) {
        inTactil = FindAdapter<InputTactil>(this);
        if (inTactil) inTactil->StartMe();
        else Log::Error("MyGame: no InputTactil on the player helicopter: touch input is off");
    } else {
        inClavier = FindAdapter<InputClavier>(this);
        if (inClavier) inClavier->StartMe();
        else Log::Error("MyGame: no InputClavier on the player helicopter: keyboard curves are off");
    }
    // May be null; AskForPause then searches again at the moment of the pause.
    pauseMenu = FindReceiver("PauseBox", "askForPause");
    if (Config::PadMode == 2)
        if (GameObject* right = GameObject::FindIncludingInactive("RightPad")) right->SetActive(false);
    // Without a touch screen the desktop adapter flies from the keyboard and game pad and
    // overwrites the sticks every frame: on-screen sticks would only be dead pictures there.
    if (!Application::IsTouchDevice())
        for (const char* pad : {"LeftPad", "RightPad"})
            if (GameObject* g = GameObject::FindIncludingInactive(pad)) g->SetActive(false);
    if (GameObject* second = GameObject::FindIncludingInactive("SecondButton")) second->SetActive(false);
    allControl = GameObject::FindIncludingInactive("AllControls");
    // Hidden until the wait in Update is over.
    if (allControl) allControl->SetActive(false);
    Config::showGUI = false;
    wait2sec = 0.f;
    mustWait = true;
}

void MyGame::Update() {
    // The wait does not start to count while the intro is running.
    if (mustWait && Config::Step != Config::stepIntroCam) {
        wait2sec += Time::deltaTime();
        if (wait2sec > 1.f) {
            if (allControl) allControl->SetActive(true);
            Config::showGUI = true;
            Config::Step = Config::stepInGameButNotReady;
            // Config outlives the scene, so LastStep could still hold a state from an earlier
            // flight.
            Config::LastStep = Config::stepInGameButNotReady;
            mustWait = false;
        }
    }
    if (inTactil) inTactil->UpdateMe();
    else if (inClavier) inClavier->UpdateMe();
    Trace::Set("game.Step", Config::Step);

    if (Input::GetKeyDown(KeyCode::Escape) || PadPressed(PadButton::Back) || PadPressed(PadButton::Start)) BackKey();
}

void MyGame::AskForPause(Component* pauseGui) {
    if (!pauseGui) pauseGui = FindReceiver("PauseBox", "askForPause");
    if (pauseGui) {
        // The pause screen then does everything; the plain pause below must not run as well.
        pauseGui->CallMethod("askForPause");
        return;
    }
    // Static because pausing and resuming are separate calls: it remembers whether the controls
    // were visible, so resuming during the start wait does not show them early.
    static bool controlsWereActive = false;
    GameObject* controls = GameObject::FindIncludingInactive("AllControls");
    if (Config::Step == Config::stepPause) {
        if (controls && controlsWereActive) controls->SetActive(true);
        Config::showGUI = true;
        Time::SetTimeScale(1.f);
        if (!Config::muteAll) AudioListener::SetPause(false);
        // The intro is not resumed; the flight goes on from stepRotation.
        Config::Step = Config::LastStep == Config::stepIntroCam ? Config::stepRotation : Config::LastStep;
    } else {
        // Saved before Step is overwritten, or the resume would have no state to return to.
        Config::LastStep = Config::Step;
        Config::Step = Config::stepPause;
        controlsWereActive = controls && controls->activeSelf();
        if (controls) controls->SetActive(false);
        Config::showGUI = false;
        Time::SetTimeScale(0.f);
        AudioListener::SetPause(true);
    }
}

void MyGame::BackKey() {
    switch (Config::Step) {
        // The flight is over, so Back is ignored.
        case Config::stepFin:
        case Config::stepFinFailed:
            break;
        case Config::stepIntroCam:
            // Leaves the intro state first, which lets the wait in Update begin, then tells the
            // camera to clear its intro.
            Config::Step = Config::stepRotation;
            CallOn("Main Camera", "Clear");
            break;
        case Config::stepLoadingMission:
            CallOn("Missions", "onClickAbortMission");
            break;
        case Config::stepWinMission:
            CallOn("Missions", "onClickWinEndMission");
            break;
        // Includes stepPause, so with the plain pause a second press resumes.
        default:
            AskForPause(pauseMenu.get());
            break;
    }
}

void MyGame::Reflect(TypeBuilder<MyGame>& t) {
    t.Field("wait2sec", &MyGame::wait2sec);
    t.Field("mustWait", &MyGame::mustWait);
    t.Method("BackKey", &MyGame::BackKey);
}

WF_COMPONENT(MyGame)
