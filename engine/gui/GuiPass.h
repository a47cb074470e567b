#pragma once
// The frame structure of the immediate-mode GUI, driven by the GUI system around the
// engine's GUI pass (and directly by tests):
//
//   GuiPass::BeginFrame(pointers, screenSize)
//   for each component with OnGUI:  BeginComponent(id) ; component->OnGUI() ; EndComponent()
//   GuiPass::EndFrame()   -> decides which control took each new press, appends the quads
//                            (sorted by depth) to GuiDrawList()
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace wf {

// One pointer this frame, in screen pixels with the origin at the top left.
struct GuiPointer {
    int id = -1;          // finger id, or -1 for the mouse
    Vec2 position{0, 0};
    bool down = false;    // pressed this frame
    bool up = false;      // released this frame (a click may happen)
    bool held = false;    // pressed (includes the frame it went down)
    bool canceled = false;  // the press was cancelled: released without a click
};

namespace GuiPass {
void BeginFrame(std::vector<GuiPointer> pointers, Vec2 screenSize);
// `key` identifies the component (its instance id) so that control ids and GUI::depth stay
// the same from one frame to the next.
void BeginComponent(uint64_t key);
void EndComponent();
void EndFrame();
// Forget held controls (scene change).
void Reset();

const std::vector<GuiPointer>& Pointers();
Vec2 ScreenSize();
bool InFrame();
}  // namespace GuiPass

}  // namespace wf
