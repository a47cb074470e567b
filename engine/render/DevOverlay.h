#pragma once
// Developer overlays drawn with Dear ImGui on top of the game's GUI. Each registered callback
// runs between ImGui::NewFrame and ImGui::Render once per frame (also headless, where nothing
// is drawn but buttons still answer the mouse and touches). Not for anything players see.
#include <functional>

namespace wf::DevOverlay {
using DrawFn = std::function<void()>;
// Returns an id for Remove. Callbacks run in the order they were added.
int Add(DrawFn fn);
void Remove(int id);
int Count();
// True while an ImGui window of the last frame has the mouse (the game may ignore the click).
bool WantsMouse();
}  // namespace wf::DevOverlay
