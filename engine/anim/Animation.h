#pragma once
// Keyframed animation of an object and its children: clips of curves bound to transform
// properties ("localEulerAngles.z" of child "ArmR"), to the active flag, or to any number
// field of a registered component ("Light.intensity", "MeshRenderer.color.a").
//
//   Animation: named clips played, rewound and cross-faded by name (the light flash of a
//              storm, a prop's one-off move).
//   Animator:  named states, each a clip with a speed, one current state, cross-fades
//              between states (characters and animals), a global speed.
//
// Clips live in assets/animations/<name>.json or inline in the component's data:
//   { "name": "waving", "length": 1.0, "wrap": "loop",
//     "curves": [ { "path": "ArmR", "property": "localEulerAngles.z", "keys": [[0, 0], [0.5, 120], [1, 0]] } ] }
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/AnimationCurve.h"
#include "engine/core/Reflect.h"

namespace wf {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

struct AnimationBinding {
    std::string path;      // child path below the animated object; "" for the object itself
    std::string property;  // see the header comment
    AnimationCurve curve;
};

class AnimationClip {
public:
    std::string name;
    float length = 1.f;
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationBinding> curves;

    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, std::string* error);
    // Local time of the clip for a playing time, after wrapping.
    float WrapTime(float t) const;
    bool Finished(float t) const { return (wrap == WrapMode::Once) && t >= length; }
};

// The values a set of clips writes, blended by weight, then applied to the objects.
class AnimationMixer {
public:
    void Begin();
    void Add(const AnimationClip& clip, float localTime, float weight, GameObject* root);
    void Apply();

private:
    struct Target {
        GameObject* go = nullptr;
        std::string property;
        float sum = 0, weight = 0;
        float first = 0;
        bool angle = false;
    };
    std::vector<Target> targets_;
};

struct AnimationState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0, speed = 1, weight = 0, targetWeight = 0, fadeSpeed = 0;
    bool enabled = false;
    float length() const { return clip ? clip->length : 0.f; }
    float normalizedTime() const { return clip && clip->length > 0 ? time / clip->length : 0.f; }
    void SetNormalizedTime(float n) { time = n * length(); }
};

class Animation : public Component {
public:
    // Clip resource names (assets/animations/<name>.json) and/or inline clips.
    std::vector<std::string> clips;
    nlohmann::json inlineClips = nlohmann::json::array();
    std::string clip;  // the default clip
    bool playAutomatically = true;

    static void Reflect(TypeBuilder<Animation>& t);
    void Awake() override;
    void Start() override;
    void Update() override;

    bool Play();
    bool Play(const std::string& name);
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    AnimationState* operator[](const std::string& name) { return State(name); }
    AnimationState* State(const std::string& name);
    void AddClip(std::shared_ptr<AnimationClip> c);
    // Evaluates every playing clip at its current time now (also used right after Play).
    void Sample();

private:
    void Load();
    bool loaded_ = false;
    std::vector<AnimationState> states_;
    AnimationMixer mixer_;
};

class Animator : public Component {
public:
    // [{ "name": "walking", "clip": "person/walk" | {inline clip}, "speed": 1 }, ...]
    nlohmann::json states = nlohmann::json::array();
    std::string defaultState;
    float speed = 1.f;

    static void Reflect(TypeBuilder<Animator>& t);
    void Awake() override;
    void Update() override;

    void Play(const std::string& state, float normalizedTime = 0.f);
    void CrossFade(const std::string& state, float duration, float normalizedTime = 0.f);
    const std::string& currentState() const { return current_; }
    float currentNormalizedTime() const;
    bool HasState(const std::string& state) const;

private:
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
        float speed = 1;
    };
    struct Layer {
        int state = -1;
        float time = 0, weight = 0;
    };
    int Find(const std::string& s) const;
    std::vector<State> list_;
    std::string current_;
    Layer cur_, prev_;
    float fade_ = 0, fadeTime_ = 0;
    AnimationMixer mixer_;
};

// Resource loader for "animations/<name>".
std::shared_ptr<AnimationClip> LoadAnimationClip(const std::string& name);

}  // namespace wf
