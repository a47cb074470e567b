// Cost of our software mixer: one frame's block (1/60 s at 44.1 kHz) with N voices playing
// looped mono clips at non-unit pitch (the resampling path every engine sound takes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

static void BM_MixFrame(benchmark::State& state) {
    const int voices = int(state.range(0));
    wf::Mixer m(44100);
    std::vector<float> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(float(i) * 0.05f);
    auto clip = wf::AudioClip::Create("tone", 1, 22050, samples);
    std::vector<std::shared_ptr<wf::Voice>> keep;
    for (int i = 0; i < voices; ++i) {
        auto v = std::make_shared<wf::Voice>();
        v->clip = clip;
        v->loop = true;
        v->pitch = 0.8f + 0.01f * float(i);
        v->gain = 0.5f;
        v->pan = float(i % 5) * 0.4f - 0.8f;
        v->Start();
        m.Add(v);
        keep.push_back(v);
    }
    std::vector<float> out(735 * 2);
    for (auto _ : state) {
        m.Mix(out.data(), 735);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 735 * voices);
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
