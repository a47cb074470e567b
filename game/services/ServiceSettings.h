#pragma once
// Settings of the outside services, read once from "settings.json" in the profile folder:
//
//   { "statServer": "https://stats.example.org", "pushServer": "https://push.example.org" }
//
// Nothing is configured by default: with no server set the game makes no request.
#include <string>

namespace ServiceSettings {
// Base address of the statistics server ("" = none).
const std::string& StatServer();
// Re-reads the file (after the profile folder changed) or sets values directly (tests).
void Reload();
void SetStatServerForTests(const std::string& url);
// Base address of the push-notification server ("pushServer"; "" = none: nothing is sent).
const std::string& PushServer();
void SetPushServerForTests(const std::string& url);
}  // namespace ServiceSettings
