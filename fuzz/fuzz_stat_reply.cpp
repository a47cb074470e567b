// The statistics server's reply (two short lines of plain text).
#include "fuzz_common.h"
#include "game/services/StatPing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    StatPing::ApplyReply(fuzz::Text(data, size));
    return 0;
}
