/*
 * Loads four server addresses from settings.json into strings shared by the whole file and hands
 * them out by reference. Loading is lazy: the first getter or setter call reads the file, and
 * Reload only drops the flag so that the next call reads it again. ServerBase does not touch that
 * state; it checks whatever address its caller passes, because the getters return the text exactly
 * as stored.
 */
#include "game/services/ServiceSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace {
bool g_read = false;
std::string g_statServer;
std::string g_feedServer;
std::string g_reportServer;
std::string g_pushServer;

struct Key {
    const char* name;
    std::string* value;
};
// Read walks this table both to clear and to fill, so a new setting needs a row here to be loaded.
const Key kKeys[] = {{"statServer", &g_statServer}, {"feedServer", &g_feedServer}, {"reportServer", &g_reportServer},
                      {"pushServer", &g_pushServer}};

void Read() {
    // Set before the early returns, so a missing or broken file is not opened again on every call
    // until Reload.
    g_read = true;
    for (const Key& k : kKeys) k.value->clear();
    const std::string& dir = wf::Application::PersistentDataPath();
    if (dir.empty()) return;
    const auto path = std::filesystem::path(dir) / "settings.json";
    std::ifstream in(path);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!j.is_object()) {
        wf::Log::Error("{}: not a JSON object; no service is configured", path.string());
        return;
    }
    for (const Key& k : kKeys) {
        if (!j.contains(k.name)) continue;
        if (j[k.name].is_string()) *k.value = j[k.name].get<std::string>();
        else wf::Log::Error("{}: \"{}\" must be a text", path.string(), k.name);
    }
}

const std::string& Get(const std::string& v) {
    if (!g_read) Read();
    return v;
}
void Set(std::string& v, const std::string& url) {
    // Without this read, the next getter would run Read and clear the value just set.
    if (!g_read) Read();
    v = url;
}
}  // namespace

namespace ServiceSettings {
const std::string& StatServer() { return Get(g_statServer); }
const std::string& FeedServer() { return Get(g_feedServer); }
const std::string& ReportServer() { return Get(g_reportServer); }
const std::string& PushServer() { return Get(g_pushServer); }
void Reload() { g_read = false; }
void SetStatServerForTests(const std::string& url) { Set(g_statServer, url); }
void SetFeedServerForTests(const std::string& url) { Set(g_feedServer, url); }
void SetReportServerForTests(const std::string& url) { Set(g_reportServer, url); }
void SetPushServerForTests(const std::string& url) { Set(g_pushServer, url); }

std::optional<std::string> ServerBase(const std::string& value, const char* what) {
    if (value.empty()) return std::nullopt;
    std::string base = value;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const size_t scheme = base.find("://");
    const std::string sch = scheme == std::string::npos ? "" : base.substr(0, scheme);
    if (sch != "https" && sch != "http") {
        wf::Log::Error("{} \"{}\" is not an http(s) address; not used", what, value);
        return std::nullopt;
    }
    const std::string host = base.substr(scheme + 3);
    if (host.empty() || host.find_first_of("/?#@ \t\r\n") != std::string::npos) {
        wf::Log::Error("{} \"{}\" must be scheme://host[:port] only; not used", what, value);
        return std::nullopt;
    }
    return base;
}
}  // namespace ServiceSettings
