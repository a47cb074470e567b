/*
 * Connects scene components to one shared mixer. Playback calls only change fields of a Voice, and
 * the mixer moves its position and ends it. A source shares ownership of its main voice with the
 * mixer but holds one-shots weakly, so the mixer keeps those alive. Audio::Step first has each
 * source refresh gain, pan and pitch from the current listener, then mixes the frames that are
 * due.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace wf {

namespace {
// Empty until GetMixer or ResetMixer first fills it.
std::unique_ptr<Mixer>& MixerSlot() {
    static std::unique_ptr<Mixer> m;
    return m;
}
// Registries outlive every static object (never freed), so a source destroyed late at exit
// still finds them.
std::vector<AudioSource*>& SourceList() {
    static auto* v = new std::vector<AudioSource*>();
    return *v;
}
std::vector<AudioListener*>& ListenerStack() {
    static auto* v = new std::vector<AudioListener*>();
    return *v;
}
// The part of an output frame that the last Step could not mix. At 44100 Hz, steps of 1/64 s want
// 689.0625 frames: 689 are mixed and 0.0625 carries over, so every sixteenth step mixes 690 and no
// time is lost.
double& FrameRemainder() {
    static double r = 0;
    return r;
}
}  // namespace

// ---------------------------------------------------------------- Audio

namespace Audio {
Mixer& GetMixer() {
    auto& m = MixerSlot();
    if (!m) m = std::make_unique<Mixer>(44100);
    return *m;
}
int OutputRate() { return GetMixer().outputRate(); }
// Pause state and master volume carry over to the new mixer. Main voices that are playing add
// themselves again in UpdateVoices, but one-shots were owned by the old mixer and end with it.
void ResetMixer(int outputRate) {
    bool paused = MixerSlot() ? MixerSlot()->paused() : false;
    float vol = MixerSlot() ? MixerSlot()->masterVolume() : 1.f;
    MixerSlot() = std::make_unique<Mixer>(outputRate);
    MixerSlot()->SetPaused(paused);
    MixerSlot()->SetMasterVolume(vol);
    FrameRemainder() = 0;
    // Sources keep their voices; put them back on the new mixer.
    for (AudioSource* s : SourceList()) s->UpdateVoices(nullptr);
}
const std::vector<AudioSource*>& Sources() { return SourceList(); }

void Step(float seconds, std::vector<float>* out) {
    Mixer& m = GetMixer();
    const AudioListener* l = AudioListener::Current();
    // Must come before Mix, so that this block already uses the current positions and settings.
    for (AudioSource* s : SourceList()) s->UpdateVoices(l);
    double want = double(std::max(0.f, seconds)) * m.outputRate() + FrameRemainder();
    int frames = int(std::floor(want));
    FrameRemainder() = want - frames;
    if (out) {
        out->assign(size_t(frames) * 2, 0.f);
        m.Mix(out->data(), frames);
    } else {
        // Without a buffer the voices still advance, so time() and isPlaying() behave the same in
        // headless runs.
        m.Mix(nullptr, frames);
    }
}
}  // namespace Audio

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource() : voice_(std::make_shared<Voice>()) { SourceList().push_back(this); }

// The mixer shares the voices, so clearing playing is what silences them; it then drops them at
// the end of its next mix.
AudioSource::~AudioSource() {
    voice_->playing = false;
    for (auto& s : shots_)
        if (auto v = s.voice.lock()) v->playing = false;
    auto& list = SourceList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The name has to be read before c is moved from. A sound already playing keeps its old clip until
// the next Play or SetTime.
void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    clip.name = c ? c->name() : std::string();
    clip.ptr = std::move(c);
}

void AudioSource::StartVoice(float delaySeconds) {
    if (!clip) {
        Log::Warn("AudioSource on \"{}\": Play without a clip", gameObject() ? gameObject()->name() : "");
        return;
    }
    Voice& v = *voice_;
    // With the same clip, a voice paused at frame 500 goes on from 500, while one still running
    // there restarts at 0.
    double from = 0;
    // A position set while stopped, or kept by Pause, is where playback goes on.
    if (v.clip == clip.ptr && !(v.playing && !v.paused)) from = v.position;
    if (v.clip != clip.ptr) from = 0;
    v.clip = clip.ptr;
    v.loop = loop;
    v.Start(from);
    // Counted in output frames, the unit the mixer counts down in: 0.5 s at 44100 Hz is 22050.
    v.delayFrames = (long long)std::llround(std::max(0.f, delaySeconds) * Audio::OutputRate());
    Audio::GetMixer().Add(voice_);
    UpdateVoices(AudioListener::Current());
}

void AudioSource::Play() { StartVoice(0); }
void AudioSource::PlayDelayed(float seconds) { StartVoice(seconds); }

void AudioSource::Stop() {
    voice_->playing = false;
    voice_->paused = false;
    voice_->position = 0;
    voice_->delayFrames = 0;
    // The flags must be cleared before the list is, since afterwards the source can no longer
    // reach these voices.
    for (auto& s : shots_)
        if (auto v = s.voice.lock()) v->playing = false;
    shots_.clear();
}

void AudioSource::Pause() {
    if (voice_->playing) voice_->paused = true;
    for (auto& s : shots_)
        if (auto v = s.voice.lock()) v->paused = true;
}

// Clears the flag without starting anything, so a stopped source stays silent.
void AudioSource::UnPause() {
    voice_->paused = false;
    for (auto& s : shots_)
        if (auto v = s.voice.lock()) v->paused = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) {
        Log::Warn("AudioSource on \"{}\": PlayOneShot without a clip", gameObject() ? gameObject()->name() : "");
        return;
    }
    // A new voice for each call lets shots overlap each other and the main clip.
    auto v = std::make_shared<Voice>();
    v->clip = c;
    v->oneShot = true;
    v->Start(0);
    // The scale is stored because UpdateVoices recomputes the gain from scratch each time.
    shots_.push_back({v, volumeScale});
    Audio::GetMixer().Add(v);
    UpdateVoices(AudioListener::Current());
}

bool AudioSource::isPlaying() const { return voice_->playing && !voice_->paused; }

float AudioSource::time() const { return float(voice_->timeSeconds()); }

void AudioSource::SetTime(float seconds) {
    AudioClip* c = clip.get();
    if (!c) return;
    // A position only makes sense within its own clip, so a changed clip is bound here and the old
    // sound ends. Play then finds a matching clip and starts from the position set below.
    if (voice_->clip.get() != c) {
        voice_->clip = clip.ptr;
        voice_->playing = false;
    }
    double f = double(std::max(0.f, seconds)) * c->frequency();
    // Wraps past the end: 1.5 s into a one-second clip at 22050 Hz is frame 33075, which becomes
    // 11025. An empty clip gives 0.
    if (f >= c->samples()) f = c->samples() > 0 ? std::fmod(f, double(c->samples())) : 0;
    voice_->position = f;
}

int AudioSource::timeSamples() const { return int(voice_->position); }

void AudioSource::SetTimeSamples(int frames) {
    AudioClip* c = clip.get();
    if (!c) return;
    // SetTime handles the clip change and the wrapping; float seconds can miss the exact frame,
    // hence the direct assignment after it.
    SetTime(float(std::max(0, frames)) / float(c->frequency()));
    if (frames >= 0 && frames < c->samples()) voice_->position = double(frames);  // exact
}

// With distances 1 and 5, a listener 3 away gets 0.5 in linear mode and 1/3 in logarithmic mode.
// Linear reaches 0 at the maximum, while logarithmic stays at min/max beyond it. The lower bound
// on mn prevents a division by zero.
float AudioSource::DistanceGain(float d) const {
    float mn = std::max(0.0001f, minDistance);
    float mx = std::max(mn, maxDistance);
    float cd = std::clamp(d, mn, mx);
    if (rolloffMode == AudioRolloffMode::Linear) return mx > mn ? 1.f - (cd - mn) / (mx - mn) : 1.f;
    return mn / cd;
}

void AudioSource::UpdateVoices(const AudioListener* listener) {
    float g = mute ? 0.f : std::clamp(volume, 0.f, 1.f);
    float pan = 0;
    float blend = std::clamp(spatialBlend, 0.f, 1.f);
    if (blend > 0 && listener && gameObject()) {
        Vec3 rel = transform()->position() - listener->transform()->position();
        float d = glm::length(rel);
        // Blends between full volume and the distance gain: a gain of 0.25 at blend 0.5 gives
        // 0.625.
        g *= 1.f + (DistanceGain(d) - 1.f) * blend;
        // The projection on the listener's right axis runs from -1 (left) to 1 (right). At nearly
        // zero distance there is no direction to normalise, so the sound stays centred.
        if (d > 1e-4f) pan = glm::dot(rel / d, listener->transform()->right()) * blend;
    }
    float p = std::clamp(pitch, 0.f, 3.f);
    Mixer& m = Audio::GetMixer();
    auto apply = [&](Voice& v, float scale) {
        v.gain = g * scale;
        v.pan = pan;
        v.pitch = p;
        v.ignoreListenerPause = ignoreListenerPause;
    };
    apply(*voice_, 1.f);
    voice_->loop = loop;
    // Does nothing if the mixer already has the voice; it matters after ResetMixer.
    if (voice_->playing) m.Add(voice_);
    // A shot is over when the mixer has released its voice or has marked it as no longer playing.
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(),
                                [](const Shot& s) {
                                    auto v = s.voice.lock();
                                    return !v || !v->playing;
                                }),
                 shots_.end());
    for (auto& s : shots_)
        if (auto v = s.voice.lock()) {
            apply(*v, s.scale);
            m.Add(v);
        }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("loop", &AudioSource::loop);
    t.Field("mute", &AudioSource::mute);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Field("rolloffMode", &AudioSource::rolloffMode);
    t.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
    t.Method("Pause", &AudioSource::Pause);
    t.Method("UnPause", &AudioSource::UnPause);
}

// ---------------------------------------------------------------- AudioListener

AudioListener::~AudioListener() {
    // Also covers a listener destroyed while still registered, so Current never meets a dangling
    // pointer.
    auto& st = ListenerStack();
    st.erase(std::remove(st.begin(), st.end(), this), st.end());
}

void AudioListener::OnEnable() {
    auto& st = ListenerStack();
    // Removing first avoids duplicates and moves a listener enabled again to the top.
    st.erase(std::remove(st.begin(), st.end(), this), st.end());
    st.push_back(this);
}

void AudioListener::OnDisable() {
    auto& st = ListenerStack();
    st.erase(std::remove(st.begin(), st.end(), this), st.end());
}

// Searches from the newest entry and skips inactive ones. With nullptr, UpdateVoices applies
// neither distance nor pan.
AudioListener* AudioListener::Current() {
    auto& st = ListenerStack();
    for (auto it = st.rbegin(); it != st.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

void AudioListener::SetPause(bool paused) { Audio::GetMixer().SetPaused(paused); }
bool AudioListener::pause() { return Audio::GetMixer().paused(); }
void AudioListener::SetVolume(float v) { Audio::GetMixer().SetMasterVolume(v); }
float AudioListener::volume() { return Audio::GetMixer().masterVolume(); }

WF_COMPONENT(AudioSource)
WF_COMPONENT(AudioListener)

}  // namespace wf
