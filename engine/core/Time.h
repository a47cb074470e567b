#pragma once
// Game time. Scaled time stops when the time scale is 0 (pause); unscaled time does not.

namespace wf::Time {
float deltaTime();          // fixedDeltaTime() while inside FixedUpdate / a physics step
float unscaledDeltaTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float dt);
float timeScale();
void SetTimeScale(float s);
float time();               // scaled seconds since start (fixedTime() inside FixedUpdate)
float fixedTime();
float unscaledTime();
float realtimeSinceStartup();  // wall clock in windowed runs, unscaled game time headless
float timeSinceLevelLoad();
int frameCount();
bool inFixedTimeStep();
float maximumDeltaTime();

// Driven by the engine loop.
namespace detail {
void Reset();
void BeginFrame(float unscaledDt, double realSeconds);
void EnterFixed();
void StepFixed();   // advances fixedTime by one step
void LeaveFixed();
void EndFrame();
void LevelLoaded();
}  // namespace detail
}  // namespace wf::Time
