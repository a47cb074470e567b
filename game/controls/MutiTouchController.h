#pragma once
// Releases on-screen controls whose finger was lost. With several fingers down a control can
// miss its pointer-up; every pressed control is pushed here, and once one or no finger remains
// while more controls are still held, the extra ones (newest first) are released.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class IPointerRelease {
public:
    virtual ~IPointerRelease() = default;
    virtual void OnRelease() = 0;
};

class MutiTouchController : public wf::Component {
public:
    // Pushes a pressed control unless it is already on the stack.
    static void Push(IPointerRelease* control);
    // Removes a control (it was destroyed or released by its own pointer-up).
    static void Remove(IPointerRelease* control);
    static int Count();
    // One pass of the release rule with the given number of fingers down.
    static void ReleaseLost(int touchCount);
    static void Clear();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(wf::TypeBuilder<MutiTouchController>& t) {}

private:
    static std::vector<IPointerRelease*>& stack();
};

// Short name used by the on-screen controls.
using MutiTouchEX = MutiTouchController;
