/*
 * Plays keyframed clips that drive transforms, the active flag and reflected component fields of
 * an object and its children. Clips come from JSON, either files under animations/ or objects
 * written inline in a component. Animation keeps a set of named states with their own clocks and
 * weights, while Animator plays one state at a time with at most one more fading out. Each frame
 * both advance their clocks, then hand the wrapped times and weights to an AnimationMixer, which
 * must be called in the order Begin, Add for each clip, Apply. The mixer averages whatever clips
 * share a property, so each property is written once per frame.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <map>
#include <set>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

namespace wf {

namespace {
// Runs during static initialisation so that Resources::Load<AnimationClip> finds its loader. The
// bool exists only to give the lambda a place to run.
[[maybe_unused]] const bool g_loader = [] {
    Resources::RegisterLoader<AnimationClip>([](const std::string& n) { return LoadAnimationClip(n); });
    return true;
}();

// Accepts position and colour letters alike and gives -1 for others. Callers that write a Vec3
// must also turn down 3, the index of w and a.
int AxisIndex(char c) {
    switch (c) {
        case 'x': case 'r': return 0;
        case 'y': case 'g': return 1;
        case 'z': case 'b': return 2;
        case 'w': case 'a': return 3;
        default: return -1;
    }
}

// An empty path means the animated object itself. Null means there is no such child, and the mixer
// then skips that curve.
GameObject* Resolve(GameObject* root, const std::string& path) {
    if (path.empty()) return root;
    Transform* t = root->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}
}  // namespace

// Bad content returns null with the reason in error, which may be null. A field of the wrong JSON
// type throws from value() instead, so it never reaches error.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, std::string* error) {
    auto fail = [&](const std::string& m) -> std::shared_ptr<AnimationClip> {
        if (error) *error = m;
        return nullptr;
    };
    if (!j.is_object()) return fail("a clip is a JSON object");
    auto c = std::make_shared<AnimationClip>();
    c->name = j.value("name", "");
    c->length = j.value("length", 0.f);
    std::string wrap = j.value("wrap", "once");
    if (wrap == "loop") c->wrap = WrapMode::Loop;
    else if (wrap == "pingpong") c->wrap = WrapMode::PingPong;
    else if (wrap == "clamp") c->wrap = WrapMode::ClampForever;
    else if (wrap == "once") c->wrap = WrapMode::Once;
    else return fail("wrap must be once, loop, pingpong or clamp");
    // Latest key time over all curves. Taking back() relies on each curve holding its keys in time
    // order.
    float last = 0;
    for (auto& cj : j.value("curves", nlohmann::json::array())) {
        AnimationBinding b;
        b.path = cj.value("path", "");
        b.property = cj.value("property", "");
        if (b.property.empty()) return fail("a curve needs a \"property\"");
        std::string err;
        if (!AnimationCurve::FromJson(cj.value("keys", nlohmann::json::array()), b.curve, &err))
            return fail("curve \"" + b.property + "\": " + err);
        if (!b.curve.keys().empty()) last = std::max(last, b.curve.keys().back().time);
        c->curves.push_back(std::move(b));
    }
    // A length given in the file wins, even if keys lie beyond it. Otherwise curves ending at 1.5
    // and 2 give 2, and a clip without keys past 0 gets 1, so a parsed clip has a positive length
    // to wrap and divide by.
    if (c->length <= 0) c->length = last > 0 ? last : 1.f;
    return c;
}

// With length 2 and t = 2.5, Loop gives 0.5, PingPong gives 1.5 on the way back, and the other
// modes hold at 2.
float AnimationClip::WrapTime(float t) const {
    if (length <= 0) return 0;
    switch (wrap) {
        case WrapMode::Loop: return Mathf::Repeat(t, length);
        case WrapMode::PingPong: return Mathf::PingPong(t, length);
        default: return Mathf::Clamp(t, 0.f, length);
    }
}

// Both "walk" and "animations/walk" read animations/walk.json. A file that isn't found returns
// null without a message from here, while unusable content is logged.
std::shared_ptr<AnimationClip> LoadAnimationClip(const std::string& name) try {
    std::string rel = name.rfind("animations/", 0) == 0 ? name + ".json" : "animations/" + name + ".json";
    auto text = Resources::LoadText(rel);
    if (!text) return nullptr;
    // With exceptions turned off, a syntax error yields a discarded value, which is tested below.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    std::string err;
    auto c = j.is_discarded() ? nullptr : AnimationClip::FromJson(j, &err);
    if (!c) {
        Log::Error("animation {}: {}", rel, j.is_discarded() ? "not valid JSON" : err);
        return nullptr;
    }
    // Animation finds its states by clip name, so an unnamed clip takes the name it was asked for
    // by, prefix included.
    if (c->name.empty()) c->name = name;
    return c;
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("animation {}: {}", name, e.what());
    return nullptr;
}

// ---------------------------------------------------------------- mixer

void AnimationMixer::Begin() { targets_.clear(); }

// Expects a time already wrapped into the clip. Curves that hit the same object and property add
// up in one target, and a weight of zero or less leaves no trace.
void AnimationMixer::Add(const AnimationClip& clip, float localTime, float weight, GameObject* root) {
    if (weight <= 0.f) return;
    for (auto& b : clip.curves) {
        GameObject* go = Resolve(root, b.path);
        if (!go) continue;
        float v = b.curve.Evaluate(localTime);
        Target* t = nullptr;
        for (auto& x : targets_)
            if (x.go == go && x.property == b.property) {
                t = &x;
                break;
            }
        if (!t) {
            // The first value is kept as the reference for later angles. The pointer is taken
            // after the push, so it refers to the stored element.
            targets_.push_back({go, b.property, 0, 0, v, b.property.rfind("localEulerAngles", 0) == 0});
            t = &targets_.back();
        }
        // Angles blend as offsets from the first value so 350 and 10 meet at 0, not 180.
        float val = t->angle ? t->first + Mathf::DeltaAngle(t->first, v) : v;
        // With 350 and then 10 at weight 0.5 each, the second counts as 370, and the sum is 175 +
        // 185 = 360.
        t->sum += val * weight;
        t->weight += weight;
    }
}

// Dividing by the total weight makes this an average among clips, not a blend with the object's
// present pose. A lone clip at weight 0.3 still writes its full value.
void AnimationMixer::Apply() {
    // Transform channels are gathered per object and written once.
    struct TransformWrite {
        Vec3 pos, euler, scale;
        bool hasPos = false, hasEuler = false, hasScale = false;
        bool setPos[3] = {}, setEuler[3] = {}, setScale[3] = {};
    };
    std::map<GameObject*, TransformWrite> tw;
    // Shared by all mixers, so a bad binding is logged once per object name and property instead
    // of every frame.
    static std::set<std::string> reported;
    for (auto& t : targets_) {
        if (t.weight <= 0 || !t.go || t.go->IsDestroyed()) continue;
        float v = t.sum / t.weight;
        const std::string& p = t.property;
        // The prefix is the length of the channel name. For "localPosition.y" the size is 13 + 2,
        // the dot is at 13 and the letter at 14, giving 1. Any other shape gives -1.
        auto axis = [&](size_t prefix) { return p.size() == prefix + 2 && p[prefix] == '.' ? AxisIndex(p[prefix + 1]) : -1; };
        // Each axis is looked up once: the index that is checked is the index that is written.
        const int posAxis = p.rfind("localPosition", 0) == 0 ? axis(13) : -1;
        const int eulerAxis = p.rfind("localEulerAngles", 0) == 0 ? axis(16) : -1;
        const int scaleAxis = p.rfind("localScale", 0) == 0 ? axis(10) : -1;
        if (posAxis >= 0 && posAxis < 3) {
            auto& w = tw[t.go];
            w.hasPos = true;
            w.setPos[posAxis] = true;
            w.pos[posAxis] = v;
        } else if (eulerAxis >= 0 && eulerAxis < 3) {
            auto& w = tw[t.go];
            w.hasEuler = true;
            w.setEuler[eulerAxis] = true;
            w.euler[eulerAxis] = v;
        } else if (scaleAxis >= 0 && scaleAxis < 3) {
            auto& w = tw[t.go];
            w.hasScale = true;
            w.setScale[scaleAxis] = true;
            w.scale[scaleAxis] = v;
        } else if (p == "active") {
            // The averaged value is cut at 0.5, and SetActive is called only on a real change.
            bool on = v > 0.5f;
            if (t.go->activeSelf() != on) t.go->SetActive(on);
        } else {
            // "Type.field" or "Type.field.x": a number inside a registered component.
            size_t dot = p.find('.');
            if (dot == std::string::npos) continue;
            std::string type = p.substr(0, dot), rest = p.substr(dot + 1);
            int index = -1;
            // "Type.field.g" leaves "field.g" here, which becomes index 1 and the field name
            // "field".
            if (rest.size() > 2 && rest[rest.size() - 2] == '.') {
                index = AxisIndex(rest.back());
                rest = rest.substr(0, rest.size() - 2);
            }
            Component* c = t.go->GetComponentByTypeName(type);
            const TypeInfo* info = c ? c->GetType() : nullptr;
            const FieldInfo* f = info ? info->FindField(rest) : nullptr;
            if (!f) {
                if (reported.insert(t.go->name() + ":" + p).second)
                    Log::Error("animation: \"{}\" has no animatable \"{}\"", t.go->name(), p);
                continue;
            }
            LoadContext ctx;
            ctx.file = "animation";
            ctx.object = t.go->name();
            ctx.field = p;
            // Fields are reached through their JSON form. For a single component the present value
            // is written out, one element is replaced and the whole is read back, so the other
            // elements keep their values.
            nlohmann::json cur = f->write(c);
            if (index >= 0) {
                if (!cur.is_array() || int(cur.size()) <= index) continue;
                cur[size_t(index)] = v;
                f->read(c, cur, ctx);
            } else {
                f->read(c, nlohmann::json(v), ctx);
            }
        }
    }
    // Animated axes are laid over the present values, so a clip that only drives y leaves x and z
    // to other code.
    for (auto& [go, w] : tw) {
        Transform* tr = go->transform();
        if (w.hasPos) {
            Vec3 p = tr->localPosition();
            for (int i = 0; i < 3; ++i)
                if (w.setPos[i]) p[i] = w.pos[i];
            tr->SetLocalPosition(p);
        }
        if (w.hasEuler) {
            Vec3 e = tr->localEulerAngles();
            for (int i = 0; i < 3; ++i)
                if (w.setEuler[i]) e[i] = w.euler[i];
            tr->SetLocalEulerAngles(e);
        }
        if (w.hasScale) {
            Vec3 s = tr->localScale();
            for (int i = 0; i < 3; ++i)
                if (w.setScale[i]) s[i] = w.scale[i];
            tr->SetLocalScale(s);
        }
    }
}

// ---------------------------------------------------------------- Animation

void Animation::Reflect(TypeBuilder<Animation>& t) {
    t.Field("clips", &Animation::clips)
        .Field("inlineClips", &Animation::inlineClips)
        .Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically);
}

// A clip whose name is already known replaces the old one in place. The state keeps its time,
// weight and enabled flag, so one that is playing carries on with the new clip.
void Animation::AddClip(std::shared_ptr<AnimationClip> c) {
    if (!c) return;
    for (auto& s : states_)
        if (s.name == c->name) {
            s.clip = c;
            return;
        }
    AnimationState s;
    s.name = c->name;
    s.clip = c;
    states_.push_back(s);
}

// Runs once, however often it is called. Inline clips come after the named ones and so replace
// those of the same name. If no default clip is set, the first state becomes it.
void Animation::Load() {
    if (loaded_) return;
    loaded_ = true;
    for (auto& n : clips)
        if (auto c = Resources::Load<AnimationClip>(n)) AddClip(c);
    if (inlineClips.is_array())
        for (auto& j : inlineClips) {
            std::string err;
            auto c = AnimationClip::FromJson(j, &err);
            if (c)
                AddClip(c);
            else
                Log::Error("Animation on \"{}\": {}", gameObject()->name(), err);
        }
    if (clip.empty() && !states_.empty()) clip = states_.front().name;
}

void Animation::Awake() { Load(); }
void Animation::Start() {
    if (playAutomatically && !clip.empty()) Play(clip);
}

// Loads first, so a lookup from other code works even before this component's Awake. The result
// points at the live state, and changes to it take effect.
AnimationState* Animation::State(const std::string& name) {
    Load();
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::Play() { return Play(clip); }

// Switches at once, dropping all other states and any fade.
bool Animation::Play(const std::string& name) {
    AnimationState* s = State(name);
    if (!s) {
        Log::Warn("Animation on \"{}\": no clip \"{}\"", gameObject()->name(), name);
        return false;
    }
    for (auto& o : states_)
        if (&o != s) {
            o.enabled = false;
            o.weight = o.targetWeight = 0;
        }
    // Playing a clip that is already running doesn't restart it; use Rewind for that.
    if (!s->enabled) s->time = 0;
    s->enabled = true;
    s->weight = s->targetWeight = 1;
    s->fadeSpeed = 0;
    // Applies the pose right away instead of waiting for the next Update.
    Sample();
    return true;
}

// Weights move at 1 / fadeLength per second: a fade of 0.5 s gives 2 per second, or 0.04 in a
// frame of 0.02 s. A length of zero or less uses a huge rate that ends the fade on the next Update
// with time passing. Unlike Play, nothing is applied here.
void Animation::CrossFade(const std::string& name, float fadeLength) {
    AnimationState* s = State(name);
    if (!s) {
        Log::Warn("Animation on \"{}\": no clip \"{}\"", gameObject()->name(), name);
        return;
    }
    float rate = fadeLength > 0 ? 1.f / fadeLength : 1e9f;
    for (auto& o : states_) {
        o.targetWeight = &o == s ? 1.f : 0.f;
        o.fadeSpeed = rate;
    }
    // A target that is still running keeps its time and weight, so reversing a fade halfway goes
    // on from there without a jump.
    if (!s->enabled) {
        s->enabled = true;
        s->time = 0;
        s->weight = 0;
    }
}

// Nothing is sampled afterwards, so the object stays in the pose it last had.
void Animation::Stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.time = 0;
        s.weight = 0;
    }
}
void Animation::Stop(const std::string& name) {
    if (AnimationState* s = State(name)) {
        s->enabled = false;
        s->time = 0;
        s->weight = 0;
    }
}
// Only the clocks go back; states that are playing go on from the start.
void Animation::Rewind() {
    for (auto& s : states_) s.time = 0;
}
void Animation::Rewind(const std::string& name) {
    if (AnimationState* s = State(name)) s->time = 0;
}
// Doesn't load clips, so an unknown name is simply not playing. A state that is fading out still
// counts as playing.
bool Animation::IsPlaying(const std::string& name) const {
    for (auto& s : states_)
        if (s.name == name) return s.enabled;
    return false;
}
bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s.enabled; });
}

void Animation::Sample() {
    mixer_.Begin();
    for (auto& s : states_)
        if (s.enabled && s.clip) mixer_.Add(*s.clip, s.clip->WrapTime(s.time), s.weight, gameObject());
    mixer_.Apply();
}

void Animation::Update() {
    float dt = Time::deltaTime();
    bool any = false;
    for (auto& s : states_) {
        if (!s.enabled) continue;
        s.time += dt * s.speed;
        if (s.fadeSpeed > 0) {
            s.weight = Mathf::MoveTowards(s.weight, s.targetWeight, s.fadeSpeed * dt);
            // Both values are checked because a state fading in also starts at weight 0, but with
            // a target of 1. The time left here doesn't matter, as Play and CrossFade reset it
            // when they enable the state again.
            if (s.weight <= 0 && s.targetWeight <= 0) {
                s.enabled = false;
                continue;
            }
        }
        any = true;
    }
    // With nothing playing the object is left alone, so other code can move it.
    if (!any) return;
    Sample();
    // A clip played once stops at its end, after its last value was applied.
    for (auto& s : states_)
        if (s.enabled && s.clip && s.clip->Finished(s.time)) {
            s.enabled = false;
            s.time = 0;
        }
}

// ---------------------------------------------------------------- Animator

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("states", &Animator::states).Field("defaultState", &Animator::defaultState).Field("speed", &Animator::speed);
}

// Rebuilds the list that the layers index into. Entries without a name are dropped, while a named
// state without a clip stays and can be played, but writes nothing.
void Animator::Awake() {
    list_.clear();
    if (states.is_array())
        for (auto& s : states) {
            State st;
            st.name = s.value("name", "");
            st.speed = s.value("speed", 1.f);
            // A string names a clip resource; any other value is parsed as an inline clip.
            if (s.contains("clip") && s["clip"].is_string()) {
                st.clip = Resources::Load<AnimationClip>(s["clip"].get<std::string>());
            } else if (s.contains("clip")) {
                std::string err;
                st.clip = AnimationClip::FromJson(s["clip"], &err);
                if (!st.clip) Log::Error("Animator on \"{}\", state \"{}\": {}", gameObject()->name(), st.name, err);
            }
            if (st.clip && st.clip->name.empty()) st.clip->name = st.name;
            if (!st.name.empty()) list_.push_back(st);
        }
    // A defaultState that isn't in the list is not replaced by the first one: Play warns and
    // nothing runs.
    std::string first = !defaultState.empty() ? defaultState : (list_.empty() ? "" : list_.front().name);
    if (!first.empty()) Play(first);
}

int Animator::Find(const std::string& s) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].name == s) return int(i);
    return -1;
}
bool Animator::HasState(const std::string& s) const { return Find(s) >= 0; }

// The start time is a fraction of the clip: 0.5 of a 2 s clip starts at 1 s. It restarts even the
// current state and cancels a fade, and the pose shows at the next Update.
void Animator::Play(const std::string& state, float normalizedTime) {
    int i = Find(state);
    if (i < 0) {
        Log::Warn("Animator on \"{}\": no state \"{}\"", gameObject()->name(), state);
        return;
    }
    current_ = state;
    cur_ = {i, normalizedTime * (list_[i].clip ? list_[i].clip->length : 0.f), 1.f};
    prev_ = {};
    fade_ = fadeTime_ = 0;
}

void Animator::CrossFade(const std::string& state, float duration, float normalizedTime) {
    int i = Find(state);
    if (i < 0) {
        Log::Warn("Animator on \"{}\": no state \"{}\"", gameObject()->name(), state);
        return;
    }
    // Without a duration, or with nothing to fade from, this is a plain switch.
    if (duration <= 0 || cur_.state < 0) {
        Play(state, normalizedTime);
        return;
    }
    if (i == cur_.state && fadeTime_ <= 0) return;  // already there
    // Only two layers exist. If a fade from A to B is interrupted by C, B becomes the outgoing
    // layer and A drops out of the blend.
    prev_ = cur_;
    current_ = state;
    cur_ = {i, normalizedTime * (list_[i].clip ? list_[i].clip->length : 0.f), 0.f};
    fade_ = 0;
    fadeTime_ = duration;
}

// Not wrapped: 3 s into a 2 s clip gives 1.5, also when it loops. Without a state or clip the
// result is 0.
float Animator::currentNormalizedTime() const {
    if (cur_.state < 0) return 0;
    auto& c = list_[size_t(cur_.state)].clip;
    return c && c->length > 0 ? cur_.time / c->length : 0.f;
}

void Animator::Update() {
    if (cur_.state < 0) return;
    float dt = Time::deltaTime() * speed;
    cur_.time += dt * list_[size_t(cur_.state)].speed;
    if (prev_.state >= 0) prev_.time += dt * list_[size_t(prev_.state)].speed;
    if (fadeTime_ > 0) {
        // The fade runs on plain frame time, not scaled by speed, so it finishes even when speed
        // is 0. With a duration of 0.5, after 0.1 s k is 0.2 and the weights are 0.2 and 0.8.
        fade_ += Time::deltaTime();
        float k = Mathf::Clamp01(fade_ / fadeTime_);
        cur_.weight = k;
        prev_.weight = 1.f - k;
        if (k >= 1.f) {
            prev_ = {};
            fadeTime_ = 0;
        }
    } else {
        cur_.weight = 1.f;
    }
    mixer_.Begin();
    // A clip that doesn't loop is not switched off at its end as in Animation: its time is
    // clamped, and the last pose is written again each frame.
    for (const Layer* l : {&prev_, &cur_})
        if (l->state >= 0 && l->weight > 0) {
            auto& c = list_[size_t(l->state)].clip;
            if (c) mixer_.Add(*c, c->WrapTime(l->time), l->weight, gameObject());
        }
    mixer_.Apply();
}

}  // namespace wf

WF_COMPONENT(wf::Animation)
WF_COMPONENT(wf::Animator)
