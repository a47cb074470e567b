// Images loaded as textures.
#include "engine/render/Texture.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression runs once, on the first input, so later inputs skip the log call.
    static const bool quiet = (wf::Log::SetLevel(wf::LogLevel::Off), true);
    (void)quiet;
    auto t = wf::Texture::FromMemory(data, size, "fuzz");
    (void)t;
    return 0;
}
