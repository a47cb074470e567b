/*
 * Passes touches to the map and mission tool buttons, then turns their status into calls on
 * PlayerMoveCopter2, adding tilt steering in pad mode 2. StartMe looks up the scene objects and
 * subscribes to the Fire action; OnDestroy ends that subscription.
 */
#include "game/controls/InputTactil.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/controls/GuiButton.h"
#include "game/controls/GuiPad.h"
#include "game/controls/InputControls.h"
#include "game/controls/InputGyro.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

namespace {
// Gives null when the object does not exist, so users of the result check it first.
template <class T> T* FindOn(const char* name) {
    GameObject* g = GameObject::FindIncludingInactive(name);
    return g ? g->GetComponent<T>() : nullptr;
}
}  // namespace

void InputTactil::StartMe() {
    playerMove = GetComponent<PlayerMoveCopter2>();
    inGyro = GetComponent<InputGyro>();
    padCenterPad = FindOn<GuiPad>("CenterPad");
    buttonBreak = FindOn<GuiButton>("SecondButton");
    padLeftPad = FindOn<GuiPadXY>("LeftPad");
    padRightPad = FindOn<GuiPadXY>("RightPad");
    buttonMap = FindOn<GuiButtonRect>("MapButton");
    if (::InputControls* controls = HelicopterController::InputControls()) {
        Ptr<PlayerMoveCopter2> move = playerMove;
        // The handler captures the flight component rather than this object; this is passed only
        // as the owner key for removal.
        controls->Player().Fire()->started.Add(
            [move](const InputActionCallbackContext&) {
                if (move) move->SecondBT();
            },
            this);
        fireSubscribed_ = true;
    }
}

void InputTactil::OnDestroy() {
    if (fireSubscribed_)
        if (::InputControls* controls = HelicopterController::InputControls())
            if (controls->asset()) controls->Player().Fire()->started.RemoveOwner(this);
    fireSubscribed_ = false;
}

void InputTactil::UpdateMe() {
    if (!playerMove) return;
    for (const Touch& t : Input::touches()) {
        // The closing touch is kept from the map button, where a press could open the map again at
        // once.
        if (MapActive && t.phase == TouchPhase::Began) {
            // A new touch while the full map is open only closes it.
            playerMove->ShowMap(false);
            MapActive = false;
        } else if (buttonMap) {
            buttonMap->UpdateMe(t);
        }
        if (buttonBreak) buttonBreak->UpdateMe(t);
    }

    if (Config::PadMode == 2 && inGyro) {
        inGyro->UpdateMe();
        playerMove->Turn(inGyro->pitch);
        playerMove->Forward(inGyro->roll);
    }

    // Status is read once all touches are in. A release resets the button for the next press.
    if (buttonBreak) {
        if (buttonBreak->status == Config::touchUp) buttonBreak->ResetButton();
        else if (buttonBreak->status == Config::touchDown) playerMove->SecondBT();
    }
    if (buttonMap) {
        if (buttonMap->status == Config::touchUp) {
            buttonMap->ResetButton();
        } else if (buttonMap->status == Config::touchDown) {
            playerMove->ShowMap(true);
            MapActive = true;
        }
    }
}

void InputTactil::Reflect(TypeBuilder<InputTactil>& t) {
    t.Field("TOUCH_SCALE_FACTOR", &InputTactil::TOUCH_SCALE_FACTOR);
}

WF_COMPONENT(InputTactil)
