/*
 * Switches between the dialog panels on one shared canvas and drives their buttons from keyboard
 * or pad. The show methods all go through Show, which selects the panel, fits the canvas and sets
 * the first highlight. Update then reads input, with MoveFocus walking the list from
 * PressableButtons. focus_ may outlive the panel it belongs to, so readers use Focused, which
 * checks that the button is still usable.
 */
#include "game/screens/ManageDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/Trace.h"
#include "engine/gui/UI.h"
#include "engine/input/Input.h"
#include "game/localization/FPLocalization.h"

using namespace wf;

void ManageDialog::Reflect(TypeBuilder<ManageDialog>& t) {
    t.Field("Canvas", &ManageDialog::Canvas);
    t.Field("PauseUI", &ManageDialog::PauseUI);
    t.Field("WinUI", &ManageDialog::WinUI);
    t.Field("LostUI", &ManageDialog::LostUI);
    t.Field("LoadingMission", &ManageDialog::LoadingMission);
    t.Field("PauseFirst", &ManageDialog::PauseFirst);
    t.Field("WinFirst", &ManageDialog::WinFirst);
    t.Field("LostFirst", &ManageDialog::LostFirst);
    t.Field("LoadingFirst", &ManageDialog::LoadingFirst);
}
WF_COMPONENT(ManageDialog)

namespace {
// True only in the frame the button goes down, so holding it does not repeat the move or press.
bool PadDown(PadButton b) {
    const GamepadState& pad = Input::gamepad();
    return pad.connected && pad.buttons[int(b)] && !pad.prevButtons[int(b)];
}
const Color kFocusTint{1.f, 0.86f, 0.45f, 1.f};
}  // namespace

// A manager above the caller wins over the object named "Dialogs". The result can be null, so
// callers test it.
ManageDialog* ManageDialog::Find(const Component* from) {
    if (from)
        if (ManageDialog* d = from->GetComponentInParent<ManageDialog>()) return d;
    if (GameObject* g = GameObject::FindIncludingInactive("Dialogs")) return g->GetComponent<ManageDialog>();
    return nullptr;
}

void ManageDialog::Awake() {
    if (Canvas) Canvas->SetActive(false);
}

void ManageDialog::Start() {
    if (FPLocalization::Instance && FPLocalization::Instance->ISOLanguage == "ar") MirrorForRightToLeft();
}

namespace {
void Mirror(GameObject* go) {
    if (auto* rt = go->GetComponent<RectTransform>()) {
        // Both anchors are read before either is written, since each new value comes from the
        // opposite old one. Anchors 0.1 to 0.3 become 0.7 to 0.9, which keeps the minimum below
        // the maximum, and an offset of 40 becomes -40.
        const float minX = rt->anchorMin.x, maxX = rt->anchorMax.x;
        rt->anchorMin.x = 1.f - maxX;
        rt->anchorMax.x = 1.f - minX;
        rt->pivot.x = 1.f - rt->pivot.x;
        rt->anchoredPosition.x = -rt->anchoredPosition.x;
    }
    if (auto* t = go->GetComponent<UIText>()) {
        // Alignment counts three columns per row, so moving by 2 swaps sides within the row: 3
        // becomes 5, 5 becomes 3, and 4 stays centred.
        const int column = t->alignment % 3;  // 0 left, 1 centre, 2 right
        if (column != 1) t->alignment += column == 0 ? 2 : -2;
    }
    // The slider's own rectangle has been mirrored by now; returning here leaves its children
    // untouched.
    if (go->GetComponent<Slider>()) return;  // the value still grows to the right
    for (Transform* c : go->transform()->children()) Mirror(c->gameObject());
}
}  // namespace

void ManageDialog::MirrorForRightToLeft() {
    // Mirroring twice would restore the left-to-right layout, so the flag allows it once. A
    // missing canvas leaves the flag unset.
    if (mirrored_ || !Canvas) return;
    mirrored_ = true;
    for (Transform* c : Canvas->transform()->children()) Mirror(c->gameObject());
}

void ManageDialog::Show(GameObject* panel, bool yes, UIButton* first) {
    // Focus is dropped before anything is hidden, so the old button loses its tint and does not
    // reappear highlighted. When closing, the panel argument plays no part: the whole canvas goes
    // off.
    SetFocus(nullptr);
    if (!yes) {
        if (Canvas) Canvas->SetActive(false);
        Trace::Set("screens.shown", std::string());
        return;
    }
    for (GameObject* p : {PauseUI.get(), WinUI.get(), LostUI.get(), LoadingMission.get()})
        if (p) p->SetActive(p == panel);
    if (Canvas) Canvas->SetActive(true);
    FitCanvas();
    Trace::Set("screens.shown", panel ? panel->name() : std::string());
    if (first) SetFocus(first);
}

void ManageDialog::showPause(bool yes) { Show(PauseUI.get(), yes, PauseFirst.get()); }
void ManageDialog::showWin(bool yes) { Show(WinUI.get(), yes, WinFirst.get()); }
void ManageDialog::showLost(bool yes) { Show(LostUI.get(), yes, LostFirst.get()); }
void ManageDialog::showLoadingMission(bool yes) { Show(LoadingMission.get(), yes, LoadingFirst.get()); }

GameObject* ManageDialog::ShownPanel() const {
    if (!Canvas || !Canvas->activeInHierarchy()) return nullptr;
    for (GameObject* p : {PauseUI.get(), WinUI.get(), LostUI.get(), LoadingMission.get()})
        if (p && p->activeInHierarchy()) return p;
    return nullptr;
}

UIButton* ManageDialog::Focused() const {
    UIButton* b = focus_.get();
    // A remembered button counts only while it is active and a panel is shown; otherwise the
    // caller sees no focus.
    return b && b->isActiveAndEnabled() && ShownPanel() ? b : nullptr;
}

// The panels are laid out on the 800 x 480 virtual screen: it is scaled to fit whole, by its
// height on wide screens and by its width on narrower ones (4:3 tablets).
void ManageDialog::FitCanvas() {
    if (!Canvas) return;
    auto* cv = Canvas->GetComponent<wf::Canvas>();
    if (!cv || Screen::height() <= 0) return;
    const float aspect = float(Screen::width()) / float(Screen::height());
    // 800 x 480 gives about 1.67. A 1920 x 1080 screen (1.78) is matched by height, a 1024 x 768
    // one (1.33) by width. Without a usable reference height the ratio falls back to 1.
    const float ref = cv->referenceResolution.y > 0 ? cv->referenceResolution.x / cv->referenceResolution.y : 1.f;
    cv->matchWidthOrHeight = aspect >= ref ? 1.f : 0.f;
}

std::vector<UIButton*> ManageDialog::PressableButtons() const {
    std::vector<UIButton*> out;
    GameObject* panel = ShownPanel();
    if (!panel) return out;
    for (UIButton* b : panel->GetComponentsInChildren<UIButton>())
        if (b->isActiveAndEnabled() && b->IsInteractable()) out.push_back(b);
    auto key = [](UIButton* b) {
        auto* rt = b->GetComponent<RectTransform>();
        return rt ? rt->screenRect() : Rect{0, 0, 0, 0};
    };
    std::stable_sort(out.begin(), out.end(), [&](UIButton* a, UIButton* b) {
        const Rect ra = key(a), rb = key(b);
        const float ca = ra.y + ra.height * 0.5f, cb = rb.y + rb.height * 0.5f;
        // Buttons share a row when their centres differ by at most half the smaller height. With
        // heights 60 and 40 the limit is 20: centres at 100 and 115 are ordered by x, centres at
        // 100 and 130 by y.
        if (std::fabs(ca - cb) > std::min(ra.height, rb.height) * 0.5f) return ca < cb;
        return ra.x < rb.x;
    });
    return out;
}

void ManageDialog::SetFocus(UIButton* b) {
    // The old button goes back to white, not to a remembered colour, and this happens before the
    // new tint so that refocusing the same button leaves it tinted.
    if (UIButton* old = focus_.get()) old->normalColor = Color::White();
    focus_ = b;
    if (b) b->normalColor = kFocusTint;
}

void ManageDialog::MoveFocus(int step) {
    std::vector<UIButton*> all = PressableButtons();
    if (all.empty()) return;
    auto it = std::find(all.begin(), all.end(), Focused());
    // With no focus, a forward step starts from -1 and lands on the first button; a backward step
    // starts from 0 and wraps to the last.
    int i = it == all.end() ? (step > 0 ? -1 : 0) : int(it - all.begin());
    const int n = int(all.size());
    // C++ keeps the sign in %, hence the added n: with three buttons, stepping back from 0 gives
    // (-1 + 3) % 3 = 2.
    SetFocus(all[size_t(((i + step) % n + n) % n)]);
}

void ManageDialog::Update() {
    if (!ShownPanel()) return;
    // Repeated each frame while a panel is open, so a change of screen size is picked up.
    FitCanvas();
    if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetKeyDown(KeyCode::UpArrow) || PadDown(PadButton::DpadLeft) ||
        PadDown(PadButton::DpadUp))
        MoveFocus(-1);
    else if (Input::GetKeyDown(KeyCode::RightArrow) || Input::GetKeyDown(KeyCode::DownArrow) ||
             Input::GetKeyDown(KeyCode::Tab) || PadDown(PadButton::DpadRight) || PadDown(PadButton::DpadDown))
        MoveFocus(+1);
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) || PadDown(PadButton::South)) {
        UIButton* b = Focused();
        // Without a usable highlight, confirm presses the first button in reading order. Movement
        // was handled above, so an arrow and confirm in the same frame press the newly highlighted
        // button.
        if (!b || !b->IsInteractable()) {
            std::vector<UIButton*> all = PressableButtons();
            b = all.empty() ? nullptr : all.front();
        }
        if (b) b->Press();
    }
}
