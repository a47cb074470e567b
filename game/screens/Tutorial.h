#pragma once
// The flying lesson that runs over the tutorial's ring course: a timed sequence of coaching
// messages, a pointing hand over the control to try, waiting until the player has used it.
// It forces the simple control scheme for the run and marks the tutorial as done in storage as
// soon as it starts, so a player who quits during it is not sent through it again; the
// player's own scheme is back once the lesson's mission is over. The course,
// its stars and its pad are the ring course's (CheckMain on the same object).
//
// UIActive: each time its object is shown, stores the odometer, the top speed and the fuel.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

class Write;
class ManageGUI;
class HelicopterController;
class CameraMove;
class CheckMain;
class ToolBoard;
namespace wf {
class Texture;
}

class Tutorial : public wf::Component {
public:
    bool isActive = true;
    int Step = 0;  // 0 to 12
    std::string msg1, msg2, msg22, msg3, msg4, msg5, msg6, msg7, msgOK;
    float WAITOK = 2.f;
    float WAITCONTROL = 6.f;
    wf::Ptr<wf::GameObject> guiHand;      // the pointing hand (shown over the control to try)
    wf::Res<wf::Texture> handTexture;     // drawn over the control when there is no hand object
    wf::Res<wf::Texture> keyTexture;      // behind the keys of the step, on a keyboard
    wf::Ptr<wf::Transform> ForceHeliPos;  // where the helicopter goes if the course was not started
    float count0 = 0.f;
    bool once = true;
    bool checkControlOK = false;
    wf::Ptr<Write> myWrite;
    wf::Ptr<ManageGUI> myGui;
    wf::Ptr<HelicopterController> myHeli;
    wf::Ptr<CameraMove> myCam;
    wf::Ptr<CheckMain> myCheck;

    void ResetVariable();
    void EndTutorial();
    void ForcePosition();
    bool handShown() const { return handShown_; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnGUI() override;
    void OnDestroy() override;
    // Where the hand points (screen pixels, origin top-left) in the current step.
    wf::Vec2 HandPoint() const;
    // The keys of the current step's control on a keyboard ("W / S"), empty on a touch screen
    // or when the step has none.
    std::string KeyHint() const;
    static void Reflect(wf::TypeBuilder<Tutorial>& t);

private:
    void Post(const std::string& m, float delay);
    void PostOK();
    void ShowHand(bool show);
    void Next();
    // The control rule: true when the step is over.
    bool ControlRule(float dt);
    static std::string KeysOf(bool leftStick, const char* partA, const char* partB);
    bool handShown_ = false;
};

class UIActive : public wf::Component {
public:
    wf::Ptr<wf::GameObject> myPlayer;
    wf::Ptr<ToolBoard> myTool;
    void OnEnable() override;
    static void Reflect(wf::TypeBuilder<UIActive>& t);
};
