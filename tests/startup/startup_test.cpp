// The start-up component in real scenes: settings restored once, first-launch stamp, service
// objects, and the helicopter placed at the stored or default point.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/core/Config.h"
#include "game/core/StartUp.h"
#include "game/helicopter/HelicopterController.h"

using nlohmann::json;
using wf::Vec3;

namespace {
// Builds the scene description in memory, so the tests need no scene files. The flight flag goes
// to initCAR and decides whether a helicopter is expected, map picks the stored position to look
// up, and defPos is used when that map has none.
json StartUpScene(const std::string& name, bool flight, int map, Vec3 defPos) {
    json objects = json::array();
    objects.push_back({{"name", "StartUp"},
                       {"components", {{{"type", "StartUp"}, {"initCAR", flight}, {"MapN", map},
                                        {"defPos", {defPos.x, defPos.y, defPos.z}}}}}});
    // The floor's centre sits at y = -0.5 with a height of 1, so its top face is exactly at y = 0,
    // and it reaches 250 units from the origin along x and z. Every start point used below lies
    // over it.
    objects.push_back({{"name", "Ground"}, {"layer", 9}, {"position", {0, -0.5, 0}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {500, 1, 500}}}}}});
    return {{"name", name}, {"objects", objects}};
}

// Looks in the persistent scene as well as the active one, because an object that survives a load
// would be missed, or a duplicate of it overlooked, if only one were searched. Objects already
// marked destroyed do not count even while still listed.
int CountNamed(const std::string& name) {
    int n = 0;
    for (auto* s : {wf::SceneManager::GetActiveScene(), wf::SceneManager::PersistentScene()}) {
        if (!s) continue;
        for (auto& o : s->objects())
            if (o->name() == name && !o->IsDestroyed()) ++n;
    }
    return n;
}

class StartUpTest : public ::testing::Test {
protected:
    // Config is static and outlives each test, so it is reset before the engine starts. Prefs live
    // in memory, which lets a test store values between this point and Load. The screen gives 1920
    // / 440 = 4.36 inches, a small tablet, with a virtual height of 800 * 1080 / 1920 = 450 and a
    // ratio of 1920 / 800 = 2.4.
    void SetUp() override {
        Config::ResetForTests();
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.screenWidth = 1920;
        o.screenHeight = 1080;
        o.dpi = 440.f;
        wf::Engine::Init(o);
    }
    void TearDown() override {
        wf::Engine::Shutdown();
        Config::ResetForTests();
    }
    // The single frame lets the components' Start run, so results can be checked right after the
    // call. A failed assertion here leaves only this helper, and the calling test carries on.
    void Load(const json& scene) {
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson(scene, scene["name"].get<std::string>()));
        wf::Engine::Frame(0.02f);
    }
};
}  // namespace

TEST_F(StartUpTest, FreshInstallDefaultsAndScreen) {
    Load(StartUpScene("Menu", false, 0, {}));
    EXPECT_TRUE(Config::isInitailzed);
    EXPECT_TRUE(Config::missionsInit);
    EXPECT_FALSE(Config::AllMissions.empty()) << "the catalogue is built when the first start-up starts";
    EXPECT_EQ(Config::CAR, 1);
    EXPECT_EQ(Config::Quality, 1);
    EXPECT_TRUE(Config::missionTutorial);
    EXPECT_EQ(Config::STARS, 0);
    // The default red is 124 / 255 = 0.4862745, hence the tolerance instead of an exact
    // comparison.
    EXPECT_NEAR(Config::COLORCAR.r, 0.4862745f, 1e-6f);
    EXPECT_FLOAT_EQ(Config::COLORCAR.g, 0.f);
    EXPECT_FLOAT_EQ(Config::COLORCAR.b, 0.f);
    EXPECT_FLOAT_EQ(Config::COLORCAR.a, 1.f);
    EXPECT_TRUE(Config::MiniTablette);
    EXPECT_FLOAT_EQ(Config::FictifHeight, 450.f);
    EXPECT_NEAR(Config::WidthRatio, 2.4f, 1e-5f);
    EXPECT_EQ(wf::GameObject::Find("Player"), nullptr) << "no helicopter outside flight maps";
}

TEST_F(StartUpTest, RestoresStoredSettingsOncePerProcess) {
    // Everything is stored before the first Load, since that is when start-up copies Prefs into
    // Config. The values are chosen to differ from the defaults, for example quality -1 against 1
    // and tutorial 0 against true.
    wf::Prefs::SetInt("stars", 42);
    wf::Prefs::SetInt("pad", 2);
    wf::Prefs::SetInt("quality", -1);
    wf::Prefs::SetInt("tutorial", 0);
    wf::Prefs::SetInt("lefthand", 1);
    wf::Prefs::SetFloat("maxspeed", 155.5f);
    wf::Prefs::SetInt("pubprovider", 3);
    Load(StartUpScene("Menu", false, 0, {}));
    EXPECT_EQ(Config::STARS, 42);
    EXPECT_EQ(Config::PadMode, 2);
    EXPECT_EQ(Config::Quality, -1);
    EXPECT_FALSE(Config::missionTutorial);
    EXPECT_TRUE(Config::leftHand);
    EXPECT_FLOAT_EQ(Config::MaxSpeed, 155.5f);
    EXPECT_EQ(Config::PubProvider, 3);
    // Later scenes do not re-read storage: in-process values win.
    Config::STARS = 50;
    // Storage now says 7 while the process holds 50, so a second read would show up as 7 in the
    // final check.
    wf::Prefs::SetInt("stars", 7);
    Load(StartUpScene("FreeFlight1", true, 1, {0, 0, 0}));
    // An equal size alone would not prove the catalogue was kept, because a rebuilt one could have
    // the same length. The marker written into its first entry settles it.
    const size_t catalogue = Config::AllMissions.size();
    Config::AllMissions.front().star3 = -12345.f;  // marks the catalogue built the first time
    Load(StartUpScene("Menu", false, 0, {}));
    EXPECT_EQ(Config::STARS, 50);
    EXPECT_EQ(Config::AllMissions.size(), catalogue);
    EXPECT_FLOAT_EQ(Config::AllMissions.front().star3, -12345.f) << "not rebuilt";
}

TEST_F(StartUpTest, FirstLaunchStampIsWrittenOnce) {
    ASSERT_FALSE(wf::Prefs::HasKey("secfirstlaunch"));
    Load(StartUpScene("Menu", false, 0, {}));
    ASSERT_TRUE(wf::Prefs::HasKey("secfirstlaunch"));
    const std::string first = wf::Prefs::GetString("secfirstlaunch");
    // The stamp is stored as text, and std::stod throws if it is not a number. The bounds cover
    // about 15.8 to 158 years in seconds, so a count in milliseconds over the same span would fail
    // the upper one.
    const double secs = std::stod(first);
    EXPECT_GT(secs, 5.0e8);   // well after 2010
    EXPECT_LT(secs, 5.0e9);
    // A later process start keeps the first value.
    Config::isInitailzed = false;
    // The flag is cleared but Prefs still hold the key, so this load behaves like a new process
    // with existing storage.
    Load(StartUpScene("Menu", false, 0, {}));
    EXPECT_EQ(wf::Prefs::GetString("secfirstlaunch"), first);
}

TEST_F(StartUpTest, HelicopterAtDefaultPointWithoutStoredPosition) {
    Load(StartUpScene("FreeFlight1", true, 1, {12, 3, -40}));
    wf::GameObject* p = wf::GameObject::Find("Player");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->GetComponent<HelicopterController>(), nullptr);
    // Height is left unchecked, and x and z get a small tolerance, because a frame has already run
    // since the helicopter was placed.
    const Vec3 pos = p->transform()->position();
    EXPECT_NEAR(pos.x, 12.f, 0.05f);
    EXPECT_NEAR(pos.z, -40.f, 0.05f);
    EXPECT_NEAR(p->transform()->eulerAngles().y, 0.f, 0.01f);
    // The star tests set this same value after a teleport to make nearby scenery update at once;
    // placing the helicopter has to leave it set too.
    EXPECT_FLOAT_EQ(Config::refreshObjectQualityTime, 999.f);
    EXPECT_EQ(CountNamed("Player"), 1);
}

TEST_F(StartUpTest, HelicopterAtStoredPointOfThatMap) {
    // The digit ending each key is the map number, here 2 to match MapN. The default point (1, 1,
    // 1) is far from the stored one, so falling back to it would fail the x check with 1 instead
    // of 100.
    wf::Prefs::SetFloat("lastposx2", 100.f);
    wf::Prefs::SetFloat("lastposy2", 20.f);
    wf::Prefs::SetFloat("lastposz2", -7.f);
    wf::Prefs::SetFloat("lastroty2", 90.f);
    wf::Prefs::SetFloat("lastposx1", -999.f);  // another map's point is not used
    Load(StartUpScene("FreeFlight2", true, 2, {1, 1, 1}));
    wf::GameObject* p = wf::GameObject::Find("Player");
    ASSERT_NE(p, nullptr);
    const Vec3 pos = p->transform()->position();
    EXPECT_NEAR(pos.x, 100.f, 0.05f);
    EXPECT_NEAR(pos.z, -7.f, 0.05f);
    EXPECT_NEAR(p->transform()->eulerAngles().y, 90.f, 0.5f);
}

TEST_F(StartUpTest, UnknownHelicopterNumberFallsBackToTheFirstModel) {
    wf::Prefs::SetInt("car", 99);
    Load(StartUpScene("FreeFlight1", true, 1, {0, 0, 0}));
    EXPECT_NE(wf::GameObject::Find("Player"), nullptr);
    EXPECT_EQ(Config::CAR, 99) << "the stored choice itself is kept";
}

TEST_F(StartUpTest, ServiceObjectsAreCreatedOnceAndKept) {
    json svc = {{"name", "ClicButton"}, {"components", {{{"type", "DontDestroy"}}}}};
    // The prefab has to be registered before Load, because start-up creates the service object
    // from it by name.
    wf::Resources::AddPrefab("ClicButton", svc);
    Load(StartUpScene("Menu", false, 0, {}));
    EXPECT_EQ(CountNamed("ClicButton"), 1);
    // Both scenes are counted, so a second copy beside the survivor would give 2.
    Load(StartUpScene("Garage", false, 0, {}));
    EXPECT_EQ(CountNamed("ClicButton"), 1) << "the survivor is found by name, not duplicated";
}
