// Every road vehicle sounds its engine: a looped note that rises with the speed, fades with
// the distance from the listener and stays under the helicopter's rotor.
#include <cmath>

#include "CarWorld.h"
#include "engine/audio/AudioSource.h"
#include "game/traffic/CarEngineSound.h"

using wf::Vec3;

namespace {
// Loudness of the mix over a short stretch (root mean square of the samples).
float MixLevel(float seconds) {
    std::vector<float> out;
    wf::Audio::Step(seconds, &out);
    double s = 0;
    for (float v : out) s += double(v) * v;
    return out.empty() ? 0.f : float(std::sqrt(s / out.size()));
}
}  // namespace

class CarEngine : public CarWorld, public ::testing::WithParamInterface<const char*> {};

TEST_P(CarEngine, PitchFollowsTheSpeedAndLoudnessTheDistance) {
    ASSERT_TRUE(Load({Ground(3000.f), Marker("Far", {0, 0.5f, 1400}),
                      {{"name", "Ear"}, {"position", {0, 2, -1400}}, {"components", {{{"type", "AudioListener"}}}}},
                      Vehicle("V", GetParam(), {6, 0, -1400}, 0, Steady({{"target", "Far"}, {"driving", false}}))}));
    auto* sound = Get<CarEngineSound>("V");
    ASSERT_NE(sound, nullptr) << "the template has no engine sound";
    auto* src = Get<wf::AudioSource>("V");
    ASSERT_NE(src, nullptr);
    Step(Frames(0.5f));
    ASSERT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->loop);
    EXPECT_GT(src->spatialBlend, 0.9f) << "heard where the car is";
    const float idlePitch = src->pitch;
    const float idleLevel = MixLevel(0.1f);
    EXPECT_GT(idleLevel, 0.f) << "silent at idle, six metres away";
    // Under the rotor loop (played at 0.3 by the helicopter) even at full speed.
    EXPECT_LT(sound->topVolume, 0.3f);

    Get<CarAIControlLighto>("V")->driving = true;
    float lastPitch = idlePitch;
    bool rising = true;
    for (int s = 0; s < 8; ++s) {
        Step(Frames(1.f));
        rising = rising && src->pitch >= lastPitch - 0.01f;
        lastPitch = src->pitch;
    }
    EXPECT_TRUE(rising) << "the note drops while the car speeds up";
    EXPECT_GT(src->pitch, idlePitch + 0.3f) << "at " << Speed("V") << " m/s";
    // Far down the road it fades out, and beyond the falloff it is silent.
    EXPECT_GT(src->DistanceGain(10.f), src->DistanceGain(80.f));
    EXPECT_FLOAT_EQ(src->DistanceGain(sound->maxDistance + 1.f), 0.f);
    Find("Ear")->transform()->SetPosition(Pos("V") + Vec3(0, 2, -(sound->maxDistance + 20.f)));
    Step(1);
    EXPECT_LT(MixLevel(0.1f), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Templates, CarEngine, ::testing::Values("Car", "Van", "Truck", "Bus"));
