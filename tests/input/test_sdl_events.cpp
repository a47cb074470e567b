// SDL events, synthesised as the window loop would receive them, arrive in the engine's
// input state: keys, mouse (flipped to a bottom-left origin, standing in for a finger),
// touches, a hot-plugged game controller (SDL's virtual joystick) and the accelerometer.
#include <gtest/gtest.h>
#include <map>

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/input/SdlInput.h"
#include "fixture.h"

using namespace wf;

namespace {

// Only the scancode is filled in and the layout-dependent keysym.sym stays zero, so a translation
// that went by the printed letter instead of the key's place would fail these tests.
SDL_Event Key(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// Coordinates are window pixels counted from the top left, as SDL gives them. A `which` of
// SDL_TOUCH_MOUSEID marks a click that SDL made up from a finger; the default 0 stands for a real
// mouse.
SDL_Event MouseButton(int x, int y, bool down, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}
SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// Unlike the mouse helpers, x and y here are fractions of the window from 0 to 1, still with the
// origin at the top left.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The teardown also runs for tests that did not call InitSdlInput, so ShutdownSdlInput has to cope
// with that. SDL input goes down before the engine, the reverse of the order in which they came
// up.
struct SdlEvents : InputFixture {
    void TearDown() override {
        input::ShutdownSdlInput();
        InputFixture::TearDown();
    }
};

}  // namespace

TEST_F(SdlEvents, KeysByPhysicalPositionWithRepeatsIgnored) {
    EXPECT_TRUE(input::TranslateSdlEvent(Key(SDL_SCANCODE_W, true)));
    // A frame has to pass between feeding an event and reading Input. GetKeyDown and GetKeyUp
    // describe the change seen by that frame, while GetKey holds for as long as the key is down.
    Frames();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    input::HandleSdlEvent(Key(SDL_SCANCODE_W, true, true));
    Frames();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W)) << "auto-repeat is not a new press";
    input::HandleSdlEvent(Key(SDL_SCANCODE_W, false));
    Frames();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));

    // The digit row and the keypad keep separate codes, the system back key arrives as Escape, and
    // a key without a counterpart, such as Caps Lock, gives KeyCode::None.
    struct Case {
        SDL_Scancode sc;
        KeyCode key;
    } cases[] = {{SDL_SCANCODE_A, KeyCode::A},         {SDL_SCANCODE_0, KeyCode::Alpha0},
                 {SDL_SCANCODE_1, KeyCode::Alpha1},    {SDL_SCANCODE_SPACE, KeyCode::Space},
                 {SDL_SCANCODE_UP, KeyCode::UpArrow},  {SDL_SCANCODE_F11, KeyCode::F11},
                 {SDL_SCANCODE_KP_0, KeyCode::Keypad0}, {SDL_SCANCODE_AC_BACK, KeyCode::Escape},
                 {SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, {SDL_SCANCODE_CAPSLOCK, KeyCode::None}};
    for (const Case& c : cases) EXPECT_EQ(input::KeyFromScancode(c.sc), c.key) << SDL_GetScancodeName(c.sc);
}

TEST_F(SdlEvents, MouseIsFlippedToBottomLeftAndStandsInForAFinger) {
    input::InitSdlInput();  // no touch screen here: the mouse emulates one finger
    // The flip is h - y without a further -1: 50 pixels from the top becomes h - 50 from the
    // bottom, and moving up to 40 raises it to h - 40.
    const float h = float(Screen::height());
    input::HandleSdlEvent(MouseMove(100, 50));
    Frames();
    EXPECT_EQ(Input::mousePosition(), Vec2(100, h - 50));
    input::HandleSdlEvent(MouseButton(100, 50, true));
    Frames();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(100, h - 50));
    // The button is still held from the press above, so this motion counts as a drag and the
    // emulated touch goes from Began to Moved.
    input::HandleSdlEvent(MouseMove(120, 40));
    Frames();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(120, h - 40));
    input::HandleSdlEvent(MouseButton(120, 40, false));
    Frames();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // With the direction marked as flipped, SDL reports the wheel with its sign reversed, so the
    // translation has to negate it: 2 becomes -2.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    input::HandleSdlEvent(wheel);
    Frames();
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, -2));
}

TEST_F(SdlEvents, FingersGetSmallIdsAndPhasesAndSdlMouseCopiesAreIgnored) {
    const float w = float(Screen::width()), h = float(Screen::height());
    // SDL's finger ids are arbitrary numbers. The engine hands out its own from 0 in the order of
    // landing, so 9001 becomes 0 and 7777 becomes 1.
    input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
    input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 7777, 0.75f, 0.5f));
    // SDL also reports the first finger as a mouse click: not a second input.
    EXPECT_FALSE(input::TranslateSdlEvent(MouseButton(200, 120, true, SDL_TOUCH_MOUSEID)));
    Frames();
    ASSERT_EQ(Input::touchCount(), 2);
    Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    // The order of the touch list is not part of what is tested, so the two are sorted by id
    // before they are compared.
    if (a.fingerId > b.fingerId) std::swap(a, b);
    EXPECT_EQ(a.fingerId, 0);
    EXPECT_EQ(b.fingerId, 1);
    EXPECT_EQ(a.phase, TouchPhase::Began);
    // Fractions are scaled to pixels and y is flipped: 0.25 from the top gives (1 - 0.25) * h =
    // 0.75 * h.
    EXPECT_NEAR(a.position.x, 0.25f * w, 1e-3f);
    EXPECT_NEAR(a.position.y, 0.75f * h, 1e-3f) << "origin at the bottom";
    EXPECT_FALSE(Input::GetMouseButton(0));

    input::HandleSdlEvent(Finger(SDL_FINGERMOTION, 9001, 0.3f, 0.25f));
    input::HandleSdlEvent(Finger(SDL_FINGERUP, 7777, 0.75f, 0.5f));
    Frames();
    // Both fingers are still reported this frame: the moved one and the one that lifted.
    std::map<int, TouchPhase> phases;
    for (int i = 0; i < Input::touchCount(); ++i) phases[Input::GetTouch(i).fingerId] = Input::GetTouch(i).phase;
    // Two entries in the map also prove that the two touches carry different ids, since a shared
    // id would have collapsed them into one.
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[0], TouchPhase::Moved);
    EXPECT_EQ(phases[1], TouchPhase::Ended);
    // This frame lets the Ended touch leave the list, so that its id is free before the next
    // finger lands.
    Frames();
    // A new finger takes the freed id 1; motion of an unknown finger is ignored.
    input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 4242, 0.5f, 0.5f));
    EXPECT_FALSE(input::TranslateSdlEvent(Finger(SDL_FINGERMOTION, 5555, 0.1f, 0.1f)));
    Frames();
    // Finger 9001 is still down as id 0, so the new one is searched for by id and not expected at
    // a fixed place.
    bool sawNew = false;
    for (int i = 0; i < Input::touchCount(); ++i) sawNew = sawNew || Input::GetTouch(i).fingerId == 1;
    EXPECT_TRUE(sawNew);
}

// A virtual game controller plugged in and out through SDL: sticks, triggers and buttons
// in our conventions (stick up is +1), and the state released when it goes away.
TEST_F(SdlEvents, HotPluggedControllerFeedsTheGamepad) {
    input::InitSdlInput();
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
    // The device has the full set of controller axes and buttons and no hats, so the
    // SDL_CONTROLLER_ constants can serve as its raw axis and button numbers below.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Values set on the virtual device become events only when SDL updates its controllers. The
    // update therefore comes first, and then the queue is drained into the engine.
    auto pump = [] {
        SDL_Event e;
        SDL_GameControllerUpdate();
        while (SDL_PollEvent(&e)) input::TranslateSdlEvent(e);
    };
    pump();
    Frames();
    ASSERT_TRUE(Input::gamepad().connected);

    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    // SDL finds a joystick by instance id only once it has been opened, so a non-null result shows
    // that handling the plug-in event opened the device.
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_Y, 1);
    pump();
    Frames();
    const GamepadState& g = Input::gamepad();
    // SDL counts a stick pushed up as negative, so -32768 has to come out as +1. Half way right is
    // 16384 / 32767, about 0.50002, which is why a tolerance is used.
    EXPECT_NEAR(g.axes[int(PadAxis::LeftY)], 1.f, 1e-3f);
    EXPECT_NEAR(g.axes[int(PadAxis::RightX)], 0.5f, 1e-3f);
    EXPECT_NEAR(g.axes[int(PadAxis::RightTrigger)], 1.f, 1e-3f);
    EXPECT_TRUE(g.buttons[int(PadButton::North)]);

    // The stick is still pushed and the button still held at this point. No release events were
    // sent for them, so clearing the state is up to the unplug handling.
    SDL_JoystickDetachVirtual(index);
    pump();
    Frames();
    EXPECT_FALSE(Input::gamepad().connected);
    EXPECT_FALSE(Input::gamepad().buttons[int(PadButton::North)]) << "released on unplug";
    EXPECT_EQ(Input::gamepad().axes[int(PadAxis::LeftY)], 0.f);
}

// No fixture is needed, as the conversion works on its arguments alone. A resting sensor reads +g
// away from the ground, so the result is divided by g and negated. In portrait, screen y is
// -data[1] / g; in landscape the device is turned, so screen y is -data[0] / g and screen x is
// data[1] / g.
TEST(SdlAccelerometer, ReadingsBecomeGravityInScreenAxes) {
    const float g = SDL_STANDARD_GRAVITY;
    struct Case {
        float data[3];
        SDL_DisplayOrientation o;
        Vec3 want;
    } cases[] = {
        {{0, 0, g}, SDL_ORIENTATION_PORTRAIT, {0, 0, -1}},            // flat, face up
        {{0, 0, -g}, SDL_ORIENTATION_LANDSCAPE, {0, 0, 1}},           // face down
        {{0, g, 0}, SDL_ORIENTATION_PORTRAIT, {0, -1, 0}},            // held upright
        {{g, 0, 0}, SDL_ORIENTATION_LANDSCAPE, {0, -1, 0}},           // upright in landscape
        {{-g, 0, 0}, SDL_ORIENTATION_LANDSCAPE_FLIPPED, {0, -1, 0}},  // the other landscape
        {{0, g, 0}, SDL_ORIENTATION_LANDSCAPE, {1, 0, 0}},            // tilted onto the right edge
    };
    for (const Case& c : cases) {
        Vec3 a = input::AccelerationFromSensor(c.data, c.o);
        EXPECT_NEAR(a.x, c.want.x, 1e-5f);
        EXPECT_NEAR(a.y, c.want.y, 1e-5f);
        EXPECT_NEAR(a.z, c.want.z, 1e-5f);
    }
}
