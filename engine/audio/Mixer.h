#pragma once
// Our software mixer: voices reading clips at any pitch (linear-interpolated resampling),
// each with a gain and a stereo balance, summed into interleaved stereo float frames.
// It runs on the main thread: the audio system asks it for exactly as many frames as the
// game time advanced and pushes them to the device (or drops them when there is none), so
// playback positions follow game time the same way with and without a sound card.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace wf {

struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0;   // in clip frames (fractional while resampling)
    float pitch = 1;       // playback rate factor; 0 holds the position, silent
    float gain = 1;        // everything that scales loudness: volume, distance, mute
    float pan = 0;         // -1 left .. 0 centre .. +1 right
    bool loop = false;
    bool playing = false;  // started and not yet finished or stopped
    bool paused = false;
    bool oneShot = false;  // owned by the mixer alone, dropped when done
    bool ignoreListenerPause = false;
    long long delayFrames = 0;  // output frames to wait before the first sample

    // Gains used at the end of the previous block, ramped towards the current ones so that
    // volume changes from frame to frame do not click.
    float lastLeft = -1, lastRight = -1;

    void Start(double fromFrame = 0) {
        position = fromFrame;
        playing = true;
        paused = false;
        lastLeft = lastRight = -1;
    }
    bool audible() const { return playing && !paused && clip && delayFrames <= 0; }
    double timeSeconds() const { return clip && clip->frequency() > 0 ? position / clip->frequency() : 0; }
};

class Mixer {
public:
    explicit Mixer(int outputRate = 44100) : rate_(outputRate > 0 ? outputRate : 44100) {}

    int outputRate() const { return rate_; }
    // Adds a voice to be mixed; the mixer keeps it until it is neither referenced elsewhere
    // nor (for one-shots) still playing.
    void Add(const std::shared_ptr<Voice>& v);
    // Mixes `frames` stereo frames into out (2 * frames floats, overwritten). out may be
    // nullptr: positions advance exactly as if the frames had been mixed.
    void Mix(float* out, int frames);

    // The listener's global pause and volume.
    void SetPaused(bool p) { paused_ = p; }
    bool paused() const { return paused_; }
    void SetMasterVolume(float v) { master_ = v < 0 ? 0 : v; }
    float masterVolume() const { return master_; }

    size_t voiceCount() const { return voices_.size(); }
    size_t playingCount() const;
    void Clear() { voices_.clear(); }

private:
    // Advances one voice by `frames` output frames, adding into out when not null.
    void MixVoice(Voice& v, float* out, int frames);

    int rate_;
    bool paused_ = false;
    float master_ = 1;
    std::vector<std::shared_ptr<Voice>> voices_;
};

}  // namespace wf
