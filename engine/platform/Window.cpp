#include "engine/platform/Window.h"

#include <SDL.h>
#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif
#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace wf::platform {

namespace {
// The GL driver is loaded behind SDL's back and unloaded again when the last context goes. A
// driver that keeps a few bytes for the life of the process then leaves them in a module that
// no longer has a name, and leak reports cannot tell its memory from ours. Every library mapped
// once the context exists stays mapped until exit (what a process that keeps its window does
// anyway): a second reference with "never unload" on each.
void KeepGraphicsDriverLoaded() {
#if defined(__linux__)
    static bool done = false;
    if (done) return;
    done = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}
}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const WindowOptions& opts) {
    if (window_) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("Window: SDL video does not start: {}", SDL_GetError());
        return false;
    }
    // Phones and tablets: OpenGL ES 3.0 (the renderer's shaders adapt to it).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, opts.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, opts.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opts.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (opts.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.width,
                               opts.height, flags);
    if (!window_) {
        Log::Error("Window: cannot open a {}x{} OpenGL window: {}", opts.width, opts.height, SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Error("Window: cannot create an {} context: {}", opts.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    KeepGraphicsDriverLoaded();
    gl::ContextAliveFlag() = true;
    // Adaptive vsync when the driver has it, plain vsync otherwise.
    if (opts.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    fullscreen_ = opts.fullscreen;
    RefreshSize();
    return true;
}

// The context goes before the window it was made for. Nulling both pointers makes a second call,
// such as the destructor's after an explicit Close, do nothing.
void Window::Close() {
    if (context_) {
        gl::ContextAliveFlag() = false;
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

// If the drawable size comes back empty, the window size stands in. dpi_ keeps its previous value
// when SDL cannot report one.
void Window::RefreshSize() {
    if (!window_) return;
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (width_ <= 0 || height_ <= 0) SDL_GetWindowSize(window_, &width_, &height_);
    float ddpi = 0, hdpi = 0, vdpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0 && ddpi > 0) dpi_ = ddpi;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // On a scaled display the pixel ratio sets a lower bound: 1600 pixels across an 800-unit
    // window gives at least 192 dpi.
    if (ww > 0 && width_ > ww) dpi_ = std::max(dpi_, 96.f * float(width_) / float(ww));
}

void Window::SwapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// fullscreen_ changes only after SDL accepts the switch, so a failed one leaves the flag matching
// the window and can be retried.
void Window::SetFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warn("Window: fullscreen switch failed: {}", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    RefreshSize();
}

// Runs until the queue is empty. Each handler is optional, and an event whose handler is unset is
// dropped.
void Window::PumpEvents(const Handlers& h) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (h.quit) h.quit();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (h.focus) h.focus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (h.focus) h.focus(true);
                        break;
                    // One resize can raise both events, so h.resized may run twice with the same
                    // size.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        RefreshSize();
                        if (h.resized) h.resized(width_, height_);
                        break;
                    // Other window events end here and are not passed to h.input.
                    default:
                        break;
                }
                break;
            // Mobile systems report backgrounding as app events, which are treated like losing and
            // regaining focus.
            case SDL_APP_WILLENTERBACKGROUND:
                if (h.focus) h.focus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (h.focus) h.focus(true);
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode k = e.key.keysym.sym;
                bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                // Repeats are excluded, or holding the key would flip the mode over and over; they
                // go on to h.input instead.
                if (!e.key.repeat && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)))) {
                    ToggleFullscreen();
                    // Reports the size at once instead of waiting for a size event in the queue.
                    if (h.resized) h.resized(width_, height_);
                    break;  // the toggle is the window's; the game does not see it
                }
                if (h.input) h.input(e);
                break;
            }
            default:
                if (h.input) h.input(e);
                break;
        }
    }
}

}  // namespace wf::platform
