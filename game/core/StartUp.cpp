/*
 * Prepares the process and the scene before play. The first instance to wake stamps the first
 * launch, measures the screen and loads the stored settings into the shared Config, then sets a
 * flag so that later scenes skip that work. Each instance then makes sure the service objects
 * exist and, in a flight map, spawns the helicopter. The order matters, because the spawn reads
 * the model and colour that the settings restore has just put into Config. The mission catalogue
 * waits for Start and has a once-only flag of its own.
 */
#include "game/core/StartUp.h"

#include <chrono>

#include <fmt/format.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/core/CosSinFast.h"
#include "game/core/InitMissions.h"
#include "game/menus/HeliLineup.h"
#include "game/menus/Menu46.h"
#include "engine/audio/AudioSource.h"
#include "engine/gui/GUIStyle.h"

using namespace wf;

namespace {
const char* BoolText(bool b) { return b ? "True" : "False"; }
}

double StartUp::SecondsSince2010() {
    using namespace std::chrono;
    // 2010-01-01T00:00:00Z as a Unix time.
    constexpr double kEpoch2010 = 1262304000.0;
    const double now = duration<double>(system_clock::now().time_since_epoch()).count();
    return now - kEpoch2010;
}

void StartUp::StampFirstLaunch() {
    // The first stamp wins: later launches find the key and leave it. It is kept as text so that
    // the double survives, since a float near 5e8 can only move in steps of 32 seconds.
    if (Prefs::HasKey("secfirstlaunch")) return;
    Prefs::SetString("secfirstlaunch", fmt::format("{}", SecondsSince2010()));
    Prefs::Save();
}

void StartUp::ClassifyScreen(int width, int height, float dpi) {
    const float W = static_cast<float>(std::max(width, height));
    const float H = static_cast<float>(std::min(width, height));
    Config::screenDPI = dpi;
    Config::Tablette = false;
    Config::MiniTablette = false;
    Config::Mini = false;
    // The long side in inches picks the class, and a dpi of 0 skips the test. 1920 pixels at 320
    // dpi give 6.0, a Tablette; 1280 at 320 give 4.0, a MiniTablette.
    if (W >= 1280.f && dpi != 0.f) {
        if (W / dpi > 5.5f) Config::Tablette = true;
        else if (W / dpi >= 4.0f) Config::MiniTablette = true;
    }
    if (W <= 699.f) Config::Mini = true;
    if (Config::DEBUG)
        AnselUtils::Log(fmt::format("Mini : {} - Tablette : {} - MiniTablette : {} - DPI : {}({})", BoolText(Config::Mini),
                                    BoolText(Config::Tablette), BoolText(Config::MiniTablette), dpi, width));
    if (H <= 0.f) return;  // no screen at all: keep the 800 x 480 defaults
    // Both branches give one scale for width and height. 2400 x 1080 (2.22) becomes about 1067 x
    // 480 at scale 2.25; 1920 x 1080 (1.78) becomes 800 x 450 at 2.4. HeightRealRatio ignores the
    // branch and is 2.25 for both.
    if (W / H > 1.82f) {
        Config::FictifWidth = 480.f * W / H;
        Config::FictifHeight = 480.f;
    } else {
        Config::FictifWidth = 800.f;
        Config::FictifHeight = 800.f * H / W;
    }
    Config::WidthRatio = W / Config::FictifWidth;
    Config::HeightRatio = H / Config::FictifHeight;
    Config::HeightRealRatio = H / 480.f;
}

void StartUp::RestoreSettings() {
    Config::STARS = Prefs::GetInt("stars", 0);
    Config::CAR = Prefs::GetInt("car", 1);
    Config::COLORCAR = Color(Prefs::GetFloat("color-r", 0.4862745f), Prefs::GetFloat("color-g", 0.f),
                             Prefs::GetFloat("color-b", 0.f), 1.f);
    Config::MaxSpeed = Prefs::GetFloat("maxspeed", 0.f);
    Config::DistanceKM = Prefs::GetFloat("distancekm", 0.f);
    Config::leftHand = Prefs::GetInt("lefthand", 0) == 1;
    Config::PadMode = Prefs::GetInt("pad", 0);
    Config::Quality = Prefs::GetInt("quality", 1);
    Config::missionTutorial = Prefs::GetInt("tutorial", 1) == 1;
    Config::muteAll = Prefs::GetInt("muteall", 0) == 1;
    AudioListener::SetPause(Config::muteAll);
    Config::muteMusic = Prefs::GetInt("mutemusic", 0) == 1;
    LoadPub();
}

void StartUp::LoadPub() { Config::PubProvider = Prefs::GetInt("pubprovider", 0); }

GameObject* StartUp::EnsureServiceObject(const std::string& name) {
    if (GameObject* go = GameObject::Find(name)) return go;
    const Prefab* p = Resources::LoadPrefab(name);
    if (!p) return nullptr;  // the loader has logged the missing template
    GameObject* go = Instantiate(p);
    // The lookup above goes by name, so the copy must carry exactly this name, or a later call
    // would miss it and add another.
    if (go) go->SetName(name);
    return go;
}

GameObject* StartUp::PlacePlayer() {
    const std::string n = std::to_string(MapN);
    // The map number is part of each key ("lastposx1"), so every map keeps its own pose; a missing
    // key falls back by itself.
    const Vec3 pos(Prefs::GetFloat("lastposx" + n, defPos.x), Prefs::GetFloat("lastposy" + n, defPos.y),
                   Prefs::GetFloat("lastposz" + n, defPos.z));
    const Vec3 rot(Prefs::GetFloat("lastrotx" + n, 0.f), Prefs::GetFloat("lastroty" + n, 0.f),
                   Prefs::GetFloat("lastrotz" + n, 0.f));
    GameObject* go = HeliLineup::SpawnFlying(Config::CAR, pos, Quaternion::Euler(rot), Config::COLORCAR);
    if (go) go->SetName("Player");
    Config::refreshObjectQualityTime = 999.f;
    return go;
}

void StartUp::Awake() {
    if (!Config::isInitailzed) {
        StampFirstLaunch();
        Screen::SetSleepTimeoutNever(true);
        ClassifyScreen(Screen::width(), Screen::height(), Screen::dpi());
        RestoreSettings();
        // The skin stays loaded for the whole process.
        static std::shared_ptr<GUISkin> skin;
        skin = GUISkin::Load("MainGui");
        // Config holds a bare pointer, so the static owner above must outlive every use of it.
        Config::guiskin = skin.get();
        CosSinFast::InitTab();
        Config::isInitailzed = true;
    }
    if (Config::DEBUG) AnselUtils::Log("low frame rate setting: off");
    EnsureServiceObject("ClicButton");
    EnsureServiceObject("RURController");
    EnsureServiceObject("Admob");
    if (initCAR) {
        Menu46::mapNubmer = MapN;  // the garage's Play returns to this map
        PlacePlayer();
    }
}

void StartUp::Start() {
    if (!Config::missionsInit) {
        InitMissions::setAllMissions();
        Config::missionsInit = true;
    }
}

void StartUp::Reflect(TypeBuilder<StartUp>& t) {
    t.Field("initCAR", &StartUp::initCAR);
    t.Field("MapN", &StartUp::MapN);
    t.Field("defPos", &StartUp::defPos);
}

WF_COMPONENT(StartUp)
