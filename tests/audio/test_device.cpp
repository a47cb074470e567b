// The device path of a windowed run, on SDL's "disk" driver (it writes what the device
// would play to a file): the mix that reaches the device is our mix, at the right pitch.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace wf;

TEST(AudioDevice, WindowedRunsQueueTheMixToTheDevice) {
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("wf_disk_audio_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.string().c_str(), 1);
    EngineOptions o;
    o.headless = false;  // a device is opened (no window is needed for sound)
    o.inMemoryPrefs = true;
    Engine::Init(o);
    ASSERT_EQ(Audio::OutputRate(), 44100);

    // 441 Hz at 22.05 kHz, played at pitch 2: 882 Hz at the device.
    std::vector<float> sine(22050);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5f * std::sin(2 * 3.14159265f * 441.f * float(i) / 22050.f);
    GameObject* g = GameObject::Create("Tone");
    auto* src = g->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->loop = true;
    src->pitch = 2;
    src->SetClip(AudioClip::Create("tone", 1, 22050, sine));
    src->Play();
    // Half a second of frames timed by the wall clock, as a windowed run is.
    Uint64 start = SDL_GetTicks64(), last = start;
    while (last - start < 500) {
        SDL_Delay(15);
        Uint64 now = SDL_GetTicks64();
        Engine::Frame(float(now - last) / 1000.f, -1);
        last = now;
    }
    Engine::Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    std::vector<float> f(bytes.size() / sizeof(float));
    std::memcpy(f.data(), bytes.data(), f.size() * sizeof(float));
    ASSERT_GT(f.size(), size_t(44100 / 5) * 2) << "at least 0.2 s reached the device";
    // The period between upward zero crossings of the left channel (the median, so that a
    // stretch of silence queued after a hitch does not count).
    size_t frames = f.size() / 2;
    std::vector<double> periods;
    double lastCross = -1;
    float peak = 0;
    for (size_t k = 1; k < frames; ++k) {
        float a = f[(k - 1) * 2], b = f[k * 2];
        peak = std::max(peak, std::abs(b));
        if (a < 0 && b >= 0) {
            double at = double(k - 1) + double(-a / (b - a));
            if (lastCross >= 0) periods.push_back(at - lastCross);
            lastCross = at;
        }
        ASSERT_FLOAT_EQ(b, f[k * 2 + 1]) << "centred: both channels alike";
    }
    ASSERT_GT(periods.size(), 100u);
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    double hz = 44100.0 / periods[periods.size() / 2];
    EXPECT_NEAR(hz, 882.0, 2.0);
    EXPECT_NEAR(peak, 0.5f, 0.02f);
}

// No usable sound device: the game falls back to SDL's silent dummy driver and goes on,
// playback positions still following game time.
TEST(AudioDevice, MissingDeviceFallsBackToTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    EngineOptions o;
    o.headless = false;
    o.inMemoryPrefs = true;
    Engine::Init(o);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    GameObject* g = GameObject::Create("Tone");
    auto* src = g->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->SetClip(AudioClip::Create("tone", 1, 22050, std::vector<float>(22050, 0.1f)));
    src->Play();
    for (int i = 0; i < 15; ++i) Engine::Frame(1.f / 60.f, -1);
    EXPECT_NEAR(src->time(), 0.25f, 0.002f);
    Engine::Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
