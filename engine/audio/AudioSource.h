#pragma once
// Sound components: AudioSource plays clips (looped, one-shot, delayed) at a volume and
// pitch, optionally attenuated and panned by its distance and side from the AudioListener.
// AudioListener carries the global pause and volume.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1 };

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // ---- settings (scene fields) ----
    Res<AudioClip> clip;
    bool playOnAwake = true;
    bool loop = false;
    bool mute = false;
    float volume = 1;       // 0..1
    float pitch = 1;        // playback rate, 0..3
    float spatialBlend = 0; // 0: plain 2D sound, 1: fully attenuated and panned in 3D
    float minDistance = 1;  // full volume up to here
    float maxDistance = 500;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    bool ignoreListenerPause = false;  // e.g. menu clicks while the game is paused

    void SetClip(std::shared_ptr<AudioClip> c);
    AudioClip* GetClip() const { return clip.get(); }

    // ---- playback ----
    // Starts the clip: from the start when it is already playing (or has finished), from the
    // position set through SetTime or kept by Pause otherwise.
    void Play();
    void PlayDelayed(float seconds);
    void Stop();   // also stops this source's one-shots; the position goes back to 0
    void Pause();  // keeps the position; UnPause (or Play) resumes
    void UnPause();
    // Plays another clip over whatever is playing, with this source's settings.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    void PlayOneShot(const Res<AudioClip>& c, float volumeScale = 1) { PlayOneShot(c.ptr, volumeScale); }

    // Playing and not paused (true under the listener's global pause).
    bool isPlaying() const;
    bool isPaused() const { return voice_->playing && voice_->paused; }
    // Playback position in seconds / in clip frames.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int frames);

    // Recomputes the voices' gain and balance from the listener (done every frame by the
    // audio system; exposed for tests).
    void UpdateVoices(const class AudioListener* listener);
    // Loudness factor of distance alone (1 for a 2D source).
    float DistanceGain(float distance) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    void StartVoice(float delaySeconds);
    std::shared_ptr<Voice> voice_;
    struct Shot {
        std::weak_ptr<Voice> voice;
        float scale;
    };
    std::vector<Shot> shots_;
};

class AudioListener : public Component {
public:
    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;

    // Global pause of every source (except those ignoring it) and global volume.
    static void SetPause(bool paused);
    static bool pause();
    static void SetVolume(float v);
    static float volume();
    // The listener sounds are heard from: the last one enabled that is still active.
    static AudioListener* Current();

    static void Reflect(TypeBuilder<AudioListener>&) {}
};

// The process-wide mixer and the step the audio system runs once per frame.
namespace Audio {
Mixer& GetMixer();
// Output rate of the mixer (the device's, 44100 Hz by default).
int OutputRate();
// Recreates the mixer at another rate (tests); drops every voice.
void ResetMixer(int outputRate);
// Updates every source from the listener and advances the mix by `seconds`; when out is
// given it receives the mixed stereo frames (resized to fit).
void Step(float seconds, std::vector<float>* out = nullptr);
// Every live source (engine bookkeeping).
const std::vector<AudioSource*>& Sources();
}  // namespace Audio

}  // namespace wf
