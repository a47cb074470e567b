/*
 * Builds sound clips from samples or WAV data. Load resolves a name to an asset path, FromWavFile
 * reads that file's bytes, and FromWavMemory decodes them through SDL. Native-endian 16-bit mono
 * or stereo data is stored unchanged, while other layouts are converted to 32-bit float. Both
 * sample constructors end in FitLayout, so channel count, rate and sample count agree. The
 * factories log an error and return nullptr when they fail.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace wf {

namespace {
// Mono or stereo at a positive rate, and whole frames only.
template <class T>
void FitLayout(int& channels, int& frequency, std::vector<T>& samples) {
    // Clamped before the modulo below, which would divide by zero for 0 channels.
    channels = std::clamp(channels, 1, 2);
    if (frequency <= 0) frequency = 22050;
    // Drops a trailing partial frame: 7 stereo values become 6, or 3 frames.
    samples.resize(samples.size() - samples.size() % size_t(channels));
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(samples)) {
    FitLayout(channels_, frequency_, data_);
}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), pcm16_(std::move(samples)) {
    FitLayout(channels_, frequency_, pcm16_);
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int channels, int frequency,
                                             std::vector<float> samples) {
    if (channels < 1 || channels > 2 || frequency <= 0) {
        Log::Error("AudioClip \"{}\": unsupported layout ({} channels, {} Hz)", name, channels, frequency);
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, channels, frequency, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::FromWavMemory(const std::string& name, const void* data, size_t size) {
    // 12 bytes is the RIFF/WAVE header alone; the upper bound keeps the cast to SDL's int size
    // from overflowing.
    if (!data || size < 12 || size > size_t(INT32_MAX)) {
        Log::Error("AudioClip \"{}\": not a WAV file ({} bytes)", name, size);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 hands rw to SDL, which closes it even on failure. On success buf belongs to SDL, so
    // each later path must call SDL_FreeWAV.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        Log::Error("AudioClip \"{}\": cannot decode WAV: {}", name, SDL_GetError());
        return nullptr;
    }
    // More than two channels fold down to stereo, so a 6-channel file fails the next test and
    // takes the float path.
    int outChannels = spec.channels >= 2 ? 2 : 1;
    if (spec.format == AUDIO_S16SYS && spec.channels == outChannels && spec.freq > 0) {
        // Kept as they are.
        std::vector<int16_t> pcm(len / sizeof(int16_t));
        std::memcpy(pcm.data(), buf, pcm.size() * sizeof(int16_t));
        SDL_FreeWAV(buf);
        return std::make_shared<AudioClip>(name, outChannels, spec.freq, std::move(pcm));
    }
    SDL_AudioCVT cvt;
    // The rate is the same on both sides, so only format and channels change. rc is 1 when
    // conversion is needed, 0 when the data already fits, negative on error.
    int rc = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS,
                               Uint8(outChannels), spec.freq);
    if (rc < 0 || spec.freq <= 0) {
        Log::Error("AudioClip \"{}\": unsupported WAV layout: {}", name, SDL_GetError());
        SDL_FreeWAV(buf);
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest stage: 1000 bytes of 8-bit
    // mono grow to 4000 as floats.
    std::vector<Uint8> work(size_t(len) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1) + 16);
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = int(len);
    if (rc == 1 && SDL_ConvertAudio(&cvt) < 0) {
        Log::Error("AudioClip \"{}\": conversion failed: {}", name, SDL_GetError());
        return nullptr;
    }
    // len_cvt is only filled in by SDL_ConvertAudio; with rc 0 the original length still holds.
    size_t outBytes = rc == 1 ? size_t(cvt.len_cvt) : size_t(len);
    std::vector<float> samples(outBytes / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    return std::make_shared<AudioClip>(name, outChannels, spec.freq, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::string& name, const std::string& path) {
    // Through SDL's file layer, which also reads from inside a phone's application package.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        Log::Error("AudioClip \"{}\": cannot open {}: {}", name, path, SDL_GetError());
        return nullptr;
    }
    Sint64 size = SDL_RWsize(rw);
    // An unknown size is negative and yields an empty buffer, which FromWavMemory rejects.
    std::vector<char> bytes(size > 0 ? size_t(size) : 0);
    size_t got = bytes.empty() ? 0 : SDL_RWread(rw, bytes.data(), 1, bytes.size());
    SDL_RWclose(rw);
    bytes.resize(got);
    return FromWavMemory(name, bytes.data(), bytes.size());
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
    std::string rel = name;
    if (rel.size() < 4 || rel.compare(rel.size() - 4, 4, ".wav") != 0) rel += ".wav";
    // The name as given wins; "rotor" tries rotor.wav first, then sounds/rotor.wav.
    if (!Resources::Exists(rel) && rel.rfind("sounds/", 0) != 0) rel = "sounds/" + rel;
    auto path = Resources::AssetPath(rel);
    if (!path || !Resources::Exists(rel)) {
        Log::Error("AudioClip \"{}\": no sound asset {}", name, rel);
        return nullptr;
    }
    return FromWavFile(name, path->string());
}


}  // namespace wf
