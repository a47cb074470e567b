// Stand-in used only while no input back end is linked: the real HandleSdlEvent (the input
// module's) is a strong symbol and replaces this weak one.
#include "engine/input/SdlInput.h"

namespace wf::input {
__attribute__((weak)) void HandleSdlEvent(const SDL_Event&) {}
}  // namespace wf::input
