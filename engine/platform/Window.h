#pragma once
// The SDL window and its OpenGL 3.3 core context. With SDL_VIDEODRIVER=offscreen (headless
// runs that take screenshots) the same code gets an offscreen EGL context and no window.
#include <functional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace wf::platform {

struct WindowOptions {
    std::string title = "Wrenfield";
    int width = 800, height = 480;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    bool hidden = false;  // no visible window (offscreen rendering)
    // OpenGL ES 3.0 instead of desktop GL 3.3 core (the default on phones and tablets).
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    bool gles = true;
#else
    bool gles = false;
#endif
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and its context and makes the context current; false (logged) on failure.
    bool Open(const WindowOptions& opts);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    void SwapBuffers();
    // Size of the drawable area in pixels (may differ from the window size on high-DPI screens).
    int width() const { return width_; }
    int height() const { return height_; }
    float dpi() const { return dpi_; }
    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }

    struct Handlers {
        std::function<void()> quit;
        std::function<void(bool focused)> focus;
        std::function<void(int w, int h)> resized;
        std::function<void(const SDL_Event&)> input;  // everything else, for the input devices
    };
    // Drains the SDL queue. F11 and Alt+Enter toggle fullscreen here.
    void PumpEvents(const Handlers& h);

    SDL_Window* sdl() const { return window_; }

private:
    void RefreshSize();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    float dpi_ = 160.f;
    bool fullscreen_ = false;
};

}  // namespace wf::platform
