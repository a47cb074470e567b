#pragma once
// Shared set-up of the fuzz targets: one quiet headless engine for the whole run, and a
// scratch folder of the process's own for targets that must read their input from a file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fuzz {

inline void QuietEngine() {
    static bool started = false;
    if (started) return;
    started = true;
    wf::Log::SetLevel(wf::LogLevel::Off);
    wf::EngineOptions o;
    o.headless = true;
    o.inMemoryPrefs = true;
    wf::Engine::Init(o);
}

inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        // In memory when the machine has it: the store target syncs its file on every input.
        const std::filesystem::path shm = "/dev/shm";
        std::error_code ec;
        const auto base = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
        auto p = base / ("wf_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& p, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace fuzz
