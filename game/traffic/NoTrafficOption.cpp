// --no-traffic: the flight maps' town traffic spawns no car in this run (free flight as the
// speed measurements fly it; missions that bring their own vehicles are not affected).
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/traffic/LigtoFastTraffic.h"

namespace {

bool g_noTraffic = false;

const bool registered = wf::RegisterGameOption(
    {"--no-traffic", "", "the town traffic spawns no car in this run (nothing is stored)",
     [](const std::string&, wf::AppOptions&, std::string*) {
         g_noTraffic = true;
         return true;
     }});

// Holds the traffic manager of each scene at no cars before its first update.
class NoTrafficSystem : public wf::EngineSystem {
public:
    void OnSceneLoaded(wf::Scene&, const nlohmann::json&) override { pending_ = g_noTraffic; }
    void BeforeUpdate() override {
        if (!pending_) return;
        pending_ = false;
        if (wf::GameObject* sys = wf::GameObject::Find("LightoFastTraffisys"))
            if (auto* mgr = sys->GetComponent<LigtoFastTraffic>()) mgr->maxCount = 0;
    }

private:
    bool pending_ = false;
};

}  // namespace

WF_SYSTEM(NoTrafficSystem)
