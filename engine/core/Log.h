#pragma once
// Diagnostic log with levels. Writes to stderr (and to a file when one is set).
#include <fmt/format.h>
#include <string>
#include <string_view>

namespace wf {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

namespace Log {
void SetLevel(LogLevel level);
LogLevel Level();
void SetFile(const std::string& path);  // empty: stderr only
void Write(LogLevel level, std::string_view text);
// Test hook: the last error line written (cleared by ClearLastError).
const std::string& LastError();
void ClearLastError();
int ErrorCount();

template <class... A> void Debug(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Debug) Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Info(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Info) Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Warn(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Warn) Write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}
}  // namespace Log

}  // namespace wf
