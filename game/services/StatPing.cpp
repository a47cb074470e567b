/*
 * Builds the ping's address and applies the reply, leaving the request itself to the caller. Url
 * relies on ServiceSettings for the address check. ApplyReply settles the provider line before it
 * looks at the frequency line, so a bad first line stops both.
 */
#include "game/services/StatPing.h"

#include <charconv>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/core/Config.h"
#include "game/services/ServiceSettings.h"

namespace {
// Whole-line integer: optional sign, digits, an optional trailing carriage return.
std::optional<int> ParseInt(std::string s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    // Ten characters are enough for every non-negative int; a ten-digit value beyond the range,
    // such as 9999999999, is refused through ec below.
    if (s.empty() || s.size() > 10) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Stopping short of the end means trailing text, so "3x" is refused instead of being read as
    // 3.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

namespace StatPing {

std::optional<std::string> Url(const std::string& server, bool firstLaunch) {
    auto base = ServiceSettings::ServerBase(server, "statistics server");
    if (!base) return std::nullopt;
    return *base + kPath + "?do=" + (firstLaunch ? "new" : "visit") + "&type=" + kProduct;
}

bool ApplyReply(const std::string& body) {
    if (body.empty()) return true;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = body.find('\n', start);
        lines.push_back(body.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos || lines.size() == 2) break;
        start = nl + 1;
    }
    auto provider = ParseInt(lines[0]);
    if (!provider) {
        wf::Log::Warn("statistics reply ignored: line 1 is not a number");
        return false;
    }
    // Preferences are written only on a change, so a server repeating the same provider costs no
    // save.
    if (*provider != Config::PubProvider) {
        Config::PubProvider = *provider;
        wf::Prefs::SetInt("pubprovider", *provider);
        wf::Prefs::Save();
    }
    if (lines.size() > 1 && !lines[1].empty()) {
        auto hz = ParseInt(lines[1]);
        if (hz && *hz >= 1 && *hz <= 4) Config::PubHz = *hz;
        else wf::Log::Warn("statistics reply: frequency line ignored");
    }
    return true;
}

}  // namespace StatPing
