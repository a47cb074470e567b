/*
 * Runs the engine from start to end: Init sets up the shared state, builds a system from each
 * registered factory and starts them in order, Frame drives one turn of the loop, and Shutdown
 * takes things down again. Within a frame, systems and components take turns: fixed steps, Update,
 * delayed calls and coroutines, LateUpdate, rendering, then the GUI. The per-frame component
 * callbacks go through Pass, which walks a copy of the listener list so that callbacks may change
 * the scene. The state sits in plain file-level variables without locks, so calls belong on one
 * thread.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneRuntime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"

namespace wf::Engine {
namespace {
struct Factory {
    const char* name;
    SystemFactory make;
};
std::vector<Factory>& Factories() {
    // Built on first use, so a registration made while other files' static objects are still being
    // set up finds a ready list.
    static std::vector<Factory> f;
    return f;
}
std::vector<std::unique_ptr<EngineSystem>> g_systems;
EngineOptions g_opts;
bool g_running = false;
bool g_quit = false;
bool g_paused = false;
double g_fixedAccumulator = 0;
std::function<void()> g_guiRunner;

std::string DefaultProfileDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/wrenfield";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/wrenfield";
    return ".wrenfield";
}

template <class F> void ForScenes(F&& f) {
    // The active scene comes before the persistent one, and either may be null.
    for (Scene* s : {SceneRuntime::active(), SceneRuntime::persistent()})
        if (s) f(s);
}

// Calls `fn` on the listeners of `call` present at the start of the pass, in order; those
// disabled, deactivated, marked for destruction or freed during the pass are skipped, and
// those that join during it wait for the next pass.
template <class F> void Pass(F&& fn, Scene::Call call) {
    // One list per nesting level, kept between frames to save allocations: a nested pass fills
    // pool[1] while the outer one still walks pool[0].
    static std::deque<std::vector<Component*>> pool;  // deque: growing keeps references
    static size_t depth = 0;
    if (pool.size() <= depth) pool.resize(depth + 1);
    auto& list = pool[depth];
    list.clear();
    ForScenes([&](Scene* s) {
        const auto& l = s->listeners(call);
        list.insert(list.end(), l.begin(), l.end());
    });
    ++depth;  // a callback may run a nested pass (e.g. SendMessage into a GUI pass)
    const size_t mark = SceneRuntime::EnterPass();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // This has to come first: c may point to memory already freed, which the checks on the
        // next line would read.
        if (SceneRuntime::FreedInPass(c, mark)) continue;
        if (c->isActiveAndEnabled() && !c->IsDestroyPending()) fn(c);
    }
    SceneRuntime::LeavePass();
    --depth;
    // depth is back at this pass's own level here. Clearing drops the stale pointers but keeps the
    // capacity.
    pool[depth].clear();
}

// Every started, active and enabled component, whatever calls it has (rare events).
void PassAll(const std::function<void(Component*)>& fn) {
    // Holds Ptr handles instead of plain pointers, so a component destroyed by an earlier callback
    // reads as null. The state is checked again before each call because callbacks may also
    // disable later entries.
    std::vector<Ptr<Component>> list;
    ForScenes([&](Scene* s) {
        for (Component* c : s->components())
            if (c->started() && c->isActiveAndEnabled() && !c->IsDestroyPending()) list.emplace_back(c);
    });
    for (auto& p : list) {
        Component* c = p.get();
        if (c && c->isActiveAndEnabled() && !c->IsDestroyPending()) fn(c);
    }
}
}  // namespace

bool RegisterSystemFactory(const char* name, SystemFactory f) {
    Factories().push_back({name, std::move(f)});
    return true;
}

void Init(const EngineOptions& opts) {
    // A second Init without a Shutdown first ends the running session, so its systems are not
    // dropped without their Shutdown.
    if (g_running) Shutdown();
    g_opts = opts;
    g_quit = false;
    g_paused = false;
    g_fixedAccumulator = 0;
    Time::detail::Reset();
    Random::InitState(opts.seed);
    Screen::Set(opts.screenWidth, opts.screenHeight, opts.dpi);
    Application::SetForcedLanguage(opts.lang);
    Application::SetTouchDevice(opts.touch);
    std::string profile = opts.profileDir.empty() ? DefaultProfileDir() : opts.profileDir;
    Application::SetPersistentDataPath(profile);
    ProjectSettings::Load();
    Time::SetFixedDeltaTime(ProjectSettings::FixedDeltaTime());
    Input::Reset();
    Input::LoadAxes();
    Input::SetMouseEmulatesTouch(!opts.touch ? true : false);
    Prefs::Open(opts.inMemoryPrefs ? std::string() : (std::filesystem::path(profile) / "progress.db").string());
    SceneRuntime::Reset();

    g_systems.clear();
    auto& fac = Factories();
    // Stable order: by Order(), then by name, so runs do not depend on link order.
    std::vector<std::pair<std::string, std::unique_ptr<EngineSystem>>> made;
    // Order() can only be asked of a built object, so all systems are made first and sorted
    // afterwards.
    for (auto& f : fac) made.emplace_back(f.name, f.make());
    std::stable_sort(made.begin(), made.end(), [](auto& a, auto& b) {
        if (a.second->Order() != b.second->Order()) return a.second->Order() < b.second->Order();
        return a.first < b.first;
    });
    for (auto& m : made) g_systems.push_back(std::move(m.second));
    // Set only when the list is complete: a system's Init can already find the others with
    // FindSystem, though those later in the order are not initialised yet.
    g_running = true;
    for (auto& s : g_systems) s->Init();
}

void Shutdown() {
    if (!g_running) return;
    // Quit callbacks run while scenes and systems still stand. The scenes go next, so components
    // can still reach the systems as they are torn down, and the systems follow in reverse order
    // of their start.
    ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
    SceneRuntime::Reset();
    for (auto it = g_systems.rbegin(); it != g_systems.rend(); ++it) (*it)->Shutdown();
    g_systems.clear();
    Prefs::Close();
    Trace::Close();
    Trace::ClearValues();
    Resources::ClearCache();
    g_running = false;
}

bool IsRunning() { return g_running; }
const EngineOptions& Options() { return g_opts; }
bool IsHeadless() { return g_opts.headless; }
// Only raises a flag; the current frame still runs to its end.
void RequestQuit() { g_quit = true; }
bool QuitRequested() { return g_quit; }
namespace {
bool g_drawing = true;
}
void SetDrawing(bool on) { g_drawing = on; }
bool Drawing() { return g_drawing; }

void SetApplicationPaused(bool paused) {
    // Repeating the current state does nothing, so listeners see pause and resume strictly in
    // turn.
    if (paused == g_paused) return;
    g_paused = paused;
    Application::SetFocused(!paused);
    for (auto& s : g_systems) s->OnApplicationPause(paused);
    // Unlike PassAll, this also tells components that have not started yet, and one that is
    // disabled by an earlier callback is still told.
    std::vector<Ptr<Component>> list;
    ForScenes([&](Scene* s) {
        for (Component* c : s->components())
            if (c->isActiveAndEnabled()) list.emplace_back(c);
    });
    for (auto& p : list)
        if (p) p->OnApplicationPause(paused);
}
bool ApplicationPaused() { return g_paused; }

const std::vector<std::unique_ptr<EngineSystem>>& Systems() { return g_systems; }
EngineSystem* FindSystem(std::type_index t) {
    for (auto& s : g_systems)
        if (std::type_index(typeid(*s)) == t) return s.get();
    return nullptr;
}

void ForEachComponent(const std::function<void(Component*)>& fn) { PassAll(fn); }

void SetGuiPassRunner(std::function<void()> runner) { g_guiRunner = std::move(runner); }

// The result holds plain pointers, so use it before anything can free a component.
std::vector<Component*> GuiComponents() {
    std::vector<Component*> out;
    Pass([&](Component* c) { out.push_back(c); }, Scene::kOnGUI);
    return out;
}

void ForEachGuiComponent(const std::function<void(Component*)>& fn) { Pass(fn, Scene::kOnGUI); }

void Frame(float unscaledDt, double realSeconds) {
    // A negative realSeconds means the caller gives no clock: at unscaled time 10, a step of 0.016
    // makes it 10.016.
    Time::detail::BeginFrame(unscaledDt, realSeconds >= 0 ? realSeconds : double(Time::unscaledTime()) + unscaledDt);
    Input::BeginFrame();

    SceneRuntime::ProcessSceneRequests();
    SceneRuntime::TickAsync();
    // Comes after the scene work, so components that arrived with it get their Start before the
    // first fixed step or Update.
    SceneRuntime::RunPendingStarts();

    // Fixed steps: as many as scaled time allows (none while the time scale is 0).
    g_fixedAccumulator += Time::deltaTime();
    float fdt = Time::fixedDeltaTime();
    int steps = 0;
    // With 0.05 s of scaled time and steps of 0.02, two steps run and 0.01 is carried into the
    // next frame. The small margin keeps float rounding from putting off a step that is due.
    while (g_fixedAccumulator + 1e-7 >= fdt && steps < 16) {
        g_fixedAccumulator -= fdt;
        ++steps;
        Time::detail::EnterFixed();
        Time::detail::StepFixed();
        for (auto& s : g_systems) s->BeforeFixedUpdate(fdt);
        Pass([](Component* c) { c->FixedUpdate(); }, Scene::kFixedUpdate);
        for (auto& s : g_systems) s->FixedStep(fdt);
        Time::detail::LeaveFixed();
        // Components created during a step are started before the next step or Update reaches
        // them.
        SceneRuntime::RunPendingStarts();
    }
    // At 0.02 per step the limit covers 0.32 s. Time left over after that is dropped, so one long
    // frame does not burden the following ones with catching up.
    if (steps == 16) g_fixedAccumulator = 0;

    for (auto& s : g_systems) s->BeforeUpdate();
    Pass([](Component* c) { c->Update(); }, Scene::kUpdate);
    // Delayed calls and coroutines run between the two passes, so LateUpdate sees what they
    // changed, and what they created has been started.
    SceneRuntime::RunInvokes();
    SceneRuntime::RunRoutines();
    SceneRuntime::RunPendingStarts();
    Pass([](Component* c) { c->LateUpdate(); }, Scene::kLateUpdate);
    for (auto& s : g_systems) s->AfterUpdate();
    for (auto& s : g_systems) s->LateFrame();
    for (auto& s : g_systems) s->Render();
    for (auto& s : g_systems) s->BeginGUI();
    if (g_guiRunner)
        g_guiRunner();
    else
        Pass([](Component* c) { c->OnGUI(); }, Scene::kOnGUI);
    for (auto& s : g_systems) s->EndGUI();
    // Comes after the last component pass of the frame. Until then, components waiting for
    // destruction stay in memory and Pass skips them.
    SceneRuntime::ProcessDestroys();
    for (auto& s : g_systems) s->EndFrame();
    Trace::Sample();
    Input::EndFrame();
    Time::detail::EndFrame();
}

}  // namespace wf::Engine
