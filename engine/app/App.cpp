/*
 * Turns a command line into a running game and back into an exit code. Arguments are parsed into
 * an options record, an optional JSON script becomes a time-sorted list of closures, and the main
 * loop feeds the due closures into the input system before each engine frame. Closures that hold
 * something down queue their own release in the player's pending queue, which is drained first on
 * the next call. The back end factory and the game's extra options must be registered before the
 * arguments are parsed and the loop is entered.
 */
#include "engine/app/App.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <type_traits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <nlohmann/json.hpp>
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/gui/UI.h"
#include "engine/input/Input.h"

namespace wf {

namespace {
// Held in a function so that it is constructed on first use: a registration made from another
// file's static initialiser then works whatever order those initialisers run in.
PlatformFactory& Factory() {
    static PlatformFactory f;
    return f;
}
// Borrowed pointer: the unique_ptr in RunApp owns the back end. Null while the program runs
// without one.
PlatformBackend* g_platform = nullptr;

// Longest run and latest screenshot, in game seconds (a little over a day).
constexpr double kMaxRunSeconds = 100000;
// Largest side of the screen: a 4096 x 4096 frame is 64 MiB of pixels.
constexpr int kMaxScreenSide = 4096;

// Seconds since the process was started (exec, loading of the libraries and static set-up
// included), to the clock tick; negative where the system does not say.
double SecondsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: fields are counted after its closing parenthesis.
    size_t p = stat.rfind(')');
    // Any failure gives -1, which callers only print, so a system without this file still starts
    // normally.
    if (p == std::string::npos) return -1;
    std::istringstream fields(stat.substr(p + 2));
    std::string f;
    // The text after the parenthesis begins with field 3, so the loop discards fields 3 to 21,
    // nineteen words, and the next read is field 22, the start time. If the text runs out early,
    // that read fails too and gives -1.
    for (int i = 3; i < 22 && fields >> f; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1;
    timespec now{};
    // The start time is counted in ticks since boot, so it has to be compared with a clock that
    // also starts at boot. With 100 ticks a second, a start at tick 5000 and a clock at 51.2 s
    // give 1.2 s.
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / ticks;
}

// CPU seconds the process has used so far, all its threads (the driver's among them): on a
// busy machine a steadier measure of the start's own work than the wall clock.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string FormatNumber(double d) {
    char buf[32];
    // Ten significant digits are just enough to print the upper bound of --seed, 4294967295, in
    // full; plain %g would give 4.29497e+09 in the error text.
    std::snprintf(buf, sizeof buf, "%.10g", d);
    return buf;
}

// "WxH" with plain decimal digits only.
bool ParseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    // Each side has one to five digits, so std::stoi below cannot overflow or throw. For
    // "1280x720" the x is at index 4, leaving 8 - 4 - 1 = 3 digits for the height. A second x
    // fails the digit test, and w and h are untouched on failure.
    if (x == std::string::npos || x == 0 || x + 1 >= s.size() || x > 5 || s.size() - x - 1 > 5) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != x && !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    w = std::stoi(s.substr(0, x));
    h = std::stoi(s.substr(x + 1));
    return true;
}

bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole text must be consumed, so "12abc" fails. An empty text leaves end on its
    // terminator and needs its own test. "inf" and "nan" pass here, which is why ParseArgs also
    // checks std::isfinite.
    return end && *end == 0 && !s.empty();
}
}  // namespace

// The last registration wins. The constant result lets a file-scope variable be initialised with
// this call, which makes the registration run at start-up.
bool RegisterPlatformBackend(PlatformFactory f) {
    Factory() = std::move(f);
    return true;
}
bool HasPlatformBackend() { return bool(Factory()); }
PlatformBackend* CurrentPlatform() { return g_platform; }

namespace {
std::vector<GameOption>& GameOptions() {
    static std::vector<GameOption> options;
    return options;
}
}  // namespace

// Option names stay unique: registering a name again replaces the entry in place, which also keeps
// its position in the usage text. ParseArgs tries the built-in names first, so an entry with one
// of those names is not reached.
bool RegisterGameOption(GameOption opt) {
    auto& all = GameOptions();
    for (auto& o : all)
        if (o.name == opt.name) {
            o = std::move(opt);
            return true;
        }
    all.push_back(std::move(opt));
    return true;
}

namespace {
const char* BaseUsageText() {
    return "usage: wrenfield [options]\n"
           "  --list-scenes          print the scene names, one a line, and exit\n"
           "  --scene NAME           scene to open (default: Menu, else FreeFlight1)\n"
           "  --headless             no window, no audio device, fixed frame delta\n"
           "  --seconds T            run T seconds of game time, then exit 0\n"
           "  --dt D                 frame delta in seconds (headless default 1/60)\n"
           "  --script FILE          JSON timeline of input (see README)\n"
           "  --trace FILE           write JSON lines of published values\n"
           "  --trace-every S        trace sample period in seconds (default 0.1; 0 = every frame)\n"
           "  --screenshot FILE      write the frame at --at T as PNG\n"
           "  --at T                 game time of the screenshot (default 0)\n"
           "  --profile DIR          folder of the stored progress (default: XDG data folder)\n"
           "  --lang CODE            force the language (en, fr, ar, zh, ...)\n"
           "  --screen WxH           screen size in pixels (headless default 800x480)\n"
           "  --dpi N                screen density (default 160)\n"
           "  --seed N               seed of every random draw (default 1)\n"
           "  --touch                behave as a touch device (on-screen controls)\n"
           "  --pilot                the built-in pilot flies (the running mission, else to a marker)\n"
           "  --fullscreen           start in full screen\n"
           "  --log-level L          debug, info, warn or error\n";
}
}  // namespace

std::string UsageText() {
    std::string out = BaseUsageText();
    for (const GameOption& o : GameOptions()) {
        std::string head = "  " + o.name + (o.valueName.empty() ? "" : " " + o.valueName);
        // The help texts start in column 25, as in the built-in list. A head of 25 characters or
        // more cannot be padded and gets a single space instead.
        if (head.size() < 25) head.resize(25, ' ');
        else head += ' ';
        out += head + o.help + "\n";
    }
    return out;
}

// Stops at the first bad argument, with the reason in error if the caller passed one. An option
// given twice keeps its last value.
std::optional<AppOptions> ParseArgs(const std::vector<std::string>& args, std::string* error) {
    AppOptions o;
    auto fail = [&](const std::string& m) -> std::optional<AppOptions> {
        if (error) *error = m;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument, whatever it looks like, and moves i so that the loop does
        // not read it as an option: "--scene --headless" asks for a scene called "--headless".
        // Returns false only at the end of the list.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        double d;
        if (a == "--headless") o.headless = true;
        else if (a == "--list-scenes") o.listScenes = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--touch") o.touch = true;
        else if (a == "--pilot") o.pilot = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--scene") { if (!value(o.scene)) return fail("--scene needs a name"); }
        else if (a == "--script") { if (!value(o.script)) return fail("--script needs a file"); }
        else if (a == "--trace") { if (!value(o.trace)) return fail("--trace needs a file"); }
        else if (a == "--profile") { if (!value(o.profile)) return fail("--profile needs a folder"); }
        else if (a == "--lang") { if (!value(o.lang)) return fail("--lang needs a code"); }
        else if (a == "--screenshot") { if (!value(o.screenshot)) return fail("--screenshot needs a file"); }
        else if (a == "--log-level") { if (!value(o.logLevel)) return fail("--log-level needs a level"); }
        else if (a == "--seconds" || a == "--dt" || a == "--trace-every" || a == "--at" || a == "--dpi" || a == "--seed") {
            // Every number is finite and within the documented range (see the README).
            struct Range { const char* name; double lo, hi; bool whole; };
            static const Range ranges[] = {{"--seconds", 0, kMaxRunSeconds, false}, {"--dt", 0, 1, false},
                                           {"--trace-every", 0, 3600, false},    {"--at", 0, kMaxRunSeconds, false},
                                           {"--dpi", 1, 2000, false},            {"--seed", 0, 4294967295.0, true}};
            // The dereference relies on every name in the condition above having a row in the
            // table; a new numeric option must be added to both, and to the assignments below.
            const Range& r = *std::find_if(std::begin(ranges), std::end(ranges), [&](const Range& x) { return a == x.name; });
            const std::string want = a + " needs " + (r.whole ? "a whole number" : "a number") + " from " +
                                     FormatNumber(r.lo) + " to " + FormatNumber(r.hi);
            // The order matters: d is first written by ParseDouble, so the later tests may read it
            // only once that has run. NaN would slip through both range comparisons, hence the
            // test for a finite number. "--seed 1.5" is in range but fails the whole-number test.
            if (!value(v) || !ParseDouble(v, d) || !std::isfinite(d) || d < r.lo || d > r.hi ||
                (r.whole && d != std::floor(d)))
                return fail(want);
            if (a == "--seconds") o.seconds = d;
            else if (a == "--dt") {
                // The shared range check includes its lower bound, so zero gets this far and has
                // to be refused separately.
                if (d <= 0) return fail("--dt must be in (0, 1]");
                o.dt = d;
            } else if (a == "--trace-every") o.traceEvery = d;
            else if (a == "--at") o.screenshotAt = d;
            else if (a == "--dpi") o.dpi = float(d);
            else o.seed = uint32_t(d);
        } else if (a == "--screen") {
            if (!value(v)) return fail("--screen needs WxH");
            int w = 0, h = 0;
            // ParseSize lets through up to 99999 a side; the real limits are applied here.
            if (!ParseSize(v, w, h) || w < 16 || h < 16 || w > kMaxScreenSide || h > kMaxScreenSide)
                return fail("--screen needs WxH from 16x16 to " + std::to_string(kMaxScreenSide) + "x" +
                            std::to_string(kMaxScreenSide) + ", e.g. 1280x720");
            o.width = w;
            o.height = h;
            o.screenGiven = true;
        } else {
            auto& game = GameOptions();
            // Reached only when no built-in name matched, so this is also where an unknown option
            // is found.
            auto it = std::find_if(game.begin(), game.end(), [&](const GameOption& g) { return g.name == a; });
            if (it == game.end()) return fail("unknown option " + a);
            std::string gv;
            // An option without a value name is a plain flag: it takes no further argument and its
            // apply function receives an empty text.
            if (!it->valueName.empty() && !value(gv)) return fail(a + " needs " + it->valueName);
            std::string gerr;
            // The function gets the options as parsed so far, so what it sees of the other
            // settings depends on their order on the command line. An empty message from it is
            // replaced by a general one.
            if (it->apply && !it->apply(gv, o, &gerr)) return fail(gerr.empty() ? "bad value for " + a : gerr);
        }
    }
    // Done after the loop so that --headless and --screen may come in either order.
    if (o.headless && !o.screenGiven) {
        o.width = 800;
        o.height = 480;
    }
    return o;
}

// ------------------------------------------------------------------ script player

struct ScriptPlayer::Event {
    // Game time in seconds from which the event is due; LoadJson sorts by it.
    double t = 0;
    // The player is passed in so that a closure can queue a later release or ask for the end of
    // the run.
    std::function<void(ScriptPlayer&)> apply;
};

namespace {
// Scripts count y from the top, the input system from the bottom: on a screen 480 high, y 100
// becomes 380. The closures call this when they run, so the height used is the one current at that
// moment, not the one at load time.
Vec2 ToBottomLeft(Vec2 topLeft) { return {topLeft.x, float(Screen::height()) - topLeft.y}; }

// Presses a shown button or toggle by object name, as a tap on it would.
void PressWidget(const std::string& name) {
    // Looked up when the event fires, since the object need not exist when the script is loaded.
    // Problems are only logged and the script goes on. An object with both components is treated
    // as a button.
    GameObject* go = GameObject::Find(name);
    if (!go) {
        Log::Error("script click: no shown object named \"{}\"", name);
        return;
    }
    if (auto* b = go->GetComponent<UIButton>()) {
        if (!b->isActiveAndEnabled() || !b->IsInteractable()) Log::Warn("script click: \"{}\" does not take clicks now", name);
        else b->Press();
    } else if (auto* t = go->GetComponent<Toggle>()) {
        if (!t->isActiveAndEnabled() || !t->IsInteractable()) Log::Warn("script click: \"{}\" does not take clicks now", name);
        else t->SetIsOn(!t->isOn);
    } else {
        Log::Error("script click: \"{}\" is neither a button nor a toggle", name);
    }
}

// Longest hold or drag a script event may ask for (a drag feeds one move per frame).
constexpr double kMaxScriptHold = 3600.0;

bool ReadVec2(const nlohmann::json& j, Vec2& out) {
    // out is written only on success, so callers can use this to probe an optional or alternative
    // form of a value.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// A wrong-typed optional field of a script event: reported with the event and the field.
struct ScriptFieldError {
    // Thrown by Opt and caught in LoadJson, which puts the number of the event in front, so Opt
    // need not know which event it is reading.
    std::string field, want;
};

// Reads an optional field; absent or null gives the default, any other type is an error.
template <class T>
T Opt(const nlohmann::json& o, const char* key, T def) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return def;
    // bool has to be tested before the integral case, because std::is_integral_v<bool> is true and
    // a flag would otherwise be read as a number.
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) throw ScriptFieldError{key, "true or false"};
        return it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) throw ScriptFieldError{key, "a text"};
        return it->get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        // A number written as 1.0 is not an integer to the JSON library and is refused.
        if (!it->is_number_integer()) throw ScriptFieldError{key, "a whole number"};
        const auto v = it->get<long long>();
        // The integer fields are finger ids, touch ids and mouse buttons. Keeping negatives out
        // leaves -1 free to mean "no button given" in the mouse event.
        if (v < 0 || v > 63) throw ScriptFieldError{key, "a whole number from 0 to 63"};
        return T(v);
    } else {
        if (!it->is_number() || !std::isfinite(it->get<double>())) throw ScriptFieldError{key, "a number"};
        return T(it->get<double>());
    }
}
}  // namespace

bool ScriptPlayer::Load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadJson(ss.str(), error);
}

bool ScriptPlayer::LoadJson(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    // With exceptions turned off, a syntax error comes back as a discarded value, tested on the
    // next line.
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) return fail("script is not valid JSON");
    // Accepts a bare list or an object holding one. Both branches yield a temporary, whose life
    // the reference extends to the end of the function.
    const nlohmann::json& list = root.is_object() ? root.value("events", nlohmann::json()) : root;
    if (!list.is_array()) return fail("script needs an \"events\" list");
    // Old events go only once the new text is known to hold a list. If an event then fails, the
    // ones before it stay in the player, unsorted; RunApp ends on false without applying them.
    events_.clear();
    next_ = 0;
    for (size_t idx = 0; idx < list.size(); ++idx) {
        const std::string where = "script event " + std::to_string(idx);
        try {
            // ParseEvent reports wrong shapes itself through error; the handlers below cover wrong
            // field types and whatever the JSON library throws.
            if (!ParseEvent(list[idx], where, error)) return false;
        } catch (const ScriptFieldError& f) {
            return fail(where + ": \"" + f.field + "\" must be " + f.want);
        } catch (const nlohmann::json::exception& x) {
            return fail(where + ": " + x.what());
        }
    }
    // Apply stops at the first event not yet due, so the list must be in time order. The stable
    // sort keeps events with equal times in file order, so a key down and a key up both at t 2
    // stay that way round.
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a->t < b->t; });
    return true;
}

// The first key that matches in the chain below decides the kind, so an event with both "key" and
// "press" is a "key" event. All checks are made now, and the closures capture copies, because the
// JSON is gone by the time they run.
bool ScriptPlayer::ParseEvent(const nlohmann::json& e, const std::string& where, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    {
        if (!e.is_object() || !e.contains("t") || !e["t"].is_number() || e["t"].get<double>() < 0)
            return fail(where + ": needs \"t\" (seconds >= 0)");
        auto ev = std::make_shared<Event>();
        ev->t = e["t"].get<double>();
        if (e.contains("key")) {
            KeyCode k = e["key"].is_string() ? KeyFromName(e["key"].get<std::string>()) : KeyCode::None;
            if (k == KeyCode::None) return fail(where + ": unknown key");
            // Nothing is queued to release the key: it stays down until the script sends another
            // event with "down": false.
            bool down = Opt(e, "down", true);
            ev->apply = [k, down](ScriptPlayer&) { Input::FeedKey(k, down); };
        } else if (e.contains("press")) {
            KeyCode k = e["press"].is_string() ? KeyFromName(e["press"].get<std::string>()) : KeyCode::None;
            if (k == KeyCode::None) return fail(where + ": unknown key");
            double hold = Opt(e, "hold", 0.0);
            if (hold > kMaxScriptHold) return fail(where + ": \"hold\" is at most " + std::to_string(int(kMaxScriptHold)) + " s");
            double t = ev->t;
            // The release is timed from the event's own time, not from the frame that applied it.
            // Even with a hold of 0 the key is down for one frame, because Apply drains the queue
            // before it runs new events and so finds this release only on its next call.
            ev->apply = [k, hold, t](ScriptPlayer& sp) {
                Input::FeedKey(k, true);
                sp.pendingUps_.push_back({t + hold, [k] { Input::FeedKey(k, false); }});
            };
        } else if (e.contains("axis")) {
            if (!e["axis"].is_string()) return fail(where + ": \"axis\" needs a name");
            std::string name = e["axis"].get<std::string>();
            std::optional<float> v;
            // "value" must be present: an explicit null passes an empty optional on, while leaving
            // the field out is an error.
            if (e.contains("value") && e["value"].is_number()) v = e["value"].get<float>();
            else if (!(e.contains("value") && e["value"].is_null())) return fail(where + ": \"value\" must be a number or null");
            ev->apply = [name, v](ScriptPlayer&) { Input::SetAxisOverride(name, v); };
        } else if (e.contains("action")) {
            if (!e["action"].is_string()) return fail(where + ": \"action\" needs a name");
            std::string name = e["action"].get<std::string>();
            std::optional<Vec2> v;
            Vec2 tmp;
            // Unlike for an axis, a missing "value" counts as null here.
            const auto& val = e.contains("value") ? e["value"] : nlohmann::json();
            // A single number becomes the x part, with y 0.
            if (val.is_number()) v = Vec2(val.get<float>(), 0.f);
            else if (ReadVec2(val, tmp)) v = tmp;
            else if (!val.is_null()) return fail(where + ": \"value\" must be [x, y], a number or null");
            ev->apply = [name, v](ScriptPlayer&) { Input::SetActionOverride(name, v); };
        } else if (e.contains("button")) {
            if (!e["button"].is_string()) return fail(where + ": \"button\" needs a name");
            std::string name = e["button"].get<std::string>();
            std::optional<bool> v;
            // Three outcomes: true, false, or an empty optional when "down" is missing or null.
            // Any other type makes Opt throw.
            if (e.contains("down") && !e["down"].is_null()) v = Opt(e, "down", false);
            ev->apply = [name, v](ScriptPlayer&) { Input::SetButtonOverride(name, v); };
        } else if (e.contains("tap")) {
            Vec2 p;
            if (!ReadVec2(e["tap"], p)) return fail(where + ": \"tap\" needs [x, y] (pixels, top-left origin)");
            int finger = Opt(e, "finger", 0);
            double t = ev->t, hold = Opt(e, "hold", 0.05);
            if (hold > kMaxScriptHold) return fail(where + ": \"hold\" is at most " + std::to_string(int(kMaxScriptHold)) + " s");
            // The mouse position follows the tap and stays there; only the touch is released. The
            // default hold of 0.05 s is three frames at 60 a second.
            ev->apply = [p, finger, t, hold](ScriptPlayer& sp) {
                Vec2 q = ToBottomLeft(p);
                Input::FeedTouchDown(finger, q);
                Input::FeedMousePosition(q);
                sp.pendingUps_.push_back({t + hold, [finger, q] { Input::FeedTouchUp(finger, q); }});
            };
        } else if (e.contains("drag")) {
            const auto& d = e["drag"];
            Vec2 from, to;
            if (!d.is_object() || !ReadVec2(d.value("from", nlohmann::json()), from) ||
                !ReadVec2(d.value("to", nlohmann::json()), to))
                return fail(where + ": \"drag\" needs {\"from\": [x, y], \"to\": [x, y]}");
            // A negative duration becomes 0, an immediate drag.
            double secs = std::max(0.0, Opt(d, "seconds", 0.5));
            if (secs > kMaxScriptHold) return fail(where + ": a drag lasts at most " + std::to_string(int(kMaxScriptHold)) + " s");
            int finger = Opt(d, "finger", 0);
            double t = ev->t;
            ev->apply = [from, to, secs, finger, t](ScriptPlayer& sp) {
                Input::FeedTouchDown(finger, ToBottomLeft(from));
                // One move for each sixtieth of a second, and at least one, so that a drag of 0 s
                // still arrives at its end point. The default 0.5 s gives 30 moves.
                int steps = std::max(1, int(secs * 60.0));
                for (int s = 1; s <= steps; ++s) {
                    float k = float(s) / float(steps);
                    Vec2 p = from + (to - from) * k;
                    // All moves are queued when the drag begins, up to 216000 for the longest one.
                    // Going from x 100 to 200 in 0.5 s, step 15 has k 0.5 and puts x 150 at t +
                    // 0.25. At lower frame rates several moves fall due in the same frame.
                    sp.pendingUps_.push_back({t + secs * k, [finger, p] { Input::FeedTouchMove(finger, ToBottomLeft(p)); }});
                }
                // A sixtieth after the last move, so at that frame rate the end point is held for
                // a frame before the finger lifts.
                sp.pendingUps_.push_back({t + secs + 1.0 / 60.0, [finger, to] { Input::FeedTouchUp(finger, ToBottomLeft(to)); }});
            };
        } else if (e.contains("touch")) {
            const auto& tj = e["touch"];
            Vec2 p;
            if (!tj.is_object() || !ReadVec2(tj.value("pos", nlohmann::json()), p))
                return fail(where + ": \"touch\" needs {\"id\", \"phase\", \"pos\"}");
            int id = Opt(tj, "id", 0);
            std::string phase = Opt(tj, "phase", std::string("began"));
            // Checked at load time, because the closure treats everything that is neither began
            // nor moved as a release.
            if (phase != "began" && phase != "moved" && phase != "ended" && phase != "canceled")
                return fail(where + ": touch phase must be began, moved, ended or canceled");
            ev->apply = [id, phase, p](ScriptPlayer&) {
                Vec2 q = ToBottomLeft(p);
                if (phase == "began") Input::FeedTouchDown(id, q);
                else if (phase == "moved") Input::FeedTouchMove(id, q);
                else Input::FeedTouchUp(id, q, phase == "canceled");
            };
        } else if (e.contains("mouse")) {
            const auto& mj = e["mouse"];
            if (!mj.is_object()) return fail(where + ": \"mouse\" needs {\"pos\", \"button\", \"down\"}");
            std::optional<Vec2> pos;
            Vec2 p;
            // "pos" is optional, and one in the wrong form is ignored rather than reported.
            if (ReadVec2(mj.value("pos", nlohmann::json()), p)) pos = p;
            // -1 marks an event without a button, which then only moves the pointer or turns the
            // wheel; "down" has no effect in that case.
            int button = mj.contains("button") ? Opt(mj, "button", 0) : -1;
            bool down = Opt(mj, "down", true);
            float wheel = Opt(mj, "wheel", 0.f);
            ev->apply = [pos, button, down, wheel](ScriptPlayer&) {
                if (pos) Input::FeedMousePosition(ToBottomLeft(*pos));
                if (button >= 0) Input::FeedMouseButton(button, down);
                if (wheel != 0.f) Input::FeedMouseWheel({0.f, wheel});
            };
        } else if (e.contains("pad")) {
            const auto& pj = e["pad"];
            if (!pj.is_object()) return fail(where + ": \"pad\" needs an object of axes and buttons");
            std::vector<std::pair<PadAxis, float>> axes;
            std::vector<std::pair<PadButton, bool>> buttons;
            for (auto it = pj.begin(); it != pj.end(); ++it) {
                bool ok = false;
                PadAxis a = PadAxisFromName(it.key(), &ok);
                // The type of the value has to match the kind of control: a number for an axis,
                // true or false for a button. A known name with the wrong type therefore ends in
                // the same error as an unknown one.
                if (ok && it->is_number()) {
                    axes.emplace_back(a, it->get<float>());
                    continue;
                }
                PadButton b = PadButtonFromName(it.key(), &ok);
                if (ok && it->is_boolean()) {
                    buttons.emplace_back(b, it->get<bool>());
                    continue;
                }
                return fail(where + ": unknown pad control \"" + it.key() + "\"");
            }
            ev->apply = [axes, buttons](ScriptPlayer&) {
                // A script need not announce the pad: the first pad event connects one unless a
                // pad is already there.
                if (!Input::gamepad().connected) Input::FeedGamepadConnected(true, "script");
                for (auto& [a, v] : axes) Input::FeedGamepadAxis(a, v);
                for (auto& [b, v] : buttons) Input::FeedGamepadButton(b, v);
            };
        } else if (e.contains("tilt")) {
            const auto& tj = e["tilt"];
            if (!tj.is_array() || tj.size() != 3 || !tj[0].is_number() || !tj[1].is_number() || !tj[2].is_number())
                return fail(where + ": \"tilt\" needs [x, y, z] in g");
            Vec3 a(tj[0].get<float>(), tj[1].get<float>(), tj[2].get<float>());
            ev->apply = [a](ScriptPlayer&) { Input::FeedAcceleration(a, true); };
        } else if (e.contains("click")) {
            if (!e["click"].is_string() || e["click"].get<std::string>().empty())
                return fail(where + ": \"click\" needs the name (or path) of a button or toggle");
            std::string name = e["click"].get<std::string>();
            ev->apply = [name](ScriptPlayer&) { PressWidget(name); };
        } else if (e.contains("quit")) {
            // Only sets a flag. RunApp reads it after Engine::Frame, so the frame in which the
            // event falls still runs in full.
            ev->apply = [](ScriptPlayer& sp) { sp.quit_ = true; };
        } else {
            return fail(where + ": unknown event kind");
        }
        events_.push_back(ev);
    }
    return true;
}

std::vector<ScriptPlayer::Pending> ScriptPlayer::PendingQueue::TakeDue(double t) {
    std::vector<Pending> due;
    // The small tolerance absorbs rounding in summed frame times, so an item due exactly now is
    // not put off by a frame.
    auto end = items_.upper_bound(t + 1e-9);
    for (auto it = items_.begin(); it != end; ++it) due.push_back({it->first, std::move(it->second)});
    // The due items leave the queue before the caller runs any of them, so a function that queues
    // more work cannot disturb this loop.
    items_.erase(items_.begin(), end);
    return due;
}

// Takes the game time at the end of the coming frame. Releases go before new events, so a key
// whose hold ends at 2.0 and which is pressed again at 2.0 ends up down.
void ScriptPlayer::Apply(double t) {
    // Follow-ups first (releases due now), then new events in time order.
    for (int guard = 0; guard < 4; ++guard) {
        // Further rounds pick up follow-ups queued by those just run and already due; the limit of
        // four keeps such a chain from going on for ever within one frame.
        std::vector<Pending> due = pendingUps_.TakeDue(t);
        for (auto& d : due) d.fn();
        if (due.empty()) break;
    }
    while (next_ < events_.size() && events_[next_]->t <= t + 1e-9) {
        events_[next_]->apply(*this);
        ++next_;
    }
}

// ------------------------------------------------------------------ main loop

int RunApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string err;
    auto opts = ParseArgs(args, &err);
    if (!opts) {
        std::fprintf(stderr, "wrenfield: %s\n%s", err.c_str(), UsageText().c_str());
        return 2;
    }
    return RunApp(*opts);
}

// Returns 0 for a normal end, 2 for a bad log level, script or trace file, 3 if no scene could be
// loaded, 4 if the screenshot failed and 5 if closing the trace failed.
int RunApp(const AppOptions& o) {
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (o.logLevel == "debug") Log::SetLevel(LogLevel::Debug);
    else if (o.logLevel == "warn") Log::SetLevel(LogLevel::Warn);
    else if (o.logLevel == "error") Log::SetLevel(LogLevel::Error);
    else if (!o.logLevel.empty() && o.logLevel != "info") {
        std::fprintf(stderr, "wrenfield: --log-level must be debug, info, warn or error\n");
        return 2;
    }
    if (o.listScenes) {
        for (auto& n : SceneManager::SceneNames()) std::printf("%s\n", n.c_str());
        return 0;
    }

    ScriptPlayer script;
    if (!o.script.empty()) {
        std::string err;
        // Read before any window or engine exists, so a faulty script ends the run with nothing to
        // undo.
        if (!script.Load(o.script, &err)) {
            std::fprintf(stderr, "wrenfield: %s\n", err.c_str());
            return 2;
        }
    }

    // A headless run with a screenshot still needs something to draw with, so it opens the back
    // end too.
    bool wantsGl = !o.headless || !o.screenshot.empty();
    std::unique_ptr<PlatformBackend> platform;
    if (wantsGl) {
        if (HasPlatformBackend()) {
            platform = Factory()();
            if (!platform->Init(o, o.headless)) {
                Log::Error("no display could be opened{}", o.headless ? " for the screenshot" : "; running headless");
                // Not fatal: without a back end the run carries on headless, and a requested
                // screenshot is reported as failed in the loop.
                platform.reset();
            }
        } else {
            Log::Error("this build has no window back end; running headless");
        }
    }
    bool headless = o.headless || !platform;
    g_platform = platform.get();
    if (platform && !o.headless) {
        // The loading colour comes from the settings, so they are read here, ahead of
        // Engine::Init, to get a picture up before the slow part of the start.
        ProjectSettings::Load();
        const Color c = ProjectSettings::LoadingColor();
        platform->PresentLoadingFrame(c.r, c.g, c.b);
        Log::Info("loading frame on screen {:.3f} s after the start ({:.3f} s of CPU)", SecondsSinceProcessStart(),
                  ProcessCpuSeconds());
    }

    EngineOptions eo;
    eo.headless = o.headless || !platform;  // headless screenshots draw offscreen but open no audio device
    eo.screenWidth = o.width;
    eo.screenHeight = o.height;
    eo.dpi = o.dpi;
    eo.seed = o.seed;
    eo.profileDir = o.profile;
    eo.lang = o.lang;
    eo.touch = o.touch;
    eo.pilot = o.pilot;
    Engine::Init(eo);
    if (platform) Screen::Set(o.width, o.height, o.dpi);  // the back end may refine on its first events
    if (!o.trace.empty() && !Trace::Open(o.trace, float(o.traceEvery))) {
        Engine::Shutdown();
        return 2;
    }

    std::string scene = o.scene;
    if (scene.empty()) {
        // Tried in this order; if neither resolves, the name stays empty and the run ends with
        // code 3 below.
        for (const char* candidate : {"Menu", "FreeFlight1"})
            if (SceneManager::ResolveSceneName(candidate)) {
                scene = candidate;
                break;
            }
    }
    if (scene.empty() || !SceneManager::LoadSceneNow(scene)) {
        std::fprintf(stderr, "wrenfield: scene \"%s\" could not be loaded (see --list-scenes)\n", scene.c_str());
        Engine::Shutdown();
        if (platform) platform->Shutdown();
        g_platform = nullptr;
        return 3;
    }

    if (platform) Log::Info("\"{}\" loaded {:.3f} s after the start", scene, SecondsSinceProcessStart());

    double dt = o.dt ? *o.dt : 1.0 / 60.0;
    // Headless runs and runs with --dt advance by the same step each frame, whatever the machine's
    // speed; only a windowed run without --dt follows the clock.
    bool fixedDt = headless || o.dt.has_value();
    bool shotDone = o.screenshot.empty();
    int exitCode = 0;
    double last = platform ? platform->Seconds() : 0.0;
    double gameTime = 0;
    for (;;) {
        if (platform && !platform->PumpEvents()) break;
        double frameDt = dt;
        if (!fixedDt) {
            double now = platform->Seconds();
            // After a stall of 2 s the game advances by 0.1 s only, instead of taking one huge
            // step. A clock that went backwards gives 0.
            frameDt = std::clamp(now - last, 0.0, 0.1);
            last = now;
        }
        // Script events due within this frame are applied before it runs.
        script.Apply(gameTime + frameDt);
        // Headless, only the frame of the screenshot is drawn.
        const bool draws = !headless || (!shotDone && gameTime + frameDt + 1e-9 >= o.screenshotAt);
        // Has to be set before the frame runs, so the test above uses the time the frame will end
        // at. With --at 1 and steps of 1/60, that is the sixtieth frame.
        Engine::SetDrawing(draws);
        // The second argument is the platform's clock only when the game follows it; with fixed
        // steps it is -1.
        Engine::Frame(float(frameDt), platform && !fixedDt ? platform->Seconds() : -1.0);
        // Read back from the engine rather than summed here, so the limits below follow the
        // engine's own clock.
        gameTime = Time::unscaledTime();
        if (platform) {
            // Uses the same tolerance as the drawing test above, so that both pick the same frame.
            // The flag is set even if saving fails: there is one attempt, and the failure shows in
            // the exit code.
            if (!shotDone && gameTime + 1e-9 >= o.screenshotAt) {
                if (!platform->SaveScreenshot(o.screenshot)) {
                    Log::Error("screenshot {} could not be written", o.screenshot);
                    exitCode = 4;
                }
                shotDone = true;
            }
            if (draws) {
                platform->Present();
                static bool first = true;
                if (first) {
                    first = false;
                    Log::Info("first frame of \"{}\" on screen {:.3f} s after the start ({:.3f} s of CPU)",
                              SceneManager::GetActiveScene()->name(), SecondsSinceProcessStart(), ProcessCpuSeconds());
                }
            }
        } else if (!shotDone) {
            // Reported on the first frame without waiting for --at, since no later frame could do
            // better.
            Log::Error("no renderer: screenshot {} not written", o.screenshot);
            shotDone = true;
            exitCode = 4;
        }
        if (Engine::QuitRequested() || script.quitRequested()) break;
        // A given duration rules: the three automatic ends below apply only without --seconds.
        if (o.seconds && gameTime + 1e-9 >= *o.seconds) break;
        // The picture was the purpose of such a run, so it ends here even if script events are
        // left.
        if (headless && !o.seconds && shotDone && !o.screenshot.empty()) break;
        if (headless && !o.seconds && o.screenshot.empty() && o.script.empty()) {
            // A headless run without a duration would never end: stop after one minute.
            if (gameTime >= 60.0) break;
        }
        if (headless && !o.seconds && !o.script.empty() && script.finished() && gameTime > 0.5) {
            // Scripted runs end a little after their last event unless --seconds says otherwise.
            static double endAt = -1;
            // The end is fixed once, one second after the script is first seen to be finished:
            // seen at 3.2 s, the run stops at 4.2 s.
            if (endAt < 0) endAt = gameTime + 1.0;
            if (gameTime >= endAt) break;
        }
    }
    // An earlier failure keeps its own code, so a lost screenshot is still reported as 4.
    if (!Trace::Close() && exitCode == 0) exitCode = 5;
    // The engine goes first, while the back end it ran on still exists.
    Engine::Shutdown();
    if (platform) platform->Shutdown();
    g_platform = nullptr;
    return exitCode;
}

}  // namespace wf
