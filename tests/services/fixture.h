#pragma once
// A headless engine with a scratch data folder and no service configured, plus the pieces the
// cross-promotion tests share: a feed built from entries, small PNG images and a manager
// started on a local server.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/Config.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/RUR_Manager.h"
#include "game/services/ServiceSettings.h"
#include "../web/LoopbackServer.h"

struct ServicesFixture : ::testing::Test {
    std::filesystem::path dir;

    void SetUp() override {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        wf::Engine::Init(o);
        Config::ResetForTests();
        static int n = 0;
        dir = std::filesystem::temp_directory_path() /
              ("wf_services_" + std::to_string(getpid()) + "_" + std::to_string(++n));
        std::filesystem::create_directories(dir);
        wf::Application::SetPersistentDataPath(dir.string());
        NoServices();
        PackageLister::SetProvider(nullptr);
        GoogleAnalytics::ClearForTests();
    }
    void TearDown() override {
        wf::Engine::Shutdown();
        wf::Application::SetPersistentDataPath("");
        NoServices();
        PackageLister::SetProvider(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void NoServices() {
        ServiceSettings::SetStatServerForTests("");
        ServiceSettings::SetFeedServerForTests("");
        ServiceSettings::SetReportServerForTests("");
        ServiceSettings::SetPushServerForTests("");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(1.f / 60.f);
    }
    // Runs frames (with a short sleep, replies come from another thread) until `done`. The limit
    // is wall-clock time and only matters when something is broken: keep it far above what a
    // loaded CI machine needs.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            wf::Engine::Frame(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A scene with the statistics and a manager (fields as JSON) and, optionally, more objects.
    RUR_Manager* StartManager(const nlohmann::json& fields = nlohmann::json::object(),
                              const nlohmann::json& more = nlohmann::json::array()) {
        nlohmann::json rur = {{"type", "RUR_Manager"}};
        rur.update(fields);
        nlohmann::json objects = nlohmann::json::array();
        objects.push_back({{"name", "RUR"}, {"components", {{{"type", "GoogleAnalytics"}}, rur}}});
        for (const auto& o : more) objects.push_back(o);
        if (!wf::SceneManager::LoadSceneFromJson({{"objects", objects}}, "test")) return nullptr;
        wf::GameObject* go = wf::GameObject::Find("RUR");
        return go ? go->GetComponent<RUR_Manager>() : nullptr;
    }
};

// One feed entry; the image address is on `server` under /uploads/adverts/.
inline nlohmann::json Entry(const LoopbackServer& server, const std::string& slotid, const std::string& package,
                            int64_t stamp = 100, bool active = true) {
    return {{"slotid", slotid},
            {"updatetime", stamp},
            {"active", active},
            {"adurl", "market://details?id=" + package + "&referrer=wrenfield"},
            {"imgurl", server.url("/uploads/adverts/" + slotid + ".png?v=" + std::to_string(stamp))}};
}
inline std::string Feed(const std::vector<nlohmann::json>& entries) {
    nlohmann::json j = {{"slots", entries}, {"containers", nlohmann::json::array()}};
    return j.dump();
}

// A w x h PNG; `seed` varies the pixels (noise compresses badly, so sizes stay predictable).
inline std::string Png(int w = 8, int h = 8, unsigned seed = 1) {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        px[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>(seed >> 16);
    }
    std::string out;
    stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size)); },
                           &out, w, h, 4, px.data(), w * 4);
    return out;
}
