#pragma once
// The program around the engine: command-line options, the main loop (headless with a
// fixed frame delta, or windowed through a platform back end), the --script player, the
// --trace writer and --screenshot.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <nlohmann/json_fwd.hpp>

namespace wf {

struct AppOptions {
    bool headless = false;
    bool listScenes = false;
    bool help = false;
    std::string scene;            // empty: the default first scene
    std::optional<double> seconds;
    std::optional<double> dt;     // fixed frame delta (headless default 1/60)
    std::string script;
    std::string trace;
    double traceEvery = 0.1;
    std::string profile;
    std::string lang;
    int width = 1280, height = 720;
    bool screenGiven = false;
    float dpi = 160.f;
    uint32_t seed = 1;
    std::string screenshot;
    double screenshotAt = 0;
    bool touch = false;
    bool pilot = false;
    bool fullscreen = false;
    std::string logLevel;
};

// Options that the game adds to the command line ("--mission ID", ...). `apply` gets the
// value (empty for a flag) and the options parsed so far; it may adjust them (choose the
// scene) and returns false with a message in `error` for a bad value, which makes the
// program exit with code 2. Register before RunApp (a static initialiser of the game).
struct GameOption {
    std::string name;       // "--mission"
    std::string valueName;  // "ID"; empty for a flag without value
    std::string help;       // one line for the usage text
    std::function<bool(const std::string& value, AppOptions& opts, std::string* error)> apply;
};
bool RegisterGameOption(GameOption opt);

// Parses argv; on error returns nullopt and fills `error`.
std::optional<AppOptions> ParseArgs(const std::vector<std::string>& args, std::string* error);
std::string UsageText();

// A window with a GL context (or an offscreen context for headless screenshots), events,
// presenting frames and reading them back. Provided by the renderer module.
class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    // `offscreen`: no visible window (headless screenshots).
    virtual bool Init(const AppOptions& opts, bool offscreen) = 0;
    // Handles pending window/input events; false once the user asked to quit.
    virtual bool PumpEvents() = 0;
    // After the engine frame (the render systems have drawn into the back buffer).
    virtual void Present() = 0;
    // Shows a plain frame of that colour at once (while the first scene loads).
    virtual void PresentLoadingFrame(float r, float g, float b) {}
    virtual bool SaveScreenshot(const std::string& pngPath) = 0;
    virtual double Seconds() = 0;
    virtual void Shutdown() = 0;
};
using PlatformFactory = std::function<std::unique_ptr<PlatformBackend>()>;
bool RegisterPlatformBackend(PlatformFactory f);
// True once a render back end registered itself.
bool HasPlatformBackend();
// The live back end of the running app (nullptr in pure headless runs).
PlatformBackend* CurrentPlatform();

// Runs the game; returns the process exit code.
int RunApp(const AppOptions& opts);
int RunApp(int argc, char** argv);

// Script player (also used by tests): events from a JSON timeline applied by game time.
class ScriptPlayer {
public:
    bool Load(const std::string& path, std::string* error);
    bool LoadJson(const std::string& text, std::string* error);
    // Applies every event whose time is <= t (unscaled seconds since start).
    void Apply(double t);
    bool finished() const { return next_ >= events_.size() && pendingUps_.empty(); }
    bool quitRequested() const { return quit_; }

private:
    struct Event;
    bool ParseEvent(const nlohmann::json& e, const std::string& where, std::string* error);
    std::vector<std::shared_ptr<Event>> events_;
    size_t next_ = 0;
    struct Pending {
        double t;
        std::function<void()> fn;
    };
    // Follow-ups (releases, drag steps) by time; equal times keep the order they were added.
    class PendingQueue {
    public:
        void push_back(Pending p) { items_.emplace(p.t, std::move(p.fn)); }
        bool empty() const { return items_.empty(); }
        // Removes and returns, in time order, every follow-up due at or before t.
        std::vector<Pending> TakeDue(double t);

    private:
        std::multimap<double, std::function<void()>> items_;
    };
    PendingQueue pendingUps_;
    bool quit_ = false;
};

}  // namespace wf
