/*
 * Keeps a JSON object of named values and writes snapshots of it to a text file, one JSON line
 * each. Values can be set or removed whether or not a file is open. Sample writes whatever is
 * current once a new time slot begins, and a failed write is remembered until Close reports it.
 */
#include "engine/core/Trace.h"

#include <cmath>
#include <cstdio>
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace wf::Trace {
namespace {
nlohmann::json g_values = nlohmann::json::object();
std::FILE* g_out = nullptr;
std::string g_path;
bool g_failed = false;
float g_every = 0.1f;
long long g_lastSlot = -1;
}  // namespace

void Set(const std::string& key, nlohmann::json value) { g_values[key] = std::move(value); }
void Remove(const std::string& key) { g_values.erase(key); }
const nlohmann::json& Values() { return g_values; }
void ClearValues() { g_values = nlohmann::json::object(); }
bool Enabled() { return g_out != nullptr; }

bool Open(const std::string& path, float every) {
    Close();
    g_out = std::fopen(path.c_str(), "w");
    if (!g_out) {
        Log::Error("trace: cannot write {}", path);
        return false;
    }
    g_every = every;
    g_lastSlot = -1;
    g_path = path;
    g_failed = false;
    return true;
}
bool Close() {
    if (!g_out) return true;
    // Flushing brings out write errors still hidden in the buffer. The fclose result is kept apart
    // so that the file is closed even after a failure.
    const bool ok = !g_failed && std::fflush(g_out) == 0 && !std::ferror(g_out);
    const bool closed = std::fclose(g_out) == 0;
    g_out = nullptr;
    if (!(ok && closed)) {
        if (!g_failed) Log::Error("trace: writing {} failed; the trace is incomplete", g_path);
        return false;
    }
    return true;
}
void Sample() {
    if (!g_out) return;
    // Slots are counted in frames of unscaled time so pauses still produce samples.
    double t = Time::unscaledTime();
    // At an interval of 0.1, t = 0.25 and t = 0.29 both give slot 2, so the second is skipped. The
    // 1e-6 lifts quotients that rounding left just under a whole number.
    long long slot = g_every > 0 ? (long long)std::floor(t / g_every + 1e-6) : Time::frameCount();
    if (slot == g_lastSlot) return;
    g_lastSlot = slot;
    nlohmann::json line = {{"t", std::round(t * 1e6) / 1e6},
                           {"frame", Time::frameCount()},
                           {"time", std::round(double(Time::time()) * 1e6) / 1e6},
                           {"scene", SceneManager::GetActiveScene()->name()},
                           {"values", g_values}};
    std::string s = line.dump();
    if (std::fprintf(g_out, "%s\n", s.c_str()) < 0 && !g_failed) {
        g_failed = true;
        Log::Error("trace: writing {} failed; the trace is incomplete", g_path);
    }
}
}  // namespace wf::Trace
