// The windowed back end of the app: an SDL window with a GL 3.3 core context (or an
// offscreen one for headless screenshots), the event pump, presenting and screenshots.
#include <cstdio>
#include <SDL.h>
#include <stb/stb_image_write.h>
#include <cstdlib>
#include "engine/app/App.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/FrameTimes.h"
#include "engine/platform/Window.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderDevice.h"

namespace wf::platform {

namespace {

// "--frame-times FILE" (see FrameTimes.h); empty: not recorded.
std::string& FrameTimesPath() {
    static std::string path;
    return path;
}
const bool kFrameTimesOption = RegisterGameOption(
    {"--frame-times", "FILE", "write the time of every presented frame (ms) and the peak memory",
     [](const std::string& value, AppOptions&, std::string* error) {
         if (value.empty()) {
             if (error) *error = "--frame-times needs a file";
             return false;
         }
         FrameTimesPath() = value;
         return true;
     }});

class SdlPlatform : public PlatformBackend {
public:
    bool Init(const AppOptions& opts, bool offscreen) override {
        offscreen_ = offscreen;
        if (offscreen) {
            // No display needed: Mesa gives an EGL context without a window system.
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        }
        WindowOptions wo;
        wo.width = opts.width;
        wo.height = opts.height;
        wo.fullscreen = opts.fullscreen && !offscreen;
        wo.vsync = !offscreen;
        wo.hidden = offscreen;
        if (!window_.Open(wo)) return false;
        if (!RenderDevice::Create()) {
            window_.Close();
            return false;
        }
        fullscreen_ = window_.fullscreen();
        Screen::SetFullScreen(fullscreen_);
        if (!offscreen)
            Application::SetUrlOpener([](const std::string& url) {
                if (SDL_OpenURL(url.c_str()) == 0) return true;
                Log::Warn("OpenURL: {}", SDL_GetError());
                return false;
            });
        if (offscreen && (window_.width() != opts.width || window_.height() != opts.height))
            Log::Warn("Window: asked for {}x{}, got {}x{}", opts.width, opts.height, window_.width(), window_.height());
        return true;
    }

    bool PumpEvents() override {
        // The window (not the options) knows the real drawable size; tell the engine.
        if (!sized_ || Screen::width() != window_.width() || Screen::height() != window_.height()) {
            Screen::Set(window_.width(), window_.height(), window_.dpi());
            sized_ = true;
        }
        bool keepGoing = true;
        Window::Handlers h;
        h.quit = [&] { keepGoing = false; };
        h.focus = [&](bool focused) {
            if (!offscreen_) Engine::SetApplicationPaused(!focused);
        };
        h.resized = [&](int w, int hgt) { Screen::Set(w, hgt, window_.dpi()); };
        h.input = [](const SDL_Event& e) { input::HandleSdlEvent(e); };
        window_.PumpEvents(h);
        if (window_.fullscreen() != fullscreen_) {
            // F11 / Alt+Enter switched the window: tell the game.
            fullscreen_ = window_.fullscreen();
            Screen::SetFullScreen(fullscreen_);
        } else if (Screen::fullScreen() != fullscreen_ && !offscreen_) {
            // Game code asked for a change through Screen::SetFullScreen.
            window_.SetFullscreen(Screen::fullScreen());
            fullscreen_ = window_.fullscreen();
            Screen::SetFullScreen(fullscreen_);
            Screen::Set(window_.width(), window_.height(), window_.dpi());
        }
        return keepGoing;
    }

    void Present() override {
        const bool log = !FrameTimesPath().empty();
        double start = log ? Seconds() : 0.0;
        window_.SwapBuffers();
        if (log) {
            double now = Seconds();
            const gl::WorkCounters& w = gl::Work();
            frameTimes_.Presented(now, Time::unscaledTime(), now - start, {w.programs, w.textureUploads, w.meshUploads},
                                  ProcessCpuSeconds());
        }
    }
    void PresentLoadingFrame(float r, float g, float b) override {
        // A clear needs no shader: on a software rasteriser it is on screen long before the
        // first real frame, whose shaders are still being compiled.
        glViewport(0, 0, window_.width(), window_.height());
        glClearColor(r, g, b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        window_.SwapBuffers();
    }

    bool SaveScreenshot(const std::string& pngPath) override {
        RenderDevice* dev = RenderDevice::Get();
        if (!dev) return false;
        int w = window_.width(), h = window_.height();
        std::vector<uint8_t> px;
        if (!dev->ReadPixels(w, h, px)) {
            Log::Error("Screenshot: the frame could not be read back");
            return false;
        }
        // Encoded in memory, then written and closed with every error checked: stb's own file
        // writer reports success on a full disk.
        std::vector<unsigned char> png;
        auto append = [](void* ctx, void* data, int size) {
            auto* out = static_cast<std::vector<unsigned char>*>(ctx);
            out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        };
        if (!stbi_write_png_to_func(append, &png, w, h, 4, px.data(), w * 4) || png.empty()) {
            Log::Error("Screenshot: the frame could not be encoded");
            return false;
        }
        std::FILE* f = std::fopen(pngPath.c_str(), "wb");
        bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
        written = f && std::fflush(f) == 0 && written;
        if (f && std::fclose(f) != 0) written = false;
        if (!written) {
            Log::Error("Screenshot: cannot write {}", pngPath);
            return false;
        }
        Log::Info("Screenshot: {} ({}x{})", pngPath, w, h);
        return true;
    }

    double Seconds() override {
        static const double freq = double(SDL_GetPerformanceFrequency());
        return double(SDL_GetPerformanceCounter()) / freq;
    }

    void Shutdown() override {
        if (!FrameTimesPath().empty()) frameTimes_.Write(FrameTimesPath(), PeakResidentKib());
        Application::SetUrlOpener(nullptr);
        RenderDevice::Destroy();
        window_.Close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

private:
    Window window_;
    bool offscreen_ = false;
    bool sized_ = false;
    bool fullscreen_ = false;  // the state the window and Screen last agreed on
    FrameTimes frameTimes_;
};

const bool kRegistered = RegisterPlatformBackend([] { return std::unique_ptr<PlatformBackend>(new SdlPlatform()); });

}  // namespace
}  // namespace wf::platform
