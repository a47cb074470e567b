/*
 * Keeps screen and application state in process-wide variables that setters fill and getters
 * return. The system language comes from environment variables, links go to an opener installed
 * through SetUrlOpener, and quitting is handed to the engine.
 */
#include <functional>
#include <cstdlib>
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace wf {
namespace Screen {
namespace {
int g_w = 800, g_h = 480;
float g_dpi = 160.f;
bool g_full = false;
}  // namespace
int width() { return g_w; }
int height() { return g_h; }
float dpi() { return g_dpi; }
bool fullScreen() { return g_full; }
void SetFullScreen(bool f) { g_full = f; }
void Set(int w, int h, float d) {
    // Sizes stay at least 1, so dividing by width or height never divides by zero: Set(0, 480)
    // stores 1 by 480.
    g_w = w > 0 ? w : 1;
    g_h = h > 0 ? h : 1;
    g_dpi = d;
}
void SetSleepTimeoutNever(bool) {}
}  // namespace Screen

namespace Application {
namespace {
std::string g_forced, g_dataPath, g_lastUrl;
std::function<bool(const std::string&)> g_urlOpener;
bool g_touch = false, g_focused = true;
}  // namespace
std::string SystemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* v = std::getenv(var);
        // Unset, empty, "C" and "POSIX" values name no language, so the next variable is tried.
        if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") {
            std::string s = v;
            // Cuts encoding, modifier and further list entries: "de_DE.UTF-8" gives "de_DE", and
            // "fr:en" gives "fr".
            auto cut = s.find_first_of(".@:");
            if (cut != std::string::npos) s = s.substr(0, cut);
            return s;
        }
    }
    return "en_US";
}
const std::string& ForcedLanguage() { return g_forced; }
void SetForcedLanguage(const std::string& code) { g_forced = code; }
bool IsTouchDevice() { return g_touch; }
void SetTouchDevice(bool t) { g_touch = t; }
bool IsMobilePlatform() { return false; }
const std::string& PersistentDataPath() { return g_dataPath; }
void SetPersistentDataPath(const std::string& p) { g_dataPath = p; }
bool OpenURL(const std::string& url) {
    bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("market://", 0) == 0;
    if (!allowed) {
        Log::Warn("OpenURL: refused \"{}\" (only http, https and market links)", url);
        return false;
    }
    // Stored before the headless and opener checks, so LastOpenedURL also reports links that
    // passed the scheme test but were not opened.
    g_lastUrl = url;
    if (Engine::IsHeadless()) {
        Log::Info("OpenURL (headless, not opened): {}", url);
        return true;
    }
    if (!g_urlOpener) {
        Log::Warn("OpenURL: this build has no link opener; not opened: {}", url);
        return false;
    }
    return g_urlOpener(url);
}
void SetUrlOpener(std::function<bool(const std::string&)> opener) { g_urlOpener = std::move(opener); }
const std::string& LastOpenedURL() { return g_lastUrl; }
void Quit() { Engine::RequestQuit(); }
bool IsFocused() { return g_focused; }
void SetFocused(bool f) { g_focused = f; }
const std::string& Version() {
    static const std::string v = "1.0.0";
    return v;
}
}  // namespace Application
}  // namespace wf
