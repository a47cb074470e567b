// The progress store: the input is the store file found at start. Opening it, reading the
// values the game reads, writing and closing must hold whatever the file holds.
#include <filesystem>

#include "engine/core/Prefs.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (wf::Log::SetLevel(wf::LogLevel::Off), true);
    (void)quiet;
    const auto dir = fuzz::Scratch() / "store";
    std::filesystem::remove_all(dir);
    const auto path = dir / "progress.db";
    fuzz::WriteFile(path, data, size);
    if (wf::Prefs::Open(path.string())) {
        for (const char* key : {"totalstar", "stars1", "starsmap1", "lastpos", "HeliSelect", "unlocked1", ""}) {
            (void)wf::Prefs::GetInt(key);
            (void)wf::Prefs::GetFloat(key);
            (void)wf::Prefs::GetString(key);
            (void)wf::Prefs::HasKey(key);
        }
        wf::Prefs::SetInt("totalstar", wf::Prefs::GetInt("totalstar") + 1);
        wf::Prefs::Save();
    }
    wf::Prefs::Close();
    return 0;
}
