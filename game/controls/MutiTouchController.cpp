/*
 * Keeps pressed controls on one static stack in press order, separate from the component, whose
 * Update supplies the touch count each frame. ReleaseLost pops from the newest end. The stack
 * holds raw pointers, so a control has to call Remove before it dies.
 */
#include "game/controls/MutiTouchController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

using namespace wf;

std::vector<IPointerRelease*>& MutiTouchController::stack() {
    static std::vector<IPointerRelease*> s;
    return s;
}

void MutiTouchController::Push(IPointerRelease* c) {
    if (!c) return;
    auto& s = stack();
    if (std::find(s.begin(), s.end(), c) == s.end()) s.push_back(c);
}

void MutiTouchController::Remove(IPointerRelease* c) {
    auto& s = stack();
    s.erase(std::remove(s.begin(), s.end(), c), s.end());
}

int MutiTouchController::Count() { return int(stack().size()); }

void MutiTouchController::Clear() { stack().clear(); }

void MutiTouchController::ReleaseLost(int touchCount) {
    auto& s = stack();
    if (touchCount > 1 || touchCount >= int(s.size())) return;
    // One finger left with three controls stacked gives n = 2.
    int n = int(s.size()) - touchCount;
    for (int i = 0; i < n && !s.empty(); ++i) {
        IPointerRelease* c = s.back();
        // Popped before the callback, so OnRelease may itself call Push or Remove.
        s.pop_back();
        c->OnRelease();
    }
}

namespace {
wf::Ptr<MutiTouchController> g_instance;
}

void MutiTouchController::Awake() {
    // One survives scene loads; the copy brought by the next flight map removes itself.
    if (g_instance && g_instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    g_instance = this;
    DontDestroyOnLoad(gameObject());
}

void MutiTouchController::OnDestroy() {
    // A duplicate removed by Awake fails this test and leaves the survivor's stack alone.
    if (g_instance.get() == this) Clear();
}

void MutiTouchController::Update() { ReleaseLost(Input::touchCount()); }

WF_COMPONENT(MutiTouchController)
