/*
 * Shows the fire button only for matching mission types, feeds it the frame's touches and turns a
 * press into the shared OnFireButtonClick event. Awake has to prepare the button before Update can
 * use it.
 */
#include "game/controls/InputController.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/controls/GuiButton.h"
#include "game/controls/MissionTool.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"

using namespace wf;

GameEvent InputController::OnFireButtonClick;

// Both bounds are exclusive: 34 and 41 show the button, 33 and 42 do not.
bool InputController::FireButtonShownFor(int type) { return type > 33 && type < 42; }

void InputController::OnClickFire() {
    if (Config::DEBUG) AnselUtils::Log("点击 OnFireButtonClick");
    OnFireButtonClick.Raise();
}

void InputController::Awake() {
    if (fireButton) {
        button_ = fireButton->GetComponent<GuiButton>();
        if (button_) button_->StartMe();
        hasClickHandler_ = true;
    }
}

void InputController::Update() {
    if (!fireButton) return;
    bool show = FireButtonShownFor(RunningMissionType());
    if (fireButton->activeSelf() != show) fireButton->SetActive(show);
    // A hidden button gets no touches, so it cannot fire.
    if (!show || !hasClickHandler_ || !button_) return;
    // The button is pressed by any touch (the mouse acts as a touch on the desktop).
    for (const Touch& t : Input::touches()) button_->UpdateMe(t);
    // Status is read after all touches are fed in, so one frame raises the event at most once from
    // here.
    if (button_->status == Config::touchDown) OnClickFire();
    if (button_->status == Config::touchUp) button_->ResetButton();
}

// The event is static and would outlive this object, so its subscribers are dropped here,
// including those added by other classes.
void InputController::OnDestroy() { OnFireButtonClick.Clear(); }

void InputController::Reflect(TypeBuilder<InputController>& t) {
    t.Field("fireButton", &InputController::fireButton);
    t.Method("OnClickFire", &InputController::OnClickFire);
}

WF_COMPONENT(InputController)
