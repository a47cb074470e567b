#pragma once
// On-screen fire button of the mission tool. Shown only while a mission with a hanging or
// firing tool runs; a press raises the class-wide OnFireButtonClick, which PlayerMoveCopter2
// (and anyone else) may subscribe to.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "game/controls/GameEvent.h"

class GuiButton;

class InputController : public wf::Component {
public:
    // The button object (a touch-zone button drawn on screen), assigned in the scene.
    wf::Ptr<wf::GameObject> fireButton;

    static GameEvent OnFireButtonClick;

    // Whether the fire button shows for a running mission type (34..41).
    static bool FireButtonShownFor(int missionType);
    // The click handler: logs and raises OnFireButtonClick.
    void OnClickFire();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(wf::TypeBuilder<InputController>& t);

private:
    bool hasClickHandler_ = false;
    wf::Ptr<GuiButton> button_;
};
