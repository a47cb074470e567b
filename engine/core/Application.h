#pragma once
// What the game asks of the running application: language, device kind, data folder,
// opening links, quitting.
#include <functional>
#include <string>

namespace wf::Application {
// The user's locale, e.g. "fr_FR" (from LANG/LC_ALL/LC_MESSAGES on the desktop).
std::string SystemLanguage();
// The --lang override ("" when none).
const std::string& ForcedLanguage();
void SetForcedLanguage(const std::string& code);
bool IsTouchDevice();
void SetTouchDevice(bool t);
bool IsMobilePlatform();
// Folder for stored progress and downloaded files.
const std::string& PersistentDataPath();
void SetPersistentDataPath(const std::string& p);
// Opens a web or store link in the system's handler. Only http(s) and market: links are
// passed on, to the system's link opener (never through a shell).
bool OpenURL(const std::string& url);
// The window back end installs the system's link opener.
void SetUrlOpener(std::function<bool(const std::string&)> opener);
// Links opened so far (tests and headless runs record instead of opening).
const std::string& LastOpenedURL();
void Quit();
bool IsFocused();
void SetFocused(bool f);
const std::string& Version();
}  // namespace wf::Application
