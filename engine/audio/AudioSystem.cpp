// The audio engine system: opens the sound device (falling back to SDL's dummy driver when
// the machine has none), and once per frame mixes exactly the frames that game time
// advanced and queues them. Headless runs open nothing; the mix still advances.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace wf {

namespace {

class AudioSystem : public EngineSystem {
public:
    int Order() const override { return 50; }

    void Init() override {
        Resources::RegisterLoader<AudioClip>([](const std::string& n) { return AudioClip::Load(n); });
        int rate = 44100;
        if (!Engine::IsHeadless()) OpenDevice(rate);
        if (Audio::OutputRate() != rate) Audio::ResetMixer(rate);
    }

    void Shutdown() override {
        if (dev_) {
            SDL_CloseAudioDevice(dev_);
            dev_ = 0;
        }
        if (ownsSubsystem_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ownsSubsystem_ = false;
        } else if (ownsDriver_) {
            SDL_AudioQuit();  // the dummy driver we started outside the subsystem count
        }
        ownsDriver_ = false;
        Audio::GetMixer().Clear();
    }

    void OnApplicationPause(bool paused) override {
        if (dev_) SDL_PauseAudioDevice(dev_, paused ? 1 : 0);
    }

    void LateFrame() override {
        float dt = Time::unscaledDeltaTime();
        if (!dev_) {
            Audio::Step(dt);
            return;
        }
        Audio::Step(dt, &buf_);
        const Uint32 frameBytes = sizeof(float) * 2;
        const Uint32 rate = Uint32(Audio::OutputRate());
        Uint32 queued = SDL_GetQueuedAudioSize(dev_) / frameBytes;
        // Keep between ~60 and ~250 ms queued: top up with silence after a hitch, drop a
        // block when the device fell behind, so latency stays bounded.
        if (queued < rate / 16) {
            std::vector<float> silence(size_t(rate / 16 - queued) * 2, 0.f);
            SDL_QueueAudio(dev_, silence.data(), Uint32(silence.size() * sizeof(float)));
        }
        if (queued > rate / 4) return;
        // After a long frame (a scene load) only the last 100 ms are worth hearing; queueing
        // all of it would put the sound seconds behind the game.
        size_t frames = buf_.size() / 2, keep = std::min<size_t>(frames, rate / 10);
        if (keep > 0)
            SDL_QueueAudio(dev_, buf_.data() + (frames - keep) * 2, Uint32(keep * 2 * sizeof(float)));
    }

private:
    bool TryOpen(int& rate) {
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = nullptr;  // we push with SDL_QueueAudio
        dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!dev_) return false;
        rate = have.freq;
        return true;
    }

    void OpenDevice(int& rate) {
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) ownsSubsystem_ = true;
        }
        if (SDL_WasInit(SDL_INIT_AUDIO) && TryOpen(rate)) {
            Log::Info("Audio: {} at {} Hz", SDL_GetCurrentAudioDriver(), rate);
        } else {
            Log::Warn("Audio: no sound device ({}); using the silent dummy driver", SDL_GetError());
            SDL_AudioQuit();
            if (SDL_AudioInit("dummy") == 0) ownsDriver_ = true;
            if (!ownsDriver_ || !TryOpen(rate)) {
                Log::Warn("Audio: dummy driver unavailable ({}); mixing without output", SDL_GetError());
                dev_ = 0;
                return;
            }
        }
        SDL_PauseAudioDevice(dev_, 0);
    }

    SDL_AudioDeviceID dev_ = 0;
    bool ownsSubsystem_ = false;
    bool ownsDriver_ = false;
    std::vector<float> buf_;
};

}  // namespace

WF_SYSTEM(AudioSystem)

}  // namespace wf
