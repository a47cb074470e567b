// The map's base look, mission lighting and storm lightning.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "../core/fixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/world/Weather.h"

using namespace wf;
using nlohmann::json;

namespace {
// Loads a map with a fixWeather component holding its normal fog and ambient light, and steps one
// frame so that it has started. Each test then disturbs the shared RenderSettings, through a
// mission's lighting, a fog zone or a storm, and checks what is put back or how the sky changes.
struct WeatherFixture : EngineFixture {
    void SetUp() override {
        EngineFixture::SetUp();
        json objects = {
            {{"name", "Player"}, {"position", {0, 50, 0}}},
            {{"name", "Directional light"}, {"components", {{{"type", "Light"}, {"intensity", 1.0}}}}},
            {{"name", "Weather"},
             {"components", {{{"type", "fixWeather"}, {"mapN", 2}, {"fogColor", {0.7, 0.8, 0.9}},
                              {"fogDensity", 0.003}, {"ambientColor", {0.4, 0.4, 0.45}}}}}}};
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "W"}, {"objects", objects}}));
        Frames(1);
    }
};
}  // namespace

TEST_F(WeatherFixture, FixRestoresTheMapLookAfterAStormMission) {
    // A storm mission darkens everything and leaves a spotlight behind.
    GameObject* content = GameObject::Create("StormContent");
    content->AddComponentFromJson({{"type", "changeLighting"}, {"colorFog", {0.2, 0.2, 0.25}},
                                   {"AmbientColor", {0.1, 0.1, 0.1}}, {"directionLightColor", {0.3, 0.3, 0.4}}});
    GameObject::Create("Spotlight");
    GameObject::Find("Directional light")->GetComponent<Light>()->intensity = 0.2f;
    // Read without stepping a frame: adding the component applies its colours at once.
    EXPECT_NEAR(RenderSettings::fogColor.r, 0.2f, 1e-5f);
    Destroy(content);
    Frames(1);

    fixWeather::Current()->fix();
    // The frame after fix() lets the removal of the leftover spotlight take effect before the
    // lookup below.
    Frames(1);
    EXPECT_NEAR(RenderSettings::fogColor.r, 0.7f, 1e-5f);
    EXPECT_NEAR(RenderSettings::fogDensity, 0.003f, 1e-6f);
    EXPECT_NEAR(RenderSettings::ambientLight.b, 0.45f, 1e-5f);
    // The expected value is 0.7, although the scene was loaded with 1.0: fix() sets an intensity
    // of its own and does not return to the loaded one.
    EXPECT_FLOAT_EQ(GameObject::Find("Directional light")->GetComponent<Light>()->intensity, 0.7f);
    EXPECT_EQ(GameObject::Find("Spotlight"), nullptr);
    EXPECT_TRUE(fixWeather::changeFog);
}

TEST_F(WeatherFixture, FogChangerRestoresOnlyFromItsSecondEnabling) {
    GameObject* zone = GameObject::Create("FogZone");
    // Switched off before the component is added, so that the first enabling happens at the
    // SetActive call below and not while adding.
    zone->SetActive(false);
    zone->AddComponentFromJson({{"type", "changeFod"}, {"fogcolor", {0.1, 0.5, 0.1}}, {"enabl", true}});
    zone->SetActive(true);  // first enabling: sets the fog, no restore
    EXPECT_NEAR(RenderSettings::fogColor.g, 0.5f, 1e-5f);
    zone->SetActive(false);
    // Serves as a witness: fix() removes an object of this name, so its disappearance shows that
    // the weather was fixed.
    GameObject::Create("Spotlight");
    Frames(1);
    zone->SetActive(true);  // again, with enabl: the weather is fixed (spotlight goes)
    Frames(1);
    EXPECT_EQ(GameObject::Find("Spotlight"), nullptr);
    // The map's 0.7 and not the zone's 0.1, so on the second enabling the restored look wins over
    // the zone's own colour.
    EXPECT_NEAR(RenderSettings::fogColor.r, 0.7f, 1e-5f);
}

TEST_F(WeatherFixture, LightningFlashesTwiceSilentlyOrWaitsSeconds) {
    GameObject* storm = GameObject::Create("Storm");
    storm->AddComponentFromJson({{"type", "AudioSource"}, {"playOnAwake", false}});
    storm->AddComponentFromJson({{"type", "LightningStrike"}, {"storm1", "sounds/explosion"}});
    auto* ls = storm->GetComponent<LightningStrike>();
    Frames(1);
    int seconds = 0;
    bool sawSilentSecond = false;
    // Over a minute of storm: every strike is followed by either a silent flash within
    // 0.1-0.3 s or a pause of 3-6 s; flashes brighten the sky for 0.1 s.
    for (int f = 0; f < 60 * 60; ++f) {
        // Both values are read before the frame because a strike changes them: the old dontPlay
        // tells whether the coming strike is the silent one, the new one which delay follows it.
        int before = ls->strikes;
        int silentNext = ls->dontPlay;
        Frames(1);
        if (ls->strikes > before) {
            EXPECT_EQ(RenderSettings::skyTint, Color::White());
            if (silentNext) sawSilentSecond = true;
            if (ls->dontPlay) EXPECT_LE(ls->nextStrikeTimer, 0.3f);
            else EXPECT_GE(ls->nextStrikeTimer, 3.f);
            // The storm object itself is moved at each strike: 50 + 18 = 68 in height, and 100 to
            // 150 ahead in z of the player, who stands at z = 0.
            Vec3 p = storm->transform()->position();
            EXPECT_NEAR(p.y, 68.f, 1e-3f);  // 18 above the helicopter
            EXPECT_GE(p.z, 100.f);
            EXPECT_LT(p.z, 150.f);
        }
        seconds = f / 60;
    }
    (void)seconds;
    // With pauses of at most 6 s, 60 s hold about 10 strikes even without silent ones, so 8 leaves
    // some slack.
    EXPECT_GE(ls->strikes, 8);
    EXPECT_TRUE(sawSilentSecond);
    EXPECT_NEAR(RenderSettings::skyTint.r, 0.69803923f, 1e-4f);  // back to the storm sky
}
