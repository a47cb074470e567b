#pragma once
// A sound held in memory (interleaved when it has two channels): as the 16-bit samples of
// its file when it has them (half the memory of floats, and the same values), otherwise as
// 32-bit floats. Loaded from assets/sounds/*.wav by name through Resources, or built in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wf {

class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);

    // Builds a clip from samples already in memory (generated sounds, tests).
    static std::shared_ptr<AudioClip> Create(const std::string& name, int channels, int frequency,
                                             std::vector<float> samples);
    // Decodes a WAV file in memory (any PCM layout SDL understands). nullptr and a logged
    // error when the data is not a usable WAV.
    static std::shared_ptr<AudioClip> FromWavMemory(const std::string& name, const void* data, size_t size);
    static std::shared_ptr<AudioClip> FromWavFile(const std::string& name, const std::string& path);
    // Resource lookup: "sounds/rotor" -> assets/sounds/rotor.wav; a bare "rotor" is looked up
    // under sounds/ as well.
    static std::shared_ptr<AudioClip> Load(const std::string& name);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one value per channel each).
    int samples() const { return channels_ > 0 ? int(values() / size_t(channels_)) : 0; }
    float length() const { return frequency_ > 0 ? float(samples()) / float(frequency_) : 0.f; }
    // The samples as stored: one of the two is empty.
    const std::vector<float>& data() const { return data_; }
    const std::vector<int16_t>& pcm16() const { return pcm16_; }
    static constexpr float kPcm16Scale = 1.f / 32768.f;  // as SDL converts 16-bit samples to float
    // Channel c of frame i (0 outside the clip).
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= samples()) return 0.f;
        const size_t i = size_t(frame) * size_t(channels_) + size_t(channel < channels_ ? channel : 0);
        return pcm16_.empty() ? data_[i] : float(pcm16_[i]) * kPcm16Scale;
    }

private:
    size_t values() const { return pcm16_.empty() ? data_.size() : pcm16_.size(); }
    std::string name_;
    int channels_ = 1;
    int frequency_ = 22050;
    std::vector<float> data_;
    std::vector<int16_t> pcm16_;
};

}  // namespace wf
