// The music fade-in and the ambient sound around the last touchdown spot.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "../core/fixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/helicopter/HelicopterController.h"
#include "game/world/Sound.h"

using namespace wf;
using nlohmann::json;

namespace {
// Sets up a player, an ambient source with its marker object, and a music source, then lets the
// tests play the flight by hand: they write GroundDistance and the player's position, step a frame
// and read volume and state. The base SetUp has to run first because the load needs a running
// engine. The cached pointers belong to the loaded scene.
struct SoundFixture : EngineFixture {
    void SetUp() override {
        EngineFixture::SetUp();
        json objects = {
            // Only the published ground distance matters here: the flight model stays off.
            {{"name", "Player"}, {"position", {0, 1, 0}},
             {"components", {{{"type", "HelicopterController"}, {"enabled", false}}}}},
            {{"name", "Spot"}},
            {{"name", "Ambience"},
             {"components", {{{"type", "AudioSource"}, {"clip", "sounds/birds"}, {"loop", true}, {"playOnAwake", false}},
                             {{"type", "NatureSounds"}, {"audi", "Ambience"}, {"pointStop", "Spot"}, {"maxDist", 100}}}}},
            {{"name", "Music"},
             {"components", {{{"type", "AudioSource"}, {"volume", 0}}, {{"type", "musicManager"}}}}}};
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "S"}, {"objects", objects}}));
        heli = GameObject::Find("Player")->GetComponent<HelicopterController>();
        player = GameObject::Find("Player")->transform();
        audi = GameObject::Find("Ambience")->GetComponent<AudioSource>();
        nature = GameObject::Find("Ambience")->GetComponent<NatureSounds>();
    }
    HelicopterController* heli = nullptr;
    Transform* player = nullptr;
    AudioSource* audi = nullptr;
    NatureSounds* nature = nullptr;
};
}  // namespace

TEST_F(SoundFixture, AmbienceFadesWithDistanceFromTheTouchdown) {
    // 5 is too high to count as a touchdown, while 0.5 below does count.
    heli->GroundDistance = 5.f;
    Frames(2);
    EXPECT_FALSE(nature->work);
    EXPECT_FALSE(audi->isPlaying());

    heli->GroundDistance = 0.5f;  // touchdown at (0, 1, 0)
    Frames(1);
    EXPECT_TRUE(nature->work);
    EXPECT_TRUE(audi->isPlaying());
    EXPECT_EQ(GameObject::Find("Spot")->transform()->position(), Vec3(0, 1, 0));

    heli->GroundDistance = 50.f;
    // The volume falls linearly with the distance from the spot: 1 - 50 / 100 = 0.5.
    // GroundDistance is raised as well, so the climb is not taken for a new touchdown.
    player->SetPosition({0, 51, 0});  // straight up by half of maxDist
    Frames(1);
    EXPECT_NEAR(audi->volume, 0.5f, 1e-4f);

    // Stopped time silences the ambience without ending it: once time runs again, the volume comes
    // back from the distance alone, with no new touchdown.
    Time::SetTimeScale(0);
    Frames(1);
    EXPECT_FLOAT_EQ(audi->volume, 0.f);
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_NEAR(audi->volume, 0.5f, 1e-4f);

    // 149 from the spot, past the 100 of maxDist. Clearing work is what lets the next touchdown
    // start the sound again.
    player->SetPosition({0, 150, 0});  // beyond maxDist
    Frames(1);
    EXPECT_FALSE(audi->isPlaying());
    EXPECT_FALSE(nature->work);

    player->SetPosition({300, 1, 20});  // a new touchdown elsewhere
    heli->GroundDistance = 0.2f;
    Frames(1);
    EXPECT_TRUE(audi->isPlaying());
    EXPECT_EQ(GameObject::Find("Spot")->transform()->position(), Vec3(300, 1, 20));
    // The spot has moved to the player, so the distance is 0 and the volume full.
    EXPECT_NEAR(audi->volume, 1.f, 1e-4f);
}

TEST_F(SoundFixture, MusicReachesFullVolumeInOneSecond) {
    auto* music = GameObject::Find("Music")->GetComponent<AudioSource>();
    EXPECT_EQ(musicManager::audi, music);
    Frames(30);
    EXPECT_NEAR(music->volume, 0.5f, 0.02f);
    // 70 frames are about 1.17 s, so this also shows that the volume stops at 1.
    Frames(40);
    EXPECT_FLOAT_EQ(music->volume, 1.f);
}
