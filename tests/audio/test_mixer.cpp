// The software mixer on its own: exact samples for gains, balance, pitch, loops and ends.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

using namespace wf;

namespace {

// A mono ramp 0, 0.01, 0.02, ... so every output sample tells where the voice read.
std::shared_ptr<AudioClip> Ramp(int frames, int rate = 22050) {
    // The highest value for 100 frames is 0.99, still below full scale, so clipping does not
    // disturb the exact comparisons. The default rate equals that of the 22050 Hz mixers, which
    // gives a step of one clip frame per output frame.
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = 0.01f * float(i);
    return AudioClip::Create("ramp", 1, rate, s);
}

// The voice is shared between the mixer and the caller, so a test can still change pan, gain,
// delay or pause after this returns, and the next Mix uses the new values. Whether the caller
// keeps the pointer matters too: a finished voice that somebody still holds stays in the mixer.
std::shared_ptr<Voice> Play(Mixer& m, std::shared_ptr<AudioClip> c, float pitch = 1, float gain = 1, bool loop = false) {
    auto v = std::make_shared<Voice>();
    v->clip = c;
    v->pitch = pitch;
    v->gain = gain;
    v->loop = loop;
    v->Start();
    m.Add(v);
    return v;
}

std::vector<float> MixN(Mixer& m, int frames) {
    // The buffer is interleaved stereo, so frame k has its left sample at 2k and its right one at
    // 2k + 1. The filler value makes a Mix that adds to old contents, or leaves silent frames
    // unwritten, fail the checks.
    std::vector<float> out(size_t(frames) * 2, 123.f);
    m.Mix(out.data(), frames);
    return out;
}

}  // namespace

// Pitch resamples by linear interpolation: output frame k reads the clip at k * step, where
// step = clip rate / output rate * pitch.
TEST(Mixer, PitchAndRateConversionReadTheClipAtTheRightPlace) {
    struct Case {
        int clipRate, outRate;
        float pitch;
        double step;
    } cases[] = {
        {22050, 22050, 1.0f, 1.0},  {22050, 22050, 2.0f, 2.0},  {22050, 22050, 0.5f, 0.5},
        {11025, 22050, 1.0f, 0.5},  {22050, 44100, 1.5f, 0.75}, {44100, 22050, 1.0f, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipRate << " Hz clip at " << c.outRate << " Hz, pitch " << c.pitch);
        Mixer m(c.outRate);
        auto v = Play(m, Ramp(100, c.clipRate), c.pitch);
        auto out = MixN(m, 20);
        for (int k = 0; k < 20; ++k) {
            // For the 22050 Hz clip at 44100 Hz with pitch 1.5, the step is 0.5 * 1.5 = 0.75.
            // Frame 3 then reads position 2.25, between 0.02 and 0.03, and gives 0.0225. Even step
            // 2 only reaches clip frame 38 of 100, so no case runs into the end.
            float want = float(0.01 * k * c.step);
            EXPECT_NEAR(out[size_t(k) * 2], want, 1e-5f) << "frame " << k;
            EXPECT_NEAR(out[size_t(k) * 2 + 1], want, 1e-5f) << "frame " << k;
        }
        // The position counts clip frames, not output frames, and points at the next read: 15
        // after 20 frames at step 0.75.
        EXPECT_NEAR(v->position, 20 * c.step, 1e-9);
    }
}

TEST(Mixer, GainBalanceSummingAndClipping) {
    auto dc = AudioClip::Create("dc", 1, 22050, std::vector<float>(64, 0.5f));
    struct Case {
        float gain, pan, master;
        float left, right;
    } cases[] = {
        {1.0f, 0.0f, 1.0f, 0.5f, 0.5f},    // centre: both sides untouched
        {0.5f, 0.0f, 1.0f, 0.25f, 0.25f},  // source gain
        {1.0f, -1.0f, 1.0f, 0.5f, 0.0f},   // hard left
        {1.0f, 0.5f, 1.0f, 0.25f, 0.5f},   // half right
        {1.0f, 0.0f, 0.5f, 0.25f, 0.25f},  // listener volume
        {4.0f, 0.0f, 1.0f, 1.0f, 1.0f},    // clipped at full scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << " pan " << c.pan << " master " << c.master);
        Mixer m(22050);
        m.SetMasterVolume(c.master);
        auto v = Play(m, dc, 1, c.gain);
        // Pan is a balance that only lowers the far side: at 0.5 the left becomes 0.5 * (1 - 0.5)
        // = 0.25 while the right stays 0.5. The exact level expected at frame 4 of the first block
        // also means that a new voice starts at its target gain without fading in.
        v->pan = c.pan;
        auto out = MixN(m, 8);
        EXPECT_FLOAT_EQ(out[4 * 2], c.left);
        EXPECT_FLOAT_EQ(out[4 * 2 + 1], c.right);
    }
    // Two voices add up.
    Mixer m(22050);
    // The returned pointers are dropped, so the mixer alone keeps both voices alive while they
    // play. Each contributes 0.5 * 0.5 = 0.25.
    Play(m, dc, 1, 0.5f);
    Play(m, dc, 1, 0.5f);
    auto out = MixN(m, 4);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST(Mixer, LoopsWrapAndOneShotsEndAndAreDropped) {
    Mixer m(22050);
    auto looped = Play(m, Ramp(10), 1, 1, true);
    // 25 frames wrap the 10-frame clip twice and leave the position at 5.
    auto out = MixN(m, 25);
    for (int k = 0; k < 25; ++k) EXPECT_NEAR(out[size_t(k) * 2], 0.01f * float(k % 10), 1e-6f) << k;
    EXPECT_TRUE(looped->playing);
    EXPECT_NEAR(looped->position, 5, 1e-9);

    Mixer m2(22050);
    auto once = Play(m2, Ramp(10));
    // Built by hand because Play leaves oneShot unset.
    auto shot = std::make_shared<Voice>();
    shot->clip = Ramp(5);
    shot->oneShot = true;
    shot->Start();
    m2.Add(shot);
    shot.reset();  // only the mixer holds the one-shot now
    out = MixN(m2, 16);
    // The 5-frame one-shot has ended by frame 9, so only the longer clip is left here; frames 0 to
    // 4 carry the sum of both.
    EXPECT_NEAR(out[9 * 2], 0.09f, 1e-6f);
    for (int k = 10; k < 16; ++k) EXPECT_EQ(out[size_t(k) * 2], 0.f) << "silence after the end, frame " << k;
    EXPECT_FALSE(once->playing);
    // Reaching the end rewinds the voice as well as stopping it.
    EXPECT_EQ(once->position, 0);
    EXPECT_EQ(m2.voiceCount(), 1u) << "the finished one-shot is gone, the owned voice stays";
    once.reset();
    // With its owner gone, the stopped voice has to leave the list during this Mix.
    MixN(m2, 1);
    EXPECT_EQ(m2.voiceCount(), 0u);
}

// Ending exactly on a block boundary must not leave a stale "playing" voice behind.
TEST(Mixer, EndingOnABlockBoundaryStops) {
    Mixer m(22050);
    auto v = Play(m, Ramp(10));
    // The block uses up the clip exactly, so no later frame in it would notice the end; the stop
    // must be detected as the block finishes.
    MixN(m, 10);
    EXPECT_FALSE(v->playing);
}

TEST(Mixer, AdvancingWithoutOutputMatchesMixing) {
    Mixer a(44100), b(44100);
    auto va = Play(a, Ramp(1000, 22050), 1.37f, 1, true);
    auto vb = Play(b, Ramp(1000, 22050), 1.37f, 1, true);
    for (int i = 0; i < 7; ++i) {
        MixN(a, 735);
        // A null output moves the voices on without writing samples. Over 7 * 735 = 5145 frames at
        // a step of about 0.685, both voices cover some 3524 clip frames, so three loop wraps are
        // compared too.
        b.Mix(nullptr, 735);
    }
    EXPECT_DOUBLE_EQ(va->position, vb->position);
}

TEST(Mixer, ListenerPauseHoldsAllButExemptVoices) {
    Mixer m(22050);
    auto normal = Play(m, Ramp(100));
    auto menu = Play(m, Ramp(100));
    menu->ignoreListenerPause = true;
    m.SetPaused(true);
    auto out = MixN(m, 10);
    EXPECT_EQ(normal->position, 0);
    EXPECT_EQ(menu->position, 10);
    EXPECT_NEAR(out[5 * 2], 0.05f, 1e-6f) << "only the exempt voice is heard";
    m.SetPaused(false);
    MixN(m, 10);
    // The held voice was kept in the list and goes on from 0, losing nothing to the pause.
    EXPECT_EQ(normal->position, 10);
}

TEST(Mixer, DelayedStartAndPausedVoice) {
    Mixer m(22050);
    auto v = Play(m, Ramp(100));
    v->delayFrames = 4;
    // The delay counts output frames: four silent ones, then clip frames 0 to 3, so output frame 7
    // holds 0.03 and the position ends at 4.
    auto out = MixN(m, 8);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[size_t(k) * 2], 0.f);
    EXPECT_NEAR(out[4 * 2], 0.0f, 1e-6f);
    EXPECT_NEAR(out[7 * 2], 0.03f, 1e-6f);
    v->paused = true;
    MixN(m, 8);
    EXPECT_EQ(v->position, 4);
    v->paused = false;
    v->pitch = 0;
    out = MixN(m, 8);
    EXPECT_EQ(v->position, 4) << "pitch 0 stalls";
    // The clip holds 0.04 at the stalled position, so a voice that merely repeated its current
    // sample would fail here.
    EXPECT_EQ(out[2 * 2], 0.f) << "and is silent";
}

// A volume change between two blocks is spread over the next block instead of jumping.
TEST(Mixer, GainChangesRampAcrossTheBlock) {
    Mixer m(22050);
    auto dc = AudioClip::Create("dc", 1, 22050, std::vector<float>(1000, 1.f));
    auto v = Play(m, dc, 1, 1.f);
    // This block settles the gain at 1, giving the ramp a known starting point. The clip is a
    // constant 1, so the following output is the gain itself: about 0.5 at frame 50 and 0 at frame
    // 99.
    MixN(m, 100);
    v->gain = 0.f;
    auto out = MixN(m, 100);
    EXPECT_GT(out[0], 0.9f);
    EXPECT_NEAR(out[50 * 2], 0.5f, 0.02f);
    EXPECT_NEAR(out[99 * 2], 0.f, 1e-5f);
    out = MixN(m, 10);
    EXPECT_EQ(out[0], 0.f);
}

TEST(Mixer, StereoClipsKeepTheirChannels) {
    Mixer m(22050);
    auto st = AudioClip::Create("st", 2, 22050, {0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f});
    Play(m, st);
    auto out = MixN(m, 2);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], -0.5f);
}

// Clips from 16-bit files keep their samples as they are (half the memory of floats) and
// mix exactly as the same samples as floats would: mono and stereo, resampled and looping.
TEST(Mixer, SixteenBitClipsMixLikeTheirFloatValues) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::vector<int16_t> pcm;
        std::vector<float> floats;
        for (int i = 0; i < 300 * channels; ++i) {
            // Odd samples have half the amplitude, so the two stereo channels differ and a swap
            // would show.
            auto v = int16_t(std::lround(32767.0 * std::sin(i * 0.05) * (i % 2 ? 0.5 : 1.0)));
            if (i == 7) v = -32768;
            pcm.push_back(v);
            // 32768 is a power of two, so this division is exact in a float and the outputs can be
            // compared for equality. The forced -32768 becomes exactly -1.
            floats.push_back(float(v) / 32768.f);
        }
        auto fromFile = std::make_shared<AudioClip>("pcm", channels, 22050, pcm);
        auto asFloat = AudioClip::Create("float", channels, 22050, floats);
        ASSERT_FALSE(fromFile->pcm16().empty());
        EXPECT_TRUE(fromFile->data().empty());
        EXPECT_EQ(fromFile->samples(), asFloat->samples());
        EXPECT_EQ(fromFile->Sample(3, channels - 1), asFloat->Sample(3, channels - 1));
        Mixer a(44100), b(44100);
        Play(a, fromFile, 1.37f, 0.8f, true)->pan = 0.3f;
        Play(b, asFloat, 1.37f, 0.8f, true)->pan = 0.3f;
        // 1024 output frames at a step of about 0.685 cover some 701 clip frames, so the 300-frame
        // clip wraps twice.
        for (int block = 0; block < 4; ++block) EXPECT_EQ(MixN(a, 256), MixN(b, 256)) << "block " << block;
    }
}
