#include "game/screens/Tutorial.h"

#include "engine/audio/AudioSource.h"
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Application.h"
#include "engine/input/InputActions.h"
#include "game/controls/GuiPad.h"
#include "game/controls/InputControls.h"
#include "game/controls/ManageGUI.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/missions/CheckMain.h"
#include "game/screens/Write.h"
#include "game/view/CameraMove.h"
#include "game/view/ToolBoard.h"

using namespace wf;

namespace {
bool PointerPressed() {
    if (Input::GetMouseButtonDown(0)) return true;
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began) return true;
    return false;
}
}  // namespace

void Tutorial::Reflect(TypeBuilder<Tutorial>& t) {
    t.Field("WAITOK", &Tutorial::WAITOK)
        .Field("WAITCONTROL", &Tutorial::WAITCONTROL)
        .Field("guiHand", &Tutorial::guiHand)
        .Field("handTexture", &Tutorial::handTexture)
        .Field("keyTexture", &Tutorial::keyTexture)
        .Field("ForceHeliPos", &Tutorial::ForceHeliPos);
    t.Method("EndTutorial", &Tutorial::EndTutorial).Method("ForcePosition", &Tutorial::ForcePosition);
}

void Tutorial::Start() {
    Config::PadMode = 0;  // the simple scheme for this run; the stored choice is kept
    if (!myCheck) myCheck = GetComponent<CheckMain>();
    Config::missionTutorial = false;
    Prefs::SetInt("tutorial", 0);
    Prefs::Save();
    const char* list = "level_help_message_tutorial";
    std::string* msgs[] = {&msg1, &msg2, &msg22, &msg3, &msg4, &msg5, &msg6, &msg7, &msgOK};
    for (size_t i = 0; i < 9; ++i) *msgs[i] = FPLocalization::Item(list, i);
    if (GameObject* cam = GameObject::Find("Main Camera")) {
        myWrite = cam->GetComponent<Write>();
        myCam = cam->GetComponent<CameraMove>();
    }
    if (GameObject* g = GameObject::Find("GuiControl")) myGui = g->GetComponent<ManageGUI>();
    if (GameObject* p = GameObject::Find("Player")) myHeli = p->GetComponent<HelicopterController>();
    isActive = true;
    Step = 0;
    ResetVariable();
    if (myWrite) myWrite->InstructionBegin();
}

void Tutorial::ResetVariable() {
    count0 = 0.f;
    ShowHand(false);
    once = true;
    checkControlOK = false;
}

void Tutorial::ShowHand(bool show) {
    handShown_ = show;
    if (guiHand) guiHand->SetActive(show);
}

void Tutorial::Post(const std::string& m, float delay) {
    if (!once) return;
    once = false;
    if (myWrite) myWrite->InstructionMsg(m, 0.f, delay);
}

void Tutorial::PostOK() {
    if (!once) return;
    once = false;
    if (myWrite) myWrite->InstructionMsg(msgOK, 0.f, 0.15f);
}

void Tutorial::Next() {
    ++Step;
    ResetVariable();
}

bool Tutorial::ControlRule(float dt) {
    count0 += dt;
    if ((count0 > WAITCONTROL && checkControlOK) || count0 > 2.f * WAITCONTROL) {
        Next();
        if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
        return true;
    }
    return false;
}

void Tutorial::Update() {
    Trace::Set("tutorial.step", Step);
    if (!isActive) return;
    const float dt = Time::deltaTime();
    // A click on the pause screen's buttons is no tap on the game.
    if ((Step == 0 || Step == 1) && Config::Step != Config::stepPause && PointerPressed()) {
        Next();
        return;
    }
    auto waitOK = [&] {
        PostOK();
        count0 += dt;
        if (count0 > WAITOK) Next();
    };
    // A control step: the hand over the control, the message, then the control rule.
    auto tryControl = [&](const std::string& msg, bool used) {
        ShowHand(true);
        Post(msg, 0.3f);
        if (used) checkControlOK = true;
        ControlRule(dt);
    };
    const bool turned = myHeli && myHeli->forceRight != 0.f;
    switch (Step) {
        case 0:
            count0 += dt;
            if (count0 > 1.f) Post(msg1, 0.3f);
            if (count0 > 8.f) Next();
            break;
        case 1:
            Post(msg2, 0.3f);
            count0 += dt;
            if (count0 > 8.f) Next();
            break;
        case 2: tryControl(msg22, myCam && myCam->rotateView != Vec3(0.f)); break;
        case 4: tryControl(msg3, myHeli && myHeli->forceAltitude != 0.f); break;
        case 6: tryControl(msg4, true); break;  // ends after WAITCONTROL whatever the player does
        case 8: tryControl(msg5, turned); break;
        case 10: tryControl(msg6, turned); break;
        case 11:
            Post(msg7, 0.15f);
            count0 += dt;
            if (count0 > WAITCONTROL) {
                Next();
                EndTutorial();
            }
            break;
        case 3:
        case 5:
        case 7:
        case 9: waitOK(); break;
        default: break;
    }
}

// Where the hand points, in screen pixels (origin top-left): the middle of the control the step
// is about when it is on screen (the camera-drag zone, the left or the right stick), else the
// side of the screen that control has on a phone, above the instruction line.
Vec2 Tutorial::HandPoint() const {
    const float w = float(Screen::width()), h = float(Screen::height());
    auto middle = [h](const Rect& zone) { return Vec2(zone.x + zone.width * 0.5f, h - (zone.y + zone.height * 0.5f)); };
    if (Step == 2) {
        GuiPad* pad = myGui ? myGui->padCenterPad.get() : nullptr;
        GameObject* obj = myGui ? myGui->guiCenterPad.get() : nullptr;
        if (pad && obj && obj->activeInHierarchy() && pad->touchZone.width > 0.f) return middle(pad->touchZone);
        return {w * 0.5f, h * 0.4f};
    }
    const bool left = Step == 4;
    if (myGui) {
        GuiPadXY* pad = left ? myGui->padLeftPad.get() : myGui->padRightPad.get();
        GameObject* obj = left ? myGui->guiLeftPad.get() : myGui->guiRightPad.get();
        if (pad && obj && obj->activeInHierarchy() && pad->touchZone.width > 0.f) return middle(pad->touchZone);
    }
    return {left ? w * 0.15f : w * 0.85f, h * 0.5f};  // above the instruction line
}

// After every component's frame, so after the input layer wrote the sticks and before the next
// physics step reads them: the axis the step holds off.
void Tutorial::LateUpdate() {
    if (!isActive || !myHeli) return;
    if (Step == 4) myHeli->forceStrafe = 0.f;
    if (Step == 8) myHeli->forceForward = 0.f;
}

namespace {
// How a key of the input map reads on a key cap: "<Keyboard>/w" -> "W", arrows as arrows.
std::string KeyCap(const std::string& path) {
    const std::string prefix = "<Keyboard>/";
    if (path.rfind(prefix, 0) != 0) return {};
    const std::string k = path.substr(prefix.size());
    if (k == "upArrow") return "\u2191";
    if (k == "downArrow") return "\u2193";
    if (k == "leftArrow") return "\u2190";
    if (k == "rightArrow") return "\u2192";
    std::string out = k;
    if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}
}  // namespace

std::string Tutorial::KeysOf(bool leftStick, const char* partA, const char* partB) {
    InputControls* input = HelicopterController::SharedInput();
    if (!input) return {};
    InputAction* action = leftStick ? &input->Player().LeftPad().get() : &input->Player().RightPad().get();
    if (!action || !action->actionMap()) return {};
    std::string a, b;
    // The composite's parts (up, down, left, right) are bindings of the map naming the action.
    for (const InputBinding& binding : action->actionMap()->bindings()) {
        if (!binding.isPartOfComposite || binding.action != action->name()) continue;
        const std::string cap = KeyCap(binding.path);
        if (cap.empty()) continue;
        if (binding.name == partA && a.empty()) a = cap;
        if (binding.name == partB && b.empty()) b = cap;
    }
    return a.empty() || b.empty() ? std::string() : a + " / " + b;
}

// On a keyboard the sticks are keys: the keys of the step next to the hand.
std::string Tutorial::KeyHint() const {
    if (Application::IsTouchDevice()) return {};
    switch (Step) {
        case 4: return KeysOf(true, "up", "down");
        case 6: return KeysOf(false, "up", "down");
        case 8:
        case 10: return KeysOf(false, "left", "right");
        default: return {};
    }
}

void Tutorial::OnGUI() {
    // Not over the pause screen: the hand goes with the flight controls.
    if (!handShown_ || guiHand || !handTexture.get() || !Config::showGUI) return;
    // The fingertip (the top middle of the image) bobs just under the point.
    const Vec2 at = HandPoint();
    const float size = 64.f * std::max(Config::HeightRatio, 0.5f);
    const float bob = size * 0.12f * (0.5f + 0.5f * std::sin(Time::time() * 6.f));
    GUI::DrawTexture(Rect(at.x - size * 0.5f, at.y + bob, size, size), handTexture);
    const std::string keys = KeyHint();
    if (keys.empty()) return;
    GUIStyle style = GUI::CurrentSkin().label;
    style.fontSize = int(std::lround(18.f * std::max(Config::HeightRatio, 0.5f)));
    style.alignment = TextAnchor::MiddleCenter;
    const float h = size * 0.6f, w = size * 1.5f;
    // Beside the hand, on the side towards the middle of the screen.
    const bool leftHalf = at.x < float(Screen::width()) * 0.5f;
    const float x = leftHalf ? at.x + size * 0.45f : at.x - size * 0.45f - w;
    const Rect cap(x, at.y + size * 0.2f, w, h);
    if (keyTexture.get()) GUI::DrawTexture(cap, keyTexture);
    GUI::Label(cap, GUIContent(keys), style);
}

void Tutorial::EndTutorial() {
    if (myWrite) myWrite->InstructionEnd();
    isActive = false;
    if (myCheck && !myCheck->passFirstCheck) ForcePosition();
}

void Tutorial::ForcePosition() {
    if (myCam) myCam->StopDecroche(true);
    if (myHeli && ForceHeliPos) {
        Transform* t = myHeli->transform();
        t->SetRotation(ForceHeliPos->rotation());
        t->SetPosition(ForceHeliPos->position());
        if (Rigidbody* rb = myHeli->body()) {
            rb->SetVelocity(Vec3(0.f));
            rb->SetAngularVelocity(Vec3(0.f));
        }
        Config::refreshObjectQualityTime = 999.f;
    }
    Config::Step = Config::stepInGame;
}

// The lesson's mission is over (won, aborted or retried): the player's own control scheme again.
void Tutorial::OnDestroy() {
    Config::PadMode = Prefs::GetInt("pad", 0);
    Trace::Remove("tutorial.step");
}

void UIActive::Reflect(TypeBuilder<UIActive>& t) { t.Field("myPlayer", &UIActive::myPlayer).Field("myTool", &UIActive::myTool); }

void UIActive::OnEnable() {
    if (!myPlayer) myPlayer = GameObject::Find("Player");
    if (!myTool)
        if (GameObject* g = GameObject::FindIncludingInactive("Instruments")) myTool = g->GetComponent<ToolBoard>();
    if (Config::DEBUG)
        AnselUtils::Log("UIActive: odometer " + std::to_string(Config::DistanceKM) + " km, top speed " +
                        std::to_string(Config::MaxSpeed));
    Prefs::SetFloat("distancekm", Config::DistanceKM);
    Prefs::SetFloat("maxspeed", Config::MaxSpeed);
    if (myTool) Prefs::SetFloat("fuel", myTool->FillFuelCL);
    Prefs::Save();
}

WF_COMPONENT(Tutorial)
WF_COMPONENT(UIActive)
