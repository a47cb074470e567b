/*
 * Turns the list of voices into one stereo block. Mix clears the buffer, lets MixVoice add each
 * voice that may sound, applies the master volume and clamps the sum, then lets go of voices that
 * are no longer needed. MixVoice waits out a start delay, resamples the clip and leaves the new
 * position and gains in the Voice, where the next block picks them up. Without a buffer the same
 * state moves on, but no samples are read.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace wf {

void Mixer::Add(const std::shared_ptr<Voice>& v) {
    if (!v) return;
    // A voice listed twice would be mixed twice in a block: louder, and running at double speed.
    if (std::find(voices_.begin(), voices_.end(), v) == voices_.end()) voices_.push_back(v);
}

size_t Mixer::playingCount() const {
    size_t n = 0;
    for (auto& v : voices_) n += v->playing ? 1 : 0;
    return n;
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    if (out) std::fill(out, out + size_t(frames) * 2, 0.f);
    for (auto& v : voices_) {
        if (!v->playing || v->paused || !v->clip) continue;
        if (paused_ && !v->ignoreListenerPause) continue;
        MixVoice(*v, out, frames);
    }
    if (out) {
        for (size_t i = 0, n = size_t(frames) * 2; i < n; ++i)
            out[i] = std::clamp(out[i] * master_, -1.f, 1.f);
    }
    // Drop voices nobody needs any more.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const std::shared_ptr<Voice>& v) {
                                     // A count of 1 is the list's own pointer. A voice that only
                                     // the mixer holds goes even while playing, unless it is a
                                     // one-shot.
                                     if (v.use_count() > 1) return false;
                                     return !v->oneShot || !v->playing;
                                 }),
                  voices_.end());
}

void Mixer::MixVoice(Voice& v, float* out, int frames) {
    const AudioClip& c = *v.clip;
    const int len = c.samples();
    if (len <= 0) {
        v.playing = false;
        v.position = 0;
        return;
    }
    int start = 0;
    if (v.delayFrames > 0) {
        // With 300 frames of delay and a block of 735, sound starts at frame 300; with 1000, the
        // whole block is waited out and 265 remain.
        long long wait = std::min<long long>(v.delayFrames, frames);
        v.delayFrames -= wait;
        start = int(wait);
        if (start >= frames) return;
    }
    if (v.pitch <= 0) return;  // a stalled voice holds its place, silent
    // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output and pitch 1 gives 0.5.
    const double step = double(c.frequency()) / double(rate_) * double(v.pitch);
    const int ch = c.channels();

    float pan = std::clamp(v.pan, -1.f, 1.f);
    float g = std::max(0.f, v.gain);
    // Only the far side is turned down: pan 0.5 gives half the gain on the left and all of it on
    // the right.
    float targetL = g * (pan <= 0 ? 1.f : 1.f - pan);
    float targetR = g * (pan >= 0 ? 1.f : 1.f + pan);
    if (v.lastLeft < 0) {
        v.lastLeft = targetL;
        v.lastRight = targetR;
    }
    const int n = frames - start;
    // Past the end: a loop wraps, anything else stops and rewinds.
    auto finish = [&](double pos) {
        if (v.playing && pos >= len) {
            if (v.loop) {
                pos = std::fmod(pos, double(len));
            } else {
                v.playing = false;
                pos = 0;
            }
        }
        v.position = pos;
        v.lastLeft = targetL;
        v.lastRight = targetR;
    };
    if (!out) {
        // Nothing is heard (a headless run): only the place in the clip moves on.
        finish(v.position + double(n) * step);
        return;
    }
    const float dL = (targetL - v.lastLeft) / float(n);
    const float dR = (targetR - v.lastRight) / float(n);
    float gl = v.lastLeft, gr = v.lastRight;

    double pos = v.position;
    auto mix = [&](const auto* data, float scale) {
        for (int k = start; k < frames; ++k) {
            if (pos >= len) {
                if (!v.loop) {
                    v.playing = false;
                    pos = 0;
                    break;
                }
                pos = std::fmod(pos, double(len));
            }
            gl += dL;
            gr += dR;
            int i0 = int(pos);
            float t = float(pos - i0);
            int i1 = i0 + 1;
            bool past = i1 >= len;
            // The last frame blends into the first one of a loop, or into silence.
            if (past) i1 = v.loop ? 0 : -1;
            float l0 = float(data[size_t(i0) * ch]) * scale;
            // With one channel this reads the left sample again.
            float r0 = float(data[size_t(i0) * ch + (ch - 1)]) * scale;
            float l1 = i1 >= 0 ? float(data[size_t(i1) * ch]) * scale : 0.f;
            float r1 = i1 >= 0 ? float(data[size_t(i1) * ch + (ch - 1)]) * scale : 0.f;
            float l = l0 + (l1 - l0) * t;
            float r = r0 + (r1 - r0) * t;
            out[size_t(k) * 2] += l * gl;
            out[size_t(k) * 2 + 1] += r * gr;
            pos += step;
        }
    };
    if (c.pcm16().empty()) mix(c.data().data(), 1.f);
    else mix(c.pcm16().data(), AudioClip::kPcm16Scale);
    finish(pos);
}

}  // namespace wf
