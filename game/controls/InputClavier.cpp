#include "game/controls/InputClavier.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/controls/GuiButton.h"
#include "game/controls/GuiPad.h"
#include "game/controls/PlayerMoveCopter2.h"

using namespace wf;

void InputClavier::StartMe() {
    if (GameObject* g = GameObject::FindIncludingInactive("CenterPad")) padCenterPad = g->GetComponent<GuiPad>();
    if (GameObject* g = GameObject::FindIncludingInactive("MapButton")) buttonMap = g->GetComponent<GuiButtonRect>();
    playerMove = GetComponent<PlayerMoveCopter2>();
}

void InputClavier::UpdateMe() {
    if (!playerMove) return;
    // Axes: forward, turn, strafe, then altitude, so the strafe lock-out sees the altitude
    // value of the previous frame. A stick whose action a --script run drives directly keeps
    // the scripted value (the automation flies with raw action values).
    const bool scriptedRight = Input::ActionOverride("RightPad").has_value();
    const bool scriptedLeft = Input::ActionOverride("LeftPad").has_value();
    if (!scriptedRight) {
        playerMove->Forward(Input::GetAxis("Vertical"));
        playerMove->Turn(Input::GetAxis("Horizontal"));
    }
    if (!scriptedLeft) {
        playerMove->Strafe(Input::GetAxis("Horizontal2"));
        playerMove->Altitude(Input::GetAxis("Vertical2"));
    }

    Vec2 m = Input::mousePosition();
    // M opens and closes the level map from the keyboard.
    if (Input::GetKeyDown(KeyCode::M)) {
        goingMap = !goingMap;
        playerMove->ShowMap(goingMap);
    } else if (Input::GetMouseButtonDown(0) && goingMap) {
        playerMove->ShowMap(false);
        goingMap = false;
    } else if (Input::GetMouseButtonDown(0) && buttonMap && buttonMap->touchZone.Contains(m)) {
        playerMove->ShowMap(true);
        goingMap = true;
    } else {
        if (Input::GetMouseButtonDown(0) && padCenterPad && padCenterPad->touchZone.Contains(m)) {
            demiTourOldX = previousX = m.x;
            demiTourOldY = previousY = m.y;
            leftClick = true;
            playerMove->ResetView(false);
        } else if (Input::GetMouseButtonUp(0)) {
            leftClick = false;
            playerMove->ResetView(true);
        }
        if (leftClick) {
            // Moving the mouse up pitches the view down, moving it right turns it right.
            if (previousY != 0.f)
                playerMove->RotateView((previousY - m.y) * TOUCH_SCALE_FACTOR, (m.x - previousX) * TOUCH_SCALE_FACTOR);
            previousX = m.x;
            previousY = m.y;
        }
    }

    if (Input::GetButtonDown("Brake")) playerMove->SecondBT();
}

void InputClavier::Reflect(TypeBuilder<InputClavier>& t) {
    t.Field("TOUCH_SCALE_FACTOR", &InputClavier::TOUCH_SCALE_FACTOR);
}

WF_COMPONENT(InputClavier)
