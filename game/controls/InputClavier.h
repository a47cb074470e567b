#pragma once
// Desktop input adapter: keyboard and game-pad axes into the curved flight input, mouse drag
// on the camera pad, map button, and the "Brake" button for the mission tool. Called by
// MyGame once per frame, after the flight component copied the input actions.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class GuiPad;
class GuiButton;
class GuiButtonRect;
class PlayerMoveCopter2;

class InputClavier : public wf::Component {
public:
    float previousX = 0.f, previousY = 0.f;
    float demiTourOldY = 0.f, demiTourOldX = 0.f;
    bool leftClick = false;
    float TOUCH_SCALE_FACTOR = 0.2f;  // degrees of view per pixel of mouse motion
    wf::Ptr<GuiPad> padCenterPad;
    wf::Ptr<GuiButton> buttonCamera;
    wf::Ptr<GuiButtonRect> buttonMap;
    bool goingMap = false;
    wf::Ptr<PlayerMoveCopter2> playerMove;

    void StartMe();
    void UpdateMe();

    static void Reflect(wf::TypeBuilder<InputClavier>& t);
};
