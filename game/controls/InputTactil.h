#pragma once
// Touch-device input adapter: the second (tool) button and the map button from the raw
// touches, tilt flight in gyroscope mode, and the Fire action for the tool. The sticks do not
// pass through here: the on-screen sticks feed the input actions directly.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class GuiPad;
class GuiPadXY;
class GuiButton;
class GuiButtonRect;
class InputGyro;
class PlayerMoveCopter2;

class InputTactil : public wf::Component {
public:
    wf::Ptr<GuiPadXY> padLeftPad, padRightPad;
    wf::Ptr<GuiButtonRect> buttonMap;
    wf::Ptr<GuiPad> padCenterPad;
    wf::Ptr<GuiButton> buttonBreak;  // the second button
    float demiTourOldY = 0.f, demiTourOldX = 0.f, previousX = 0.f, previousY = 0.f;
    float TOUCH_SCALE_FACTOR = 0.2f;
    int buttonAction = 0;
    wf::Ptr<InputGyro> inGyro;
    wf::Ptr<PlayerMoveCopter2> playerMove;
    bool MapActive = false;

    void StartMe();
    void UpdateMe();

    void OnDestroy() override;

    static void Reflect(wf::TypeBuilder<InputTactil>& t);

private:
    bool fireSubscribed_ = false;
};
