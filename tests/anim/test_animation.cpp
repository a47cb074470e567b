// Clip playback, cross-fades and property bindings on real objects.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "../core/fixture.h"
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"

using namespace wf;
using nlohmann::json;

namespace {
// An empty subclass gives these tests their own suite name while keeping the engine setup.
struct AnimFixture : EngineFixture {
};

// Builds a person with an Arm child and three states. The idle arm stays at -10, which makes
// blends easy to work out by hand; waving peaks at 120 after half a second. The death clip has an
// empty path, so it moves the person itself, and its state runs at double speed.
json Person() {
    json wave = {{"name", "waving"}, {"length", 1.0}, {"wrap", "loop"},
                 {"curves", {{{"path", "Arm"}, {"property", "localEulerAngles.z"}, {"keys", {{0, 0}, {0.5, 120}, {1, 0}}}}}}};
    json idle = {{"name", "idle"}, {"wrap", "loop"}, {"length", 1.0},
                 {"curves", {{{"path", "Arm"}, {"property", "localEulerAngles.z"}, {"keys", {{0, -10}, {1, -10}}}}}}};
    json fall = {{"name", "death"}, {"length", 1.0},
                 {"curves", {{{"path", ""}, {"property", "localPosition.y"}, {"keys", {{0, 0}, {1, -1}}}}}}};
    return {{"name", "Person"},
            {"components", {{{"type", "Animator"}, {"defaultState", "idle"},
                             {"states", {{{"name", "idle"}, {"clip", idle}}, {{"name", "waving"}, {"clip", wave}},
                                         {{"name", "death"}, {"clip", fall}, {"speed", 2}}}}}}},
            {"children", {{{"name", "Arm"}}}}};
}
}  // namespace

TEST_F(AnimFixture, AnimatorCrossFadesBetweenStates) {
    ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "A"}, {"objects", {Person()}}}));
    GameObject* p = GameObject::Find("Person");
    auto* an = p->GetComponent<Animator>();
    Transform* arm = p->transform()->Find("Arm");
    Frames(2);
    // DeltaAngle brings the angle into a signed range, so an arm reported at 350 degrees compares
    // as -10.
    EXPECT_NEAR(Mathf::DeltaAngle(0, arm->localEulerAngles().z), -10.f, 0.01f);
    an->CrossFade("waving", 0.5f);
    // The target counts as the current state from the start of the fade, not from its end.
    EXPECT_EQ(an->currentState(), "waving");
    Frames(15);  // a quarter second: half way through the fade
    AnimationCurve wave;
    AnimationCurve::FromJson(json::parse("[[0, 0], [0.5, 120], [1, 0]]"), wave, nullptr);
    float z = Mathf::DeltaAngle(0, arm->localEulerAngles().z);
    // Half of each pose is expected: a wave value of 60, for example, would give -5 + 30 = 25. The
    // wave value comes from the curve itself, so the test assumes no particular interpolation
    // between keys.
    EXPECT_NEAR(z, 0.5f * -10.f + 0.5f * wave.Evaluate(0.25f), 2.f);
    Frames(15);  // fade done, waving at its peak
    EXPECT_NEAR(Mathf::DeltaAngle(0, arm->localEulerAngles().z), 120.f, 2.f);
    // State speed and the global speed multiply.
    an->speed = 0.5f;
    an->Play("death");
    Frames(60);  // 1 s x 0.5 x 2 = the whole clip
    // The clip names no wrap mode and is expected to hold its last key, not to jump back to 0.
    EXPECT_NEAR(p->transform()->localPosition().y, -1.f, 0.02f);
    EXPECT_NEAR(an->currentNormalizedTime(), 1.f, 0.02f);
}

TEST_F(AnimFixture, AnimationPlaysRewindsAndDrivesComponentFields) {
    json flash = {{"name", "light_intensity"}, {"length", 0.5},
                  {"curves", {{{"property", "Light.intensity"}, {"keys", {{0, 3}, {0.5, 1}}}},
                              {{"property", "Light.color.g"}, {"keys", {{0, 0.5}, {0.5, 1}}}}}}};
    json scene = {{"name", "L"},
                  {"objects", {{{"name", "Sun"},
                                {"components", {{{"type", "Light"}, {"intensity", 1}},
                                                {{"type", "Animation"}, {"playAutomatically", false},
                                                 {"inlineClips", {flash}}}}}}}}};
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene));
    auto* light = GameObject::Find("Sun")->GetComponent<Light>();
    auto* anim = GameObject::Find("Sun")->GetComponent<Animation>();
    Frames(2);
    // With playAutomatically off the light must keep its own 1; a clip that had started would have
    // driven it from 3.
    EXPECT_FLOAT_EQ(light->intensity, 1.f);
    anim->Rewind("light_intensity");
    ASSERT_TRUE(anim->Play("light_intensity"));
    EXPECT_FLOAT_EQ(light->intensity, 3.f);  // sampled at once
    EXPECT_FLOAT_EQ(light->color.g, 0.5f);
    Frames(15);
    // 15 frames are a quarter second, half of the clip, so the value lies midway between 3 and 1.
    EXPECT_NEAR(light->intensity, 2.f, 0.1f);
    // This brings the total to 0.75 seconds, well past the clip's 0.5.
    Frames(30);
    EXPECT_FALSE(anim->IsPlaying("light_intensity"));  // a once clip ends at its last key
    // The field keeps the last key's value after the clip has ended.
    EXPECT_NEAR(light->intensity, 1.f, 1e-4f);
    Log::ClearLastError();
    EXPECT_FALSE(anim->Play("nope"));
}

// Parsing needs no scene, so this runs without the fixture. A rejected clip gives a null pointer
// and an error text that names the offending key.
TEST(AnimClip, BadClipsAreRejectedWithAReason) {
    std::string err;
    EXPECT_EQ(AnimationClip::FromJson(json::parse(R"({"wrap":"sideways"})"), &err), nullptr);
    EXPECT_NE(err.find("wrap"), std::string::npos);
    EXPECT_EQ(AnimationClip::FromJson(json::parse(R"({"curves":[{"keys":[[0,1]]}]})"), &err), nullptr);
    // err still holds the earlier text until it is overwritten, so finding "property" also shows
    // that this failure wrote its own message.
    EXPECT_NE(err.find("property"), std::string::npos);
    auto c = AnimationClip::FromJson(json::parse(R"({"wrap":"pingpong","curves":[{"property":"active","keys":[[0,0],[2,1]]}]})"), &err);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->length, 2.f);  // from the last key
    // Past the end at 2, ping-pong runs backwards: time 3 is 1 beyond it, so it maps to 2 - 1 = 1.
    EXPECT_FLOAT_EQ(c->WrapTime(3.f), 1.f);
}
