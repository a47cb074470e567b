// Input scripts (--script): parsing, then playing the whole timeline against the input system.
#include "engine/app/App.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    wf::ScriptPlayer player;
    std::string error;
    if (!player.LoadJson(fuzz::Text(data, size), &error)) return 0;
    // Play it out in coarse steps, the way a run of a few minutes would.
    for (double t = 0.0; t <= 600.0 && !player.finished(); t += 0.5) player.Apply(t);
    player.Apply(1e9);
    return 0;
}
