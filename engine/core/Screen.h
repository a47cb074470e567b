#pragma once
// Screen metrics: pixels of the window (or of --screen in headless runs) and density.
namespace wf::Screen {
int width();
int height();
float dpi();
bool fullScreen();
void SetFullScreen(bool f);
// Set by the platform back end (window size changes) or by the options.
void Set(int w, int h, float dpi);
// Keep the display on (phones); recorded for the platform back end.
void SetSleepTimeoutNever(bool never);
}  // namespace wf::Screen
