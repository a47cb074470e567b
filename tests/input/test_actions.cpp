// The input-action facility: parsing the action-map layout, binding resolution (keys,
// composites, sticks, mouse, on-screen controls), button phases and callbacks, script
// overrides, loud failures for missing names and clear errors for malformed assets.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputActions.h"
#include "fixture.h"

using namespace wf;

namespace {

// The flight controls' map, in the layout the game ships.
const char* kControls = R"({
  "name": "InputControls",
  "maps": [ { "name": "Player", "id": "a1",
    "actions": [
      { "name": "LeftPad",   "type": "Value",  "id": "b1", "expectedControlType": "Vector2", "processors": "", "interactions": "" },
      { "name": "RightPad",  "type": "Value",  "id": "b2", "expectedControlType": "Vector2", "processors": "", "interactions": "" },
      { "name": "CenterPad", "type": "Value",  "id": "b3", "expectedControlType": "Vector2", "processors": "", "interactions": "" },
      { "name": "Fire",      "type": "Button", "id": "b4", "expectedControlType": "Button",  "processors": "", "interactions": "" } ],
    "bindings": [
      { "name": "", "id": "c1", "path": "<Gamepad>/leftStick", "action": "LeftPad", "groups": "", "interactions": "", "processors": "", "isComposite": false, "isPartOfComposite": false },
      { "name": "", "id": "c2", "path": "", "action": "LeftPad", "isComposite": false, "isPartOfComposite": false },
      { "name": "2D Vector", "id": "c3", "path": "2DVector", "action": "LeftPad", "isComposite": true, "isPartOfComposite": false },
      { "name": "up",    "id": "c4", "path": "<Keyboard>/w", "action": "LeftPad", "isComposite": false, "isPartOfComposite": true },
      { "name": "down",  "id": "c5", "path": "<Keyboard>/s", "action": "LeftPad", "isComposite": false, "isPartOfComposite": true },
      { "name": "left",  "id": "c6", "path": "<Keyboard>/a", "action": "LeftPad", "isComposite": false, "isPartOfComposite": true },
      { "name": "right", "id": "c7", "path": "<Keyboard>/d", "action": "LeftPad", "isComposite": false, "isPartOfComposite": true },
      { "name": "", "id": "c8", "path": "<Gamepad>/rightStick", "action": "RightPad", "isComposite": false, "isPartOfComposite": false },
      { "name": "2D Vector", "id": "c9", "path": "2DVector", "action": "RightPad", "isComposite": true, "isPartOfComposite": false },
      { "name": "up",    "id": "d1", "path": "<Keyboard>/upArrow",    "action": "RightPad", "isComposite": false, "isPartOfComposite": true },
      { "name": "down",  "id": "d2", "path": "<Keyboard>/downArrow",  "action": "RightPad", "isComposite": false, "isPartOfComposite": true },
      { "name": "left",  "id": "d3", "path": "<Keyboard>/leftArrow",  "action": "RightPad", "isComposite": false, "isPartOfComposite": true },
      { "name": "right", "id": "d4", "path": "<Keyboard>/rightArrow", "action": "RightPad", "isComposite": false, "isPartOfComposite": true },
      { "name": "", "id": "d5", "path": "<Mouse>/delta", "action": "CenterPad", "isComposite": false, "isPartOfComposite": false },
      { "name": "", "id": "d6", "path": "<Keyboard>/space", "action": "Fire", "isComposite": false, "isPartOfComposite": false },
      { "name": "", "id": "d7", "path": "<Gamepad>/buttonNorth", "action": "Fire", "isComposite": false, "isPartOfComposite": false } ] } ],
  "controlSchemes": []
})";

// Each test gets a freshly parsed asset, enabled on a running engine. The four action pointers are
// borrowed from that asset, so they are only good while `asset` is alive.
struct Actions : InputFixture {
    std::unique_ptr<InputActionAsset> asset;
    InputAction *left = nullptr, *right = nullptr, *center = nullptr, *fire = nullptr;
    // The engine comes up first, because the asset is parsed and enabled against it. A failed
    // parse ends SetUp with a fatal failure, and gtest then skips the test body, so no test runs
    // with null action pointers.
    void SetUp() override {
        InputFixture::SetUp();
        std::string err;
        asset = InputActionAsset::FromJson(kControls, &err);
        ASSERT_NE(asset, nullptr) << err;
        // Passing true makes a missing name throw instead of returning null, so the lookups below
        // need no null checks.
        InputActionMap* map = asset->FindActionMap("Player", true);
        left = map->FindAction("LeftPad", true);
        right = map->FindAction("RightPad", true);
        center = map->FindAction("CenterPad", true);
        fire = map->FindAction("Fire", true);
        asset->Enable();
    }
    void TearDown() override {
        // The asset is dropped while the engine is still up, before the base class shuts it down.
        asset.reset();
        // On-screen control values are static state and outlive the asset. Without this, the
        // `<Keyboard>/space` value that one test leaves at 1 would hold Fire down in the next.
        ControlPaths::ClearVirtualControls();
        InputFixture::TearDown();
    }
    // States the whole set of held WASD keys: all four are released first, then the listed ones
    // pressed. After Keys({W}), Keys({S}) leaves only S down. Other keys, such as Space and the
    // arrows, are not touched, and the actions see the change on the next Frames().
    void Keys(std::initializer_list<KeyCode> down) {
        for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D}) Input::FeedKey(k, false);
        for (KeyCode k : down) Input::FeedKey(k, true);
    }
};

// Compares each component within 1e-4, which absorbs float rounding in values such as 0.70710678.
// `what` names the check in the failure text.
void ExpectVec(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

}  // namespace

// Checks the parsed structure only: no input is fed and no frame is run.
TEST_F(Actions, ParsesTheMapWithItsBindingsInOrder) {
    ASSERT_EQ(asset->actionMaps().size(), 1u);
    EXPECT_EQ(asset->name(), "InputControls");
    EXPECT_EQ(left->type(), InputActionType::Value);
    EXPECT_EQ(fire->type(), InputActionType::Button);
    EXPECT_EQ(left->expectedControlType(), "Vector2");
    // LeftPad: the stick, the empty placeholder and the composite (parts hang off it).
    auto b = left->bindings();
    // Seven JSON entries name LeftPad, but the four key parts belong to the composite and are not
    // listed on the action, which leaves three.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0]->path, "<Gamepad>/leftStick");
    EXPECT_EQ(b[1]->path, "");
    EXPECT_TRUE(b[2]->isComposite);
    // The map's own list is flat and does count composite parts: 7 entries for LeftPad, 6 for
    // RightPad, 1 for CenterPad and 2 for Fire make 16.
    EXPECT_EQ(asset->actionMaps()[0]->bindings().size(), 16u);
    // The asset-wide lookup takes "map/action", a bare action name or an id, and all of them give
    // back the same action object that the map lookup returned.
    EXPECT_EQ(asset->FindAction("Player/Fire"), fire);
    EXPECT_EQ(asset->FindAction("fire"), fire) << "names match without case";
    EXPECT_EQ(asset->FindAction("b2"), right) << "or by id";
    EXPECT_TRUE(asset->Contains(center));
    EXPECT_EQ(asset->allActions().size(), 4u);
}

// A composite adds its held directions and scales the sum to length 1. W with D sums to (1, 1) and
// reads (0.7071, 0.7071), so a diagonal is no faster than a straight push. W with S cancels to
// zero, and adding A then leaves a plain (-1, 0).
TEST_F(Actions, KeyboardCompositesGiveNormalisedDirections) {
    struct Case {
        std::initializer_list<KeyCode> keys;
        Vec2 want;
    } cases[] = {
        {{}, {0, 0}},
        {{KeyCode::W}, {0, 1}},
        {{KeyCode::S}, {0, -1}},
        {{KeyCode::A}, {-1, 0}},
        {{KeyCode::W, KeyCode::D}, {0.70710678f, 0.70710678f}},
        {{KeyCode::W, KeyCode::S}, {0, 0}},
        {{KeyCode::W, KeyCode::S, KeyCode::A}, {-1, 0}},
    };
    // The cases share one engine, so each relies on Keys() to let go of the keys of the case
    // before.
    for (const Case& c : cases) {
        Keys(c.keys);
        Frames();
        ExpectVec(left->ReadValue<Vec2>(), c.want, "LeftPad");
        // RightPad has its own composite on the arrow keys, so WASD must not reach it.
        ExpectVec(right->ReadValue<Vec2>(), {0, 0}, "RightPad untouched");
    }
    Keys({});
    Input::FeedKey(KeyCode::RightArrow, true);
    Frames();
    ExpectVec(right->ReadValue<Vec2>(), {1, 0}, "arrow keys drive RightPad");
}

// LeftPad is bound to both the pad stick and the WASD composite. The binding with the larger
// magnitude supplies the whole vector; the two are neither added nor mixed per axis. In the last
// case the stick's x of 0.3 vanishes entirely and the result is (0, 1).
TEST_F(Actions, SticksHaveADeadZoneAndTheMostActuatedBindingWins) {
    // The pad has to be connected before its axes count, since an unplugged pad reads as nothing.
    Input::FeedGamepadConnected(true, "pad");
    struct Case {
        Vec2 stick;
        bool w;
        Vec2 want;
    } cases[] = {
        {{0.1f, 0.0f}, false, {0, 0}},        // inside the dead zone
        {{1.0f, 0.0f}, false, {1, 0}},        // full deflection reads 1
        {{0.0f, -0.525f}, false, {0, -0.5f}}, // rescaled between the dead-zone limits
        {{0.3f, 0.0f}, true, {0, 1}},         // the key (1) beats a small stick value
    };
    for (const Case& c : cases) {
        // Both axes are fed in every case, so a deflection from the previous case cannot carry
        // over.
        Input::FeedGamepadAxis(PadAxis::LeftX, c.stick.x);
        Input::FeedGamepadAxis(PadAxis::LeftY, c.stick.y);
        Keys(c.w ? std::initializer_list<KeyCode>{KeyCode::W} : std::initializer_list<KeyCode>{});
        Frames();
        ExpectVec(left->ReadValue<Vec2>(), c.want, "LeftPad");
    }
    // Fire's second binding is the pad's north button, so it reads as pressed although Space is
    // up.
    Input::FeedGamepadButton(PadButton::North, true);
    Frames();
    EXPECT_TRUE(fire->IsPressed());
    // No button-up is fed here: the disconnect alone has to release Fire.
    Input::FeedGamepadConnected(false);
    Frames();
    EXPECT_FALSE(fire->IsPressed()) << "an unplugged pad reads nothing";
}

// Follows Fire through a full press and release, checking the per-frame flags against the order of
// the callbacks.
TEST_F(Actions, ButtonEdgesAndNotifications) {
    std::vector<std::string> log;
    // The three handlers write to one log, so the comparison below checks both the order of the
    // notifications and how often each one came.
    fire->started.Add([&](const InputActionCallbackContext& c) { log.push_back("started"); });
    fire->performed.Add([&](const InputActionCallbackContext& c) {
        log.push_back(c.ReadValueAsButton() ? "performed" : "performed-unpressed");
    });
    fire->canceled.Add([&](const InputActionCallbackContext&) { log.push_back("canceled"); });

    // An idle frame first, to show that no edge is reported before any key has gone down.
    Frames();
    EXPECT_FALSE(fire->WasPressedThisFrame());
    Input::FeedKey(KeyCode::Space, true);
    Frames();
    EXPECT_TRUE(fire->IsPressed());
    EXPECT_TRUE(fire->WasPressedThisFrame());
    EXPECT_TRUE(fire->triggered());
    // Space is still held and nothing new is fed, so the pressed state stays while the edge flag
    // drops after one frame.
    Frames();
    EXPECT_TRUE(fire->IsPressed());
    EXPECT_FALSE(fire->WasPressedThisFrame()) << "only on the frame it went down";
    Input::FeedKey(KeyCode::Space, false);
    Frames();
    EXPECT_FALSE(fire->IsPressed());
    EXPECT_TRUE(fire->WasReleasedThisFrame());
    Frames();
    EXPECT_FALSE(fire->WasReleasedThisFrame());
    // Five frames have run but only three entries exist: the idle and held frames notify nobody,
    // and a press gives started before performed.
    EXPECT_EQ(log, (std::vector<std::string>{"started", "performed", "canceled"}));

    // Disabling a held button cancels it; a disabled action reads nothing.
    Input::FeedKey(KeyCode::Space, true);
    Frames();
    // Drops the started and performed entries of this second press, so that the next check sees
    // only what Disable() causes.
    log.clear();
    fire->Disable();
    // No frame has run since Disable(), so the cancel callback must have been called from inside
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"canceled"}));
    // Space is still down on the device, yet the disabled action must neither read it nor report a
    // new press.
    Frames();
    EXPECT_FALSE(fire->IsPressed());
    EXPECT_FALSE(fire->WasPressedThisFrame());
    // Removing handlers by owner (how a typed wrapper swaps its callback object).
    int owner = 0;
    fire->started.Add([&](const InputActionCallbackContext&) { log.push_back("owned"); }, &owner);
    // The owner's address is only a tag for finding the handler. Removing by it takes out the
    // tagged handler and leaves the untagged one added at the top of the test, hence a size of 1.
    fire->started.RemoveOwner(&owner);
    EXPECT_EQ(fire->started.size(), 1u);
}

// A value action starts when it leaves zero, performs on each change to another non-zero value and
// cancels on its return to zero.
TEST_F(Actions, ValueActionsStartPerformAndCancel) {
    std::vector<std::string> log;
    left->started.Add([&](const InputActionCallbackContext&) { log.push_back("s"); });
    left->performed.Add([&](const InputActionCallbackContext& c) {
        // Logs the y component as a whole number, so W appears as "p1" and S as "p-1".
        log.push_back("p" + std::to_string(int(std::lround(c.ReadValue<Vec2>().y))));
    });
    left->canceled.Add([&](const InputActionCallbackContext&) { log.push_back("c"); });
    Keys({KeyCode::W});
    Frames();
    Frames();  // unchanged: no new notification
    // W goes up and S goes down between two frames, so the action is never seen at zero. The log
    // therefore gets a second performed entry with no cancel and restart in between.
    Keys({KeyCode::S});
    Frames();
    Keys({});
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"s", "p1", "p-1", "c"}));
}

// Covers two sources that behave differently from keys: motion, which lasts for one frame, and
// values written by path from on-screen widgets.
TEST_F(Actions, MouseDeltaAndOnScreenControls) {
    // The first position is only a baseline. The next one gives the difference: 130 - 100 = 30
    // across and 90 - 100 = -10 vertically.
    Input::FeedMousePosition({100, 100});
    Frames();
    Input::FeedMousePosition({130, 90});
    Frames();
    ExpectVec(center->ReadValue<Vec2>(), {30, -10}, "mouse motion of the frame");
    Frames();
    ExpectVec(center->ReadValue<Vec2>(), {0, 0}, "no motion");

    // An on-screen stick writes the game-pad stick path.
    ControlPaths::SetVirtualControl("<Gamepad>/leftStick", Vec2(0.25f, -0.5f));
    Frames();
    ExpectVec(left->ReadValue<Vec2>(), {0.25f, -0.5f}, "on-screen stick");
    ControlPaths::SetVirtualControl("<gamepad>/LEFTSTICK", Vec2(0.f));
    Frames();
    ExpectVec(left->ReadValue<Vec2>(), {0, 0}, "released (paths match without case)");
    // A drag pad sends motion to the mouse delta: summed for one frame, then zero even
    // while the finger rests.
    ControlPaths::SetVirtualControl("<Mouse>/delta", Vec2(3, 4));
    // The same motion is sent twice before a frame runs. The two add up to (6, 8), so several drag
    // events within one frame are not lost.
    ControlPaths::SetVirtualControl("<Mouse>/delta", Vec2(3, 4));
    Frames();
    ExpectVec(center->ReadValue<Vec2>(), {6, 8}, "drag motion of the frame");
    Frames();
    ExpectVec(center->ReadValue<Vec2>(), {0, 0}, "the drag stopped moving");
    // A button path takes a plain number, and 1 counts as pressed.
    ControlPaths::SetVirtualControl("<Keyboard>/space", 1.f);
    Frames();
    EXPECT_TRUE(fire->WasPressedThisFrame()) << "an on-screen button";
}

// W stays held throughout, so the test can tell an override that replaces the keyboard from one
// that is merely added to it: the sum would have had y near 0.8.
TEST_F(Actions, ScriptOverridesReplaceDeviceValues) {
    Keys({KeyCode::W});
    Input::SetActionOverride("LeftPad", Vec2(0.3f, -0.2f));
    // Overrides carry a vector even for a button; here (1, 0) presses Fire.
    Input::SetActionOverride("Fire", Vec2(1.f, 0.f));
    Frames();
    ExpectVec(left->ReadValue<Vec2>(), {0.3f, -0.2f}, "override");
    EXPECT_TRUE(fire->WasPressedThisFrame());
    // An empty optional removes the override. LeftPad falls back to the held W, while Fire has no
    // key down behind it and so reports a release.
    Input::SetActionOverride("LeftPad", std::nullopt);
    Input::SetActionOverride("Fire", std::nullopt);
    Frames();
    ExpectVec(left->ReadValue<Vec2>(), {0, 1}, "back to the keyboard");
    EXPECT_TRUE(fire->WasReleasedThisFrame());
}

// A plain lookup returns null for a missing name, while a lookup with true throws and also logs an
// error containing the name.
TEST_F(Actions, MissingNamesFailLoudly) {
    // Clears any older message, so the text found below must come from these lookups.
    Log::ClearLastError();
    EXPECT_EQ(asset->FindActionMap("Vehicle"), nullptr);
    EXPECT_THROW(asset->FindActionMap("Vehicle", true), std::invalid_argument);
    EXPECT_NE(Log::LastError().find("Vehicle"), std::string::npos);
    EXPECT_THROW(asset->FindActionMap("Player")->FindAction("Jump", true), std::invalid_argument);
    EXPECT_NE(Log::LastError().find("Jump"), std::string::npos);
    EXPECT_THROW(asset->FindAction("Player/Jump", true), std::invalid_argument);
    // The map part of the path has to match too: Fire exists, but not in a map called "Nope".
    EXPECT_EQ(asset->FindAction("Nope/Fire"), nullptr);
}

// Runs without the engine fixture, since parsing needs no frames or devices. Each bad row breaks
// one rule and names a fragment expected in the message, not the full wording. "A" and "a" count
// as two actions of one name because names match without case.
TEST(ActionAssets, MalformedAssetsAreRejectedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {"{ not json", "JSON"},
        {"[1, 2]", "object"},
        {R"({"name": "x"})", "maps"},
        {R"({"maps": [ {"actions": []} ]})", "no name"},
        {R"({"maps": [ {"name": "P", "actions": [ {"type": "Value"} ]} ]})", "without a name"},
        {R"({"maps": [ {"name": "P", "actions": [ {"name": "A", "type": "Wobble"} ]} ]})", "unknown type"},
        {R"({"maps": [ {"name": "P", "actions": [ {"name": "A"}, {"name": "a"} ]} ]})", "two actions"},
        {R"({"maps": [ {"name": "P", "actions": [ {"name": "A"} ],
             "bindings": [ {"name": "up", "path": "<Keyboard>/w", "action": "A", "isPartOfComposite": true} ]} ]})",
         "does not follow a composite"},
        {R"({"maps": [ {"name": "P", "bindings": 3} ]})", "bindings"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so a message from an earlier row cannot satisfy this one.
        std::string err;
        EXPECT_EQ(InputActionAsset::FromJson(c.json, &err), nullptr) << c.json;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.json << " -> " << err;
    }
    // Unknown control paths and actions are tolerated (they bind nothing) with a warning.
    std::string err;
    auto ok = InputActionAsset::FromJson(R"({"maps": [ {"name": "P", "actions": [ {"name": "A"} ],
        "bindings": [ {"path": "<Joystick>/trigger", "action": "A"}, {"path": "<Keyboard>/q", "action": "Missing"} ]} ]})", &err);
    ASSERT_NE(ok, nullptr) << err;
    // The unknown joystick path still counts as a binding of A, whereas the one that names
    // "Missing" is attached to no action, so A ends up with one. An action with no "type" is
    // accepted as well.
    EXPECT_EQ(ok->FindAction("A")->bindings().size(), 1u);
}
