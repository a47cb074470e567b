// AudioSource and AudioListener inside a headless engine: lifecycle, playback time that
// follows game time, pause rules, one-shots, 3D attenuation, clips from assets and bad data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/HeadlessEngine.h"

using namespace wf;

namespace {

// Runs each test in a freshly started headless engine. Tests move time either with whole engine
// frames through Frames, or with Audio::Step, which advances the sound and hands back the mixed
// stereo samples. Listener pause and volume are set through static calls and shared by all
// sources, so they are put back to neutral before each test body.
struct AudioFixture : ::testing::Test {
    void SetUp() override {
        Engine::Init(wf::test::HeadlessOptions());
        AudioListener::SetPause(false);
        AudioListener::SetVolume(1);
    }
    void TearDown() override {
        AudioListener::SetPause(false);
        Engine::Shutdown();
    }
    // One default frame lasts 0.02 s, so 5 frames are 0.1 s and 25 frames are 0.5 s of playback.
    void Frames(int n, float dt = 1.f / 50.f) {
        for (int i = 0; i < n; ++i) Engine::Frame(dt);
    }
    // A constant clip: the mixed output then shows the gain directly.
    static std::shared_ptr<AudioClip> Dc(float seconds, float level = 0.5f) {
        return AudioClip::Create("dc", 1, 22050, std::vector<float>(size_t(seconds * 22050), level));
    }
    // The game object is made here and the source is its component, so the raw pointer must not be
    // used once that object has been destroyed.
    AudioSource* NewSource(std::shared_ptr<AudioClip> clip, const char* name = "Src") {
        GameObject* g = GameObject::Create(name);
        auto* s = g->AddComponent<AudioSource>();
        // Turned off before the first frame runs, so the source stays silent until a test calls
        // Play.
        s->playOnAwake = false;
        s->SetClip(clip);
        return s;
    }
};

}  // namespace

TEST_F(AudioFixture, PlaybackTimeFollowsGameTimeThroughPauseStopAndSeek) {
    AudioSource* s = NewSource(Dc(2.0f));
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(25);  // 0.5 s
    EXPECT_NEAR(s->time(), 0.5f, 0.002f);

    s->Pause();
    // A source's own pause makes isPlaying false, unlike the listener pause further down, which
    // leaves it true.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    Frames(10);
    EXPECT_NEAR(s->time(), 0.5f, 0.002f) << "paused: the position holds";
    s->UnPause();
    Frames(5);
    EXPECT_NEAR(s->time(), 0.6f, 0.002f);

    // The game pauses with time scale 0; sound keeps its own clock (the listener pause is
    // what silences the game).
    Time::SetTimeScale(0);
    Frames(5);
    EXPECT_NEAR(s->time(), 0.7f, 0.002f);
    // The fixture does not reset the time scale itself, so the test puts it back.
    Time::SetTimeScale(1);

    AudioListener::SetPause(true);
    Frames(5);
    EXPECT_NEAR(s->time(), 0.7f, 0.002f) << "listener pause holds every source";
    EXPECT_TRUE(s->isPlaying()) << "a source under the global pause still counts as playing";
    AudioListener::SetPause(false);

    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);

    // A position set while stopped is where the next Play starts (the menu music resumes
    // where the previous scene left it).
    s->SetTime(1.25f);
    s->Play();
    Frames(5);
    EXPECT_NEAR(s->time(), 1.35f, 0.002f);
    // Play while playing starts over.
    s->Play();
    // Play was called at 1.35 s and goes to 0, not back to 1.25: a position given to SetTime on a
    // stopped source serves one start only.
    EXPECT_EQ(s->time(), 0.f);
}

TEST_F(AudioFixture, ClipsEndOrLoop) {
    AudioSource* once = NewSource(Dc(0.3f), "Once");
    AudioSource* looped = NewSource(Dc(0.3f), "Loop");
    looped->loop = true;
    once->Play();
    looped->Play();
    // Both clips last 0.3 s, so after 0.4 s the looped one has wrapped to 0.1 s, while the other
    // has stopped and rewound to 0.
    Frames(20);  // 0.4 s
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->time(), 0.f);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.1f, 0.002f);
}

TEST_F(AudioFixture, OneShotsOverlayAndStopWithTheSource) {
    AudioSource* s = NewSource(Dc(1.0f, 0.25f));
    s->loop = true;
    s->Play();
    s->PlayOneShot(Dc(0.1f, 0.25f), 2.0f);
    std::vector<float> out;
    Audio::Step(0.02f, &out);
    ASSERT_FALSE(out.empty());
    // Samples are interleaved stereo, so index 200 is the left side of frame 100. The one-shot
    // adds 0.25 * 2 = 0.5 to the 0.25 of the main clip.
    EXPECT_NEAR(out[200], 0.25f + 0.5f, 1e-4f) << "main clip plus one-shot scaled by 2";
    EXPECT_NEAR(s->time(), 0.02f, 0.001f) << "the one-shot does not move the main position";
    // Takes the total to 0.22 s, well past the 0.1 s one-shot; the next step then shows the
    // looping main clip alone.
    Audio::Step(0.2f, &out);
    Audio::Step(0.02f, &out);
    EXPECT_NEAR(out[200], 0.25f, 1e-4f) << "the one-shot has ended";

    s->PlayOneShot(Dc(1.0f, 0.25f));
    // The new one-shot would last a full second, so silence in the next block shows that Stop ends
    // overlaid sounds along with the main clip.
    s->Stop();
    Audio::Step(0.02f, &out);
    EXPECT_EQ(out[200], 0.f);
}

TEST_F(AudioFixture, DistanceAttenuationAndPanFromTheListener) {
    GameObject* cam = GameObject::Create("Main Camera");
    // The camera is never moved or turned; the expected values take it to be at the origin with +x
    // on its right.
    cam->AddComponent<AudioListener>();
    AudioSource* s = NewSource(Dc(5.0f, 0.5f));
    s->loop = true;
    s->minDistance = 1;
    s->maxDistance = 50;
    s->Play();
    Frames(1);

    // With distances 1 and 50, the logarithmic factor is 1 / d with d held between them: 0.1 at 10
    // m and 1 / 50 = 0.02 at 100 m. The linear one is (50 - d) / 49, so 25.5 m gives 24.5 / 49 =
    // 0.5. The blend mixes with the unattenuated level: half of 1 plus half of 0.1 is 0.55.
    struct Case {
        Vec3 pos;
        float blend;
        AudioRolloffMode mode;
        float gain;      // expected loudness factor
        bool rightLouder;
    } cases[] = {
        {{0, 0, 10}, 0.f, AudioRolloffMode::Logarithmic, 1.f, false},    // 2D: no attenuation
        {{0, 0, 0.5f}, 1.f, AudioRolloffMode::Logarithmic, 1.f, false},  // inside minDistance
        {{0, 0, 10}, 1.f, AudioRolloffMode::Logarithmic, 0.1f, false},   // min / d
        {{0, 0, 100}, 1.f, AudioRolloffMode::Logarithmic, 0.02f, false}, // stops at maxDistance
        {{0, 0, 10}, 0.5f, AudioRolloffMode::Logarithmic, 0.55f, false}, // half blended
        {{0, 0, 25.5f}, 1.f, AudioRolloffMode::Linear, 0.5f, false},     // linear halfway
        {{0, 0, 80}, 1.f, AudioRolloffMode::Linear, 0.f, false},         // linear: silent beyond
        {{10, 0, 0}, 1.f, AudioRolloffMode::Logarithmic, 0.1f, true},    // on the right
    };
    std::vector<float> out;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos z " << c.pos.z << " x " << c.pos.x << " blend " << c.blend);
        s->transform()->SetPosition(c.pos);
        s->spatialBlend = c.blend;
        s->rolloffMode = c.mode;
        Audio::Step(0.05f, &out);  // settles the gain ramp
        Audio::Step(0.05f, &out);
        // The last frame of the second step is read, since the first step still glides from the
        // gain of the previous case.
        float l = out[out.size() - 2], r = out[out.size() - 1];
        if (c.rightLouder) {
            // Fully to the right, the near side keeps the whole attenuated level, 0.5 * 0.1 =
            // 0.05, and the far side drops to zero.
            EXPECT_NEAR(r, 0.5f * c.gain, 1e-4f);
            EXPECT_NEAR(l, 0.f, 1e-4f);
        } else {
            EXPECT_NEAR(l, 0.5f * c.gain, 1e-4f);
            EXPECT_NEAR(r, 0.5f * c.gain, 1e-4f);
        }
    }
    // Mute keeps time running but silences.
    s->mute = true;
    float before = s->time();
    Audio::Step(0.05f, &out);
    EXPECT_EQ(out[out.size() - 2], 0.f);
    EXPECT_GT(s->time(), before);
}

TEST_F(AudioFixture, SourcesOfDestroyedOrInactiveObjectsFallSilent) {
    AudioSource* s = NewSource(Dc(5.0f));
    s->loop = true;
    // NewSource switched this off; it has to be on for the source to restart by itself when the
    // object is activated again below.
    s->playOnAwake = true;
    s->Play();
    Frames(1);
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "play on awake starts again when re-activated";
    Destroy(s->gameObject());
    // Gives the engine a frame to carry out the destruction before the sound is checked.
    Frames(1);
    std::vector<float> out;
    Audio::Step(0.05f, &out);
    EXPECT_EQ(out[out.size() - 2], 0.f);
    // Silence alone could come from a stopped voice still in the list; the count shows that the
    // mixer has let go of it.
    EXPECT_EQ(Audio::GetMixer().voiceCount(), 0u);
}

// A scene names its clip as a resource; playOnAwake starts it. A missing clip is an error
// in the log and a silent source, never a crash.
TEST_F(AudioFixture, SceneClipsLoadByNameAndMissingOnesAreReported) {
    nlohmann::json scene = {
        {"name", "AudioTest"},
        {"objects",
         {{{"name", "Rotor"},
           {"components", {{{"type", "AudioSource"}, {"clip", "sounds/rotor"}, {"loop", true}, {"volume", 0.6}}}}},
          {{"name", "Broken"},
           {"components", {{{"type", "AudioSource"}, {"clip", "sounds/no_such_sound"}}}}}}},
    };
    // Cleared first, so the message found later must come from this load.
    Log::ClearLastError();
    // The load has to succeed although one object names a clip that does not exist; only that
    // source is left without sound.
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene, "test"));
    Frames(2);
    auto* rotor = GameObject::Find("Rotor")->GetComponent<AudioSource>();
    ASSERT_NE(rotor->GetClip(), nullptr);
    EXPECT_EQ(rotor->GetClip()->frequency(), 22050);
    EXPECT_NEAR(rotor->GetClip()->length(), 1.0f, 0.01f);
    EXPECT_TRUE(rotor->isPlaying());
    EXPECT_FLOAT_EQ(rotor->volume, 0.6f);
    auto* broken = GameObject::Find("Broken")->GetComponent<AudioSource>();
    EXPECT_EQ(broken->GetClip(), nullptr);
    EXPECT_FALSE(broken->isPlaying());
    EXPECT_NE(Log::LastError().find("no_such_sound"), std::string::npos) << Log::LastError();
    broken->Play();  // warns, does nothing
    EXPECT_FALSE(broken->isPlaying());
}

namespace {
// Builds a minimal 16-bit PCM WAV file in memory: a 44-byte header followed by the interleaved
// samples. The lambdas write the low byte first, as the format requires, whatever the byte order
// of the machine.
std::vector<unsigned char> Wav16(const std::vector<int16_t>& pcm, int channels, int rate) {
    std::vector<unsigned char> b;
    auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) b.push_back((v >> (8 * k)) & 0xFF); };
    auto u16 = [&](uint16_t v) { b.push_back(v & 0xFF); b.push_back(v >> 8); };
    auto tag = [&](const char* t) { for (int k = 0; k < 4; ++k) b.push_back((unsigned char)t[k]); };
    uint32_t bytes = uint32_t(pcm.size() * 2);
    // The RIFF size leaves out its own first 8 bytes, hence 36 remaining header bytes plus the
    // data.
    tag("RIFF"); u32(36 + bytes); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(uint16_t(channels)); u32(uint32_t(rate));
    // Bytes per second, bytes per frame and bits per sample must agree with the channel count and
    // rate: 11025 Hz stereo gives 44100, 4 and 16.
    u32(uint32_t(rate * channels * 2)); u16(uint16_t(channels * 2)); u16(16);
    tag("data"); u32(bytes);
    for (int16_t s : pcm) u16(uint16_t(s));
    return b;
}
}  // namespace

TEST(AudioClipFiles, DecodesPcmAndRejectsBrokenData) {
    // Six values in two channels make three frames, so Sample(0, 1) is 16384 / 32768 = 0.5 and
    // Sample(2, 1) is -8192 / 32768 = -0.25.
    auto wav = Wav16({0, 16384, -32768, 32767, 8192, -8192}, 2, 11025);
    auto c = AudioClip::FromWavMemory("t", wav.data(), wav.size());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->channels(), 2);
    EXPECT_EQ(c->frequency(), 11025);
    EXPECT_EQ(c->samples(), 3);
    EXPECT_EQ(c->pcm16().size(), 6u);  // kept as 16-bit samples
    EXPECT_NEAR(c->Sample(0, 1), 0.5f, 1e-4f);
    EXPECT_NEAR(c->Sample(1, 0), -1.0f, 1e-4f);
    EXPECT_NEAR(c->Sample(2, 1), -0.25f, 1e-4f);

    std::vector<unsigned char> garbage(200, 0x5A);
    // Twenty bytes end right after the size field of the "fmt " chunk, before any format data.
    std::vector<unsigned char> truncated(wav.begin(), wav.begin() + 20);
    std::vector<unsigned char> badFormat = wav;
    badFormat[20] = 0x55;  // format tag: not PCM
    badFormat[21] = 0x55;
    for (auto* bytes : {&garbage, &truncated, &badFormat}) {
        // All three inputs use the same clip name, so without clearing, the message from one would
        // satisfy the check for the next.
        Log::ClearLastError();
        EXPECT_EQ(AudioClip::FromWavMemory("bad", bytes->data(), bytes->size()), nullptr);
        EXPECT_NE(Log::LastError().find("bad"), std::string::npos);
    }
    // No data at all must also give a null clip; only the result is checked here, not the log.
    EXPECT_EQ(AudioClip::FromWavMemory("empty", nullptr, 0), nullptr);
    Log::ClearLastError();
    EXPECT_EQ(AudioClip::FromWavFile("gone", "/nonexistent/gone.wav"), nullptr);
    EXPECT_NE(Log::LastError().find("gone"), std::string::npos);
}
