/*
 * Keeps the engine's clocks in file-level variables that plain getters read. BeginFrame advances
 * the scaled and unscaled clocks by one frame, while the fixed clock moves only through StepFixed.
 * Between EnterFixed and LeaveFixed a flag makes deltaTime() and time() answer with fixed-step
 * values.
 */
#include "engine/core/Time.h"

namespace wf::Time {
namespace {
float g_dt = 0, g_udt = 0, g_fixed = 0.02f, g_scale = 1;
// Summed in double so that small frame steps are not lost after a long run; the getters narrow to
// float.
double g_time = 0, g_fixedTime = 0, g_utime = 0, g_real = 0, g_levelStart = 0;
int g_frames = 0;
bool g_inFixed = false;
}  // namespace

float deltaTime() { return g_inFixed ? g_fixed : g_dt; }
float unscaledDeltaTime() { return g_udt; }
float fixedDeltaTime() { return g_fixed; }
void SetFixedDeltaTime(float dt) { g_fixed = dt > 0.0001f ? dt : 0.0001f; }
float timeScale() { return g_scale; }
void SetTimeScale(float s) { g_scale = s < 0 ? 0 : s; }
float time() { return float(g_inFixed ? g_fixedTime : g_time); }
float fixedTime() { return float(g_fixedTime); }
float unscaledTime() { return float(g_utime); }
float realtimeSinceStartup() { return float(g_real); }
float timeSinceLevelLoad() { return float(g_time - g_levelStart); }
int frameCount() { return g_frames; }
bool inFixedTimeStep() { return g_inFixed; }
float maximumDeltaTime() { return 1.f / 3.f; }

namespace detail {
void Reset() {
    g_dt = g_udt = 0;
    g_fixed = 0.02f;
    g_scale = 1;
    g_time = g_fixedTime = g_utime = g_real = g_levelStart = 0;
    g_frames = 0;
    g_inFixed = false;
}
void BeginFrame(float unscaledDt, double realSeconds) {
    // A stall counts as at most a third of a second: a 2 s hitch at scale 0.5 adds about 0.167 s
    // to scaled time and 0.333 s to unscaled time, while g_real takes realSeconds uncapped.
    if (unscaledDt > maximumDeltaTime()) unscaledDt = maximumDeltaTime();
    g_udt = unscaledDt;
    g_dt = unscaledDt * g_scale;
    g_time += g_dt;
    g_utime += unscaledDt;
    g_real = realSeconds;
}
void EnterFixed() { g_inFixed = true; }
void StepFixed() { g_fixedTime += g_fixed; }
void LeaveFixed() { g_inFixed = false; }
void EndFrame() { ++g_frames; }
void LevelLoaded() { g_levelStart = g_time; }
}  // namespace detail
}  // namespace wf::Time
