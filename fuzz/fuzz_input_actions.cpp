// The input map (actions, bindings, composites).
#include "engine/input/InputActions.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (wf::Log::SetLevel(wf::LogLevel::Off), true);
    (void)quiet;
    std::string error;
    // Neither the asset nor `error` is checked afterwards: malformed input may be refused freely,
    // and only a crash counts.
    auto asset = wf::InputActionAsset::FromJson(fuzz::Text(data, size), &error);
    (void)asset;
    return 0;
}
