#pragma once
// Settings of the outside services, read once from "settings.json" in the profile folder:
//
//   { "statServer": "https://stats.example.org",
//     "feedServer": "https://promo.example.org",
//     "reportServer": "https://reports.example.org",
//     "pushServer": "https://push.example.org" }
//
// Nothing is configured by default: with no server set the game makes no request.
#include <optional>
#include <string>

namespace ServiceSettings {
// Base address of the statistics server ("" = none).
const std::string& StatServer();
// Base address of the publisher's cross-promotion server, which serves the advert feed
// ("" = none: the feed is never fetched).
const std::string& FeedServer();
// Base address that receives error reports ("" = none: errors stay in the log).
const std::string& ReportServer();
// Re-reads the file (after the profile folder changed) or sets values directly (tests).
void Reload();
void SetStatServerForTests(const std::string& url);
void SetFeedServerForTests(const std::string& url);
void SetReportServerForTests(const std::string& url);
// Base address of the push-notification server ("pushServer"; "" = none: nothing is sent).
const std::string& PushServer();
void SetPushServerForTests(const std::string& url);

// A server setting checked as "scheme://host[:port]" (http or https, nothing after the
// host): the address without a trailing slash, or nothing (logged, naming `what`) for an
// empty or malformed value.
std::optional<std::string> ServerBase(const std::string& value, const char* what);
}  // namespace ServiceSettings
