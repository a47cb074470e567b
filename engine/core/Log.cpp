/*
 * Filters messages by level and writes them to stderr and, when one is open, to a file opened for
 * appending. Level, file and error record are shared by the whole process, and the mutex keeps a
 * write from overlapping a change of file.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace wf::Log {
namespace {
LogLevel g_level = LogLevel::Info;
std::FILE* g_file = nullptr;
std::string g_lastError;
int g_errors = 0;
std::mutex g_mutex;
const char* Tag(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
        default: return "";
    }
}
}  // namespace

void SetLevel(LogLevel level) { g_level = level; }
LogLevel Level() { return g_level; }
void SetFile(const std::string& path) {
    std::lock_guard lk(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}
void Write(LogLevel level, std::string_view text) {
    std::lock_guard lk(g_mutex);
    // Errors are recorded before the level check, so LastError and ErrorCount still see them at
    // LogLevel::Off, where nothing is printed.
    if (level == LogLevel::Error) {
        g_lastError.assign(text);
        ++g_errors;
    }
    if (level < g_level) return;
    std::fprintf(stderr, "[%s] %.*s\n", Tag(level), int(text.size()), text.data());
    if (g_file) {
        std::fprintf(g_file, "[%s] %.*s\n", Tag(level), int(text.size()), text.data());
        // Flushed per line, so the lines before a crash are not left in the buffer.
        std::fflush(g_file);
    }
}
const std::string& LastError() { return g_lastError; }
void ClearLastError() { g_lastError.clear(); }
int ErrorCount() { return g_errors; }
}  // namespace wf::Log
