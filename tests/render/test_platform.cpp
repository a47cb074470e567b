// The window's event pump: focus changes, quitting, the full-screen keys kept from the game,
// everything else handed on to the input devices.
#include <gtest/gtest.h>
#include "gl_fixture.h"

TEST_F(GlFixture, WindowEventsReachTheirHandlers) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<std::string> seen;
    wf::platform::Window::Handlers h;
    h.quit = [&] { seen.push_back("quit"); };
    h.focus = [&](bool f) { seen.push_back(f ? "focus" : "blur"); };
    h.input = [&](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN) seen.push_back(std::string("key ") + SDL_GetKeyName(e.key.keysym.sym));
        if (e.type == SDL_FINGERDOWN) seen.push_back("finger");
    };
    // A refused push is a failure of the test itself, not only of the helper.
    auto push = [](SDL_Event e) { return SDL_PushEvent(&e) == 1; };
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_TRUE(push(e)) << SDL_GetError();
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    ASSERT_TRUE(push(e)) << SDL_GetError();
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_a;
    ASSERT_TRUE(push(k)) << SDL_GetError();
    k.key.keysym.sym = SDLK_F11;  // toggles full screen, not a game key
    ASSERT_TRUE(push(k)) << SDL_GetError();
    k.key.keysym.sym = SDLK_RETURN;
    k.key.keysym.mod = KMOD_LALT;  // Alt+Enter too
    ASSERT_TRUE(push(k)) << SDL_GetError();
    k.key.keysym.mod = KMOD_NONE;  // plain Enter is the game's
    ASSERT_TRUE(push(k)) << SDL_GetError();
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    ASSERT_TRUE(push(f)) << SDL_GetError();
    SDL_Event q{};
    q.type = SDL_QUIT;
    ASSERT_TRUE(push(q)) << SDL_GetError();
    window->PumpEvents(h);
    std::vector<std::string> expect = {"blur", "focus", "key A", "key Return", "finger", "quit"};
    EXPECT_EQ(seen, expect);
    // The toggles left a usable window behind (full screen may be refused offscreen).
    EXPECT_GT(window->width(), 0);
    if (window->fullscreen()) window->SetFullscreen(false);
}

// Phones and tablets get OpenGL ES 3.0: the same scene must draw the same there.
TEST_F(GlFixture, TheSameSceneDrawsOnOpenGlEs) {
    auto draw = [&](bool gles) -> Px {
        wf::RenderDevice::Destroy();
        window->Close();
        wf::platform::WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = false;
        o.gles = gles;
        if (!window->Open(o) || !wf::RenderDevice::Create()) return {-1, -1, -1};
        nlohmann::json lit = Box("Lit", {0, 0, 6}, {{"color", {1, 0.5, 0.2, 1}}, {"unlit", false}});
        nlohmann::json scene = {{"settings", {{"render", {{"fog", {{"mode", "exp"}, {"density", 0.01}, {"color", {0, 0, 1}}}}}}}},
                                {"objects", {CameraObject(), lit}}};
        EXPECT_TRUE(Load(scene));
        Snap();
        return At(kW / 2, kH / 2);
    };
    Px es = draw(true);
    Px desktop = draw(false);  // also leaves the usual context for the tests after this one
    ASSERT_GE(es.r, 0) << "no OpenGL ES context on this machine";
    EXPECT_NEAR(es.r, desktop.r, 3);
    EXPECT_NEAR(es.g, desktop.g, 3);
    EXPECT_NEAR(es.b, desktop.b, 3);
    EXPECT_GT(desktop.r, 20);  // something lit was drawn
}
