/*
 * Turns SDL events into Input::Feed calls, keeping one shared State that maps SDL's ids to open
 * pads, sensors and small finger numbers. HandleSdlEvent first runs InitSdlInput, which opens the
 * devices already present and decides whether the mouse stands in for a finger, then passes the
 * event to TranslateSdlEvent. Several pads can be open, but one is active at a time and the others
 * are ignored until it is unplugged. ShutdownSdlInput closes the devices and resets the State, so
 * a later InitSdlInput starts afresh.
 */
#include "engine/input/SdlInput.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace wf::input {

namespace {

struct State {
    std::map<SDL_JoystickID, SDL_GameController*> pads;  // by joystick instance id
    // -1 means no active pad; SDL's instance ids are never negative.
    SDL_JoystickID activePad = -1;
    std::map<SDL_SensorID, SDL_Sensor*> sensors;
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> our small finger id
    // Set by the first finger event or by a touch device found at start-up, and not cleared before
    // shutdown.
    bool realTouchSeen = false;
    bool emulationDecided = false;
    // True only where our own SDL_InitSubSystem call succeeded, so that shutdown leaves alone a
    // subsystem somebody else started.
    bool ownsControllerSystem = false, ownsSensorSystem = false;
    bool initialised = false;
};
// A function-local static is built on first use, so the order in which globals are initialised
// does not matter.
State& S() {
    static State s;
    return s;
}

// Window points -> drawable pixels (HiDPI), and the height used to flip y.
void WindowScale(Uint32 windowId, float& sx, float& sy, float& heightPixels) {
    // These defaults stand when the window id is 0, the window no longer exists or it reports an
    // empty size.
    sx = sy = 1.f;
    heightPixels = float(Screen::height());
    if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
            // A window of 800 x 600 points with a drawable of 1600 x 1200 pixels gives sx = sy =
            // 2.
            sx = float(dw) / float(ww);
            sy = float(dh) / float(wh);
            heightPixels = float(dh);
        }
    }
}

// y is scaled before the flip, because the height is already in pixels: with 600 points over 1200
// pixels, y = 100 becomes 1200 - 200 = 1000.
Vec2 MousePixels(Uint32 windowId, int x, int y) {
    float sx, sy, h;
    WindowScale(windowId, sx, sy, h);
    return Vec2(float(x) * sx, h - float(y) * sy);
}

// SDL normalises finger positions to 0..1 with y downwards, so no window scale is needed: ny =
// 0.25 on a screen 1000 pixels high gives 750.
Vec2 FingerPixels(float nx, float ny) {
    return Vec2(nx * float(Screen::width()), (1.f - ny) * float(Screen::height()));
}

// Without create, an unknown finger gives -1 and the map stays unchanged; moves and lifts use that
// to drop fingers whose press was not recorded.
int FingerIdFor(SDL_FingerID f, bool create) {
    auto& m = S().fingers;
    if (auto it = m.find(f); it != m.end()) return it->second;
    if (!create) return -1;
    // The smallest id not in use, the way phones number their fingers.
    for (int id = 0;; ++id) {
        // With ids 0 and 2 in use this settles on 1. The outer loop ends because the map holds
        // finitely many ids.
        bool used = false;
        for (auto& kv : m) used = used || kv.second == id;
        if (!used) {
            m[f] = id;
            return id;
        }
    }
}

// Covers mouse events that reach TranslateSdlEvent before InitSdlInput has run. The choice is made
// once; a later finger event can still turn the emulation off.
void DecideEmulation() {
    if (S().emulationDecided) return;
    S().emulationDecided = true;
    Input::SetMouseEmulatesTouch(!S().realTouchSeen);
}

// Leaves out untouched when it returns false, so callers must test the result before using the
// axis.
bool PadAxisFromSdl(Uint8 a, PadAxis& out) {
    switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = PadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: out = PadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX: out = PadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY: out = PadAxis::RightY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = PadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = PadAxis::RightTrigger; return true;
    default: return false;
    }
}

// Follows the same contract as PadAxisFromSdl. Buttons outside the table, such as paddles, return
// false.
bool PadButtonFromSdl(Uint8 b, PadButton& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = PadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = PadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = PadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
    default: return false;
    }
}

// A closed pad sends no more events, so a button held while it is unplugged would stay down for
// good. CloseController therefore feeds zero and "up" for every axis and button.
void ReleasePadState() {
    for (int a = 0; a < int(PadAxis::Count); ++a) Input::FeedGamepadAxis(PadAxis(a), 0.f);
    for (int b = 0; b < int(PadButton::Count); ++b) Input::FeedGamepadButton(PadButton(b), false);
}

void OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // The device index is only a place in SDL's current list and shifts as devices come and go;
    // the instance id is stable, so it is the key.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also announces pads that were present at start-up, which InitSdlInput may have opened
    // already. A second open would need a second close.
    if (S().pads.count(id)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Warn("Input: cannot open game controller {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    S().pads[id] = c;
    const char* name = SDL_GameControllerName(c);
    Log::Info("Input: game controller connected: {}", name ? name : "?");
    // The first pad becomes the active one. Later ones are opened and kept, but their input is
    // ignored while this one remains.
    if (S().activePad < 0) {
        S().activePad = id;
        Input::FeedGamepadConnected(true, name ? name : "");
    }
}

void CloseController(SDL_JoystickID id) {
    auto it = S().pads.find(id);
    if (it == S().pads.end()) return;
    SDL_GameControllerClose(it->second);
    S().pads.erase(it);
    Log::Info("Input: game controller disconnected");
    // Losing an inactive pad changes nothing for the game. When the active one goes, its state is
    // released before the next takes over, so no held button carries across. The map is ordered,
    // so the lowest id follows: of pads 0, 2 and 5, removing 0 makes 2 active.
    if (S().activePad == id) {
        ReleasePadState();
        if (S().pads.empty()) {
            S().activePad = -1;
            Input::FeedGamepadConnected(false);
        } else {
            S().activePad = S().pads.begin()->first;
            const char* name = SDL_GameControllerName(S().pads.begin()->second);
            Input::FeedGamepadConnected(true, name ? name : "");
        }
    }
}

void OpenAccelerometers() {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        // Only accelerometers enter the map, so a sensor event whose id is found there must carry
        // acceleration.
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        SDL_SensorID id = SDL_SensorGetDeviceInstanceID(i);
        if (S().sensors.count(id)) continue;
        if (SDL_Sensor* s = SDL_SensorOpen(i)) {
            S().sensors[id] = s;
            Log::Info("Input: accelerometer {}", SDL_SensorGetName(s) ? SDL_SensorGetName(s) : "");
        }
    }
}

}  // namespace

// The range tests need the keys to be consecutive in KeyCode as well as in SDL: scancode C lies 2
// after A and so becomes KeyCode::A + 2. Reordering KeyCode inside one of these runs would break
// the mapping.
KeyCode KeyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return KeyCode(int(KeyCode::A) + (sc - SDL_SCANCODE_A));
    // SDL puts 0 after 9, on the main row and on the keypad alike, so both zeros are left to the
    // switch.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return KeyCode(int(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return KeyCode(int(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return KeyCode(int(KeyCode::Keypad1) + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // the phone's back button
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
    case SDL_SCANCODE_HOME: return KeyCode::Home;
    case SDL_SCANCODE_END: return KeyCode::End;
    case SDL_SCANCODE_INSERT: return KeyCode::Insert;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
    case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
    case SDL_SCANCODE_MINUS: return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
    case SDL_SCANCODE_COMMA: return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD: return KeyCode::Period;
    case SDL_SCANCODE_SLASH: return KeyCode::Slash;
    default: return KeyCode::None;
    }
}

// Turns the device's x and y into screen axes, then negates and divides by standard gravity. z
// needs no turning, as the screen rotates about it. A phone upright in portrait reads (0, 9.80665,
// 0) and gives (0, -1, 0).
Vec3 AccelerationFromSensor(const float d[3], SDL_DisplayOrientation o) {
    float x = d[0], y = d[1], z = d[2];
    float sx = x, sy = y;  // screen axes: x to the right of the screen, y to its top
    switch (o) {
    case SDL_ORIENTATION_LANDSCAPE:  // the device's right side is up
        // With the right side up the sensor reads x = +g, so sy = g and the result is again (0,
        // -1, 0).
        sx = -y;
        sy = x;
        break;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        sx = y;
        sy = -x;
        break;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        sx = -x;
        sy = -y;
        break;
    // Portrait and an unknown orientation keep the device axes.
    default:
        break;
    }
    // SDL reports the reaction to gravity (+g up); we report gravity itself, in g.
    return Vec3(-sx, -sy, -z) / SDL_STANDARD_GRAVITY;
}

// Initialising first means the devices are open and the touch decision is made before the event is
// looked at.
void HandleSdlEvent(const SDL_Event& e) {
    InitSdlInput();
    TranslateSdlEvent(e);
}

// Does not initialise anything itself. True also covers events that were recognised but
// deliberately dropped, such as key repeats and input from an inactive pad.
bool TranslateSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Tested before the key lookup, so a held key feeds one press and repeats of unmapped keys
        // count as handled too.
        if (e.key.repeat) return true;
        KeyCode k = KeyFromScancode(e.key.keysym.scancode);
        if (k == KeyCode::None) return false;
        Input::FeedKey(k, e.type == SDL_KEYDOWN);
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // SDL's copy of a finger
        DecideEmulation();
        Input::SetMousePresent(true);
        Input::FeedMousePosition(MousePixels(e.motion.windowID, e.motion.x, e.motion.y));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return false;
        DecideEmulation();
        // SDL numbers the buttons left, middle, right, whereas Input takes 0 for left, 1 for right
        // and 2 for middle. Side buttons are not used.
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b < 0) return false;
        Input::SetMousePresent(true);
        // The position goes first so that the click lands where it happened, not at the last
        // reported motion.
        Input::FeedMousePosition(MousePixels(e.button.windowID, e.button.x, e.button.y));
        Input::FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        // SDL negates the values of a flipped wheel; multiplying by -1 brings them back to the
        // usual direction.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        // Track pads report fractions of a notch.
        float x = e.wheel.preciseX != 0 ? e.wheel.preciseX : float(e.wheel.x);
        // A zero precise value falls back on the whole-notch count, which is also zero when that
        // axis did not move.
        float y = e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y);
        Input::FeedMouseWheel(Vec2(x, y) * flip);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (!S().realTouchSeen) {
            // A real touch screen: fingers arrive as themselves, the mouse stops standing in.
            S().realTouchSeen = true;
            S().emulationDecided = true;
            Input::SetMouseEmulatesTouch(false);
        }
        Vec2 p = FingerPixels(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) {
            Input::FeedTouchDown(FingerIdFor(e.tfinger.fingerId, true), p);
        } else if (e.type == SDL_FINGERMOTION) {
            int id = FingerIdFor(e.tfinger.fingerId, false);
            if (id < 0) return false;
            Input::FeedTouchMove(id, p);
        } else {
            int id = FingerIdFor(e.tfinger.fingerId, false);
            if (id < 0) return false;
            Input::FeedTouchUp(id, p);
            // Erased only after the lift has been fed, which frees the number for reuse: with
            // fingers 0 and 1 down, lifting 0 lets the next press become 0.
            S().fingers.erase(e.tfinger.fingerId);
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device, which is a device index; for a removed one it is the instance id.
        // The two functions expect exactly that.
        OpenController(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(e.cdevice.which);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.which != S().activePad) return true;
        PadAxis a;
        if (!PadAxisFromSdl(e.caxis.axis, a)) return false;
        // SDL's range is -32768..32767. Dividing each side by its own limit gives exactly -1 and 1
        // at the ends; a single divisor of 32767 would overshoot to about -1.00003.
        float v = e.caxis.value >= 0 ? float(e.caxis.value) / 32767.f : float(e.caxis.value) / 32768.f;
        // SDL's stick Y grows downwards; ours grows upwards.
        if (a == PadAxis::LeftY || a == PadAxis::RightY) v = -v;
        Input::FeedGamepadAxis(a, v);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        if (e.cbutton.which != S().activePad) return true;
        PadButton b;
        if (!PadButtonFromSdl(e.cbutton.button, b)) return false;
        Input::FeedGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    }
    case SDL_SENSORUPDATE: {
        auto it = S().sensors.find(e.sensor.which);
        if (it == S().sensors.end()) return false;
        // Read for each event, so a turned screen takes effect with the next reading.
        SDL_DisplayOrientation o = SDL_GetDisplayOrientation(0);
        Input::FeedAcceleration(AccelerationFromSensor(e.sensor.data, o), true);
        return true;
    }
    default:
        return false;
    }
}

void InitSdlInput() {
    if (S().initialised) return;
    // Set before the work starts, so a subsystem that fails to start is not tried again until
    // after a shutdown.
    S().initialised = true;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) S().ownsControllerSystem = true;
        else Log::Warn("Input: no game-controller support: {}", SDL_GetError());
    }
    if (!SDL_WasInit(SDL_INIT_SENSOR)) {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) S().ownsSensorSystem = true;
    }
    // Asks SDL again instead of testing our ownership flags, because the subsystem may have been
    // running before we came.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    if (SDL_WasInit(SDL_INIT_SENSOR)) OpenAccelerometers();
    // A touch device counts as touch seen even before a finger lands. The flag is only ever raised
    // here, so a finger seen earlier is not forgotten.
    if (SDL_GetNumTouchDevices() > 0) S().realTouchSeen = true;
    S().emulationDecided = true;
    Input::SetMouseEmulatesTouch(!S().realTouchSeen);
}

// Devices are closed before their subsystems quit. Without an earlier InitSdlInput the maps may be
// empty and the flags false, and then nothing but the reset happens.
void ShutdownSdlInput() {
    for (auto& [id, c] : S().pads) SDL_GameControllerClose(c);
    for (auto& [id, s] : S().sensors) SDL_SensorClose(s);
    // Copied out because the reset on the next line clears both flags.
    bool pads = S().ownsControllerSystem, sensors = S().ownsSensorSystem;
    S() = State{};
    if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sensors) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

}  // namespace wf::input
