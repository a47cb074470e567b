#pragma once
// The once-per-process statistics ping of the menu: a GET of "/heli/version.php" on the
// configured statistics server, whose plain-text reply may change the advertising provider
// (line 1) and frequency (line 2).
#include <optional>
#include <string>

namespace StatPing {
inline const char* const kPath = "/heli/version.php";
inline const char* const kProduct = "brisklanei6";

// The request address for a server base ("https://host[:port]"), or nothing when no server
// is set or the address is not plain http(s) without its own path or query.
std::optional<std::string> Url(const std::string& server, bool firstLaunch);

// Applies a reply to Config::PubProvider (stored under "pubprovider") and Config::PubHz.
// Returns false, changing nothing, when line 1 is not an integer. A line 2 that is not an
// integer from 1 to 4 leaves the frequency as it is.
bool ApplyReply(const std::string& body);
}  // namespace StatPing
