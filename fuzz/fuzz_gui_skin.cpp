// The GUI skin (styles, fonts, colours, borders).
#include "engine/gui/GUIStyle.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    auto skin = wf::GUISkin::FromJson(fuzz::Text(data, size), "fuzz");
    (void)skin;
    return 0;
}
