#pragma once
// The frame loop and the engine systems (physics, renderer, audio, GUI...) that hook into it.
//
// One frame:
//   pending scene load -> Start of new components -> fixed steps (FixedUpdate, then every
//   system's FixedStep: physics and its contact/trigger events) -> Update -> delayed calls
//   and waiting routines -> LateUpdate -> systems' AfterUpdate -> Render -> GUI pass
//   (BeginGUI, every OnGUI, EndGUI) -> deferred destroys -> trace sample.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>
#include <nlohmann/json.hpp>

namespace wf {

class Scene;
class Component;
class GameObject;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first.
    virtual int Order() const { return 0; }
    virtual void Init() {}
    virtual void Shutdown() {}
    virtual void OnSceneLoaded(Scene&, const nlohmann::json& settings) {}
    virtual void OnSceneUnloading(Scene&) {}
    virtual void BeforeFixedUpdate(float dt) {}
    // After every component's FixedUpdate, once per fixed step.
    virtual void FixedStep(float dt) {}
    virtual void BeforeUpdate() {}
    virtual void AfterUpdate() {}
    virtual void LateFrame() {}
    virtual void Render() {}
    virtual void BeginGUI() {}
    virtual void EndGUI() {}
    virtual void EndFrame() {}
    virtual void OnApplicationPause(bool paused) {}
};

struct EngineOptions {
    bool headless = true;
    int screenWidth = 800, screenHeight = 480;
    float dpi = 160.f;
    uint32_t seed = 1;
    std::string profileDir;  // empty: the user's data folder
    std::string lang;        // forced language code, empty: the device's
    bool touch = false;      // behave as a touch device
    bool inMemoryPrefs = false;
    bool pilot = false;      // the built-in pilot flies (--pilot)
};

namespace Engine {
using SystemFactory = std::function<std::unique_ptr<EngineSystem>()>;
// Used by WF_SYSTEM; systems are created when the engine starts.
bool RegisterSystemFactory(const char* name, SystemFactory f);

void Init(const EngineOptions& opts);
void Shutdown();
bool IsRunning();
const EngineOptions& Options();
bool IsHeadless();
// One frame of `unscaledDt` seconds; `realSeconds` is the wall clock (windowed runs).
void Frame(float unscaledDt, double realSeconds = -1);
void RequestQuit();
bool QuitRequested();
// Whether frames are drawn (default yes). A headless run that only writes a screenshot turns
// drawing off for the frames before it: the simulation never depends on what is drawn.
void SetDrawing(bool on);
bool Drawing();
// Application pause/resume (window focus, phone backgrounding).
void SetApplicationPaused(bool paused);
bool ApplicationPaused();

const std::vector<std::unique_ptr<EngineSystem>>& Systems();
EngineSystem* FindSystem(std::type_index t);
template <class T> T* GetSystem() { return static_cast<T*>(FindSystem(typeid(T))); }

// Calls fn for every live component of the active and persistent scenes, in order.
void ForEachComponent(const std::function<void(Component*)>& fn);
// Hook for the GUI pass order (the GUI system sorts by depth): returns the components
// that have an OnGUI to run this frame, active and enabled, in creation order.
std::vector<Component*> GuiComponents();
// The GUI pass as the other passes run: fn for each of those, skipping any that an earlier
// one disabled, deactivated, destroyed or freed.
void ForEachGuiComponent(const std::function<void(Component*)>& fn);
// The GUI system may take over the GUI pass (to order components by GUI depth and run
// each OnGUI itself). Without a runner the engine calls OnGUI in creation order.
void SetGuiPassRunner(std::function<void()> runner);
}  // namespace Engine

}  // namespace wf

#define WF_SYSTEM(T)                                                                     \
    namespace {                                                                          \
    [[maybe_unused]] const bool WF_CONCAT(wf_system_, __LINE__) =                        \
        ::wf::Engine::RegisterSystemFactory(#T, [] { return std::unique_ptr<::wf::EngineSystem>(new T()); }); \
    }
#ifndef WF_CONCAT
#define WF_CONCAT_(a, b) a##b
#define WF_CONCAT(a, b) WF_CONCAT_(a, b)
#endif
