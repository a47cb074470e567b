#pragma once
// A sound held in memory as 32-bit float samples (interleaved when it has two channels).
// Loaded from assets/sounds/*.wav by name through Resources, or built in memory.
#include <memory>
#include <string>
#include <vector>

namespace wf {

class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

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
    int samples() const { return channels_ > 0 ? int(data_.size() / size_t(channels_)) : 0; }
    float length() const { return frequency_ > 0 ? float(samples()) / float(frequency_) : 0.f; }
    const std::vector<float>& data() const { return data_; }
    // Channel c of frame i (0 outside the clip).
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= samples()) return 0.f;
        return data_[size_t(frame) * size_t(channels_) + size_t(channel < channels_ ? channel : 0)];
    }

private:
    std::string name_;
    int channels_ = 1;
    int frequency_ = 22050;
    std::vector<float> data_;
};

}  // namespace wf
