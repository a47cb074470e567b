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
std::string g_pushServer;

void ReadText(const nlohmann::json& j, const char* key, std::string& out, const std::string& file) {
    if (!j.contains(key)) return;
    if (j[key].is_string()) out = j[key].get<std::string>();
    else wf::Log::Error("{}: \"{}\" must be a text", file, key);
}

void Read() {
    g_read = true;
    g_statServer.clear();
    g_pushServer.clear();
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
    if (j.contains("statServer")) {
        if (j["statServer"].is_string()) g_statServer = j["statServer"].get<std::string>();
        else wf::Log::Error("{}: \"statServer\" must be a text", path.string());
    }
    ReadText(j, "pushServer", g_pushServer, path.string());
}
}  // namespace

namespace ServiceSettings {
const std::string& StatServer() {
    if (!g_read) Read();
    return g_statServer;
}
void Reload() { g_read = false; }
void SetStatServerForTests(const std::string& url) {
    g_read = true;
    g_statServer = url;
}
const std::string& PushServer() {
    if (!g_read) Read();
    return g_pushServer;
}
void SetPushServerForTests(const std::string& url) {
    g_read = true;
    g_pushServer = url;
}
}  // namespace ServiceSettings
