#pragma once
// The flight map's global flight state: intro or plain start, the one-second wait before the
// controls appear, the per-frame platform input adapter, and the Back key (Escape).
//
// Put it on the player helicopter after HelicopterController (with PlayerMoveCopter2 and the
// adapters): components of one object update in order, so the adapter's curved values are
// written after the flight component copied the input actions in the same frame.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class InputClavier;
class InputTactil;

class MyGame : public wf::Component {
public:
    wf::Ptr<InputClavier> inClavier;
    wf::Ptr<InputTactil> inTactil;
    wf::Ptr<wf::Component> pauseMenu;  // PauseGui on "PauseBox"
    wf::Ptr<wf::GameObject> allControl;
    float wait2sec = 0.f;
    bool mustWait = true;

    // What the Back key does in the current state (also reachable as a method by name).
    void BackKey();
    // Pauses or resumes through the pause screen; while the map has no pause screen a plain
    // pause (time stopped, controls hidden, sound paused) stands in for it.
    static void AskForPause(wf::Component* pauseGui);

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Reflect(wf::TypeBuilder<MyGame>& t);
};
