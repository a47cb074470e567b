// The player's input-action asset: parsed from its embedded text with the four actions and
// their bindings, loud failures for missing names, callbacks, and live values from devices.
#include <set>
#include <stdexcept>
#include <string>

#include "fixture.h"
#include "game/controls/InputControls.h"

using namespace wf;

// Follows InputControls from its JSON text to live input values. The first two tests need no
// engine: they inspect the parsed map, or expect an exception from altered text. The last one runs
// an engine through LiveControls, enables the actions, feeds device state and steps a frame before
// reading values. Recorder logs the callbacks, so the test can tell which registered listener was
// reached.
TEST(InputControlsAsset, EmbeddedAssetHasThePlayerMapWithItsBindingsInOrder) {
    InputControls c;
    // Fatal on purpose, as is the map check below, because the following lines dereference what
    // they return.
    ASSERT_NE(c.asset(), nullptr);
    InputActionMap* map = c.Player().Get();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->name(), "Player");
    EXPECT_TRUE(c.controlSchemes().empty());
    ASSERT_EQ(c.actions().size(), 4u);
    EXPECT_EQ(c.Player().LeftPad()->type(), InputActionType::Value);
    EXPECT_EQ(c.Player().CenterPad()->expectedControlType(), "Vector2");
    EXPECT_EQ(c.Player().Fire()->type(), InputActionType::Button);
    for (InputAction* a : c.actions()) EXPECT_TRUE(c.Contains(a));

    std::string all;
    // Flattens the bindings into one string, so a single comparison covers order, action, path and
    // role. A hyphen stands for an empty path, (c) marks a composite, and a composite's part shows
    // its name in brackets.
    for (const InputBinding& b : map->bindings())
        all += (all.empty() ? "" : " ") + b.action + ":" + (b.path.empty() ? "-" : b.path) +
               (b.isComposite ? "(c)" : b.isPartOfComposite ? "(" + b.name + ")" : "");
    EXPECT_EQ(all,
              "LeftPad:<Gamepad>/leftStick LeftPad:- LeftPad:2DVector(c) LeftPad:<Keyboard>/w(up) "
              "LeftPad:<Keyboard>/s(down) LeftPad:<Keyboard>/a(left) LeftPad:<Keyboard>/d(right) "
              "RightPad:<Gamepad>/rightStick RightPad:2DVector(c) RightPad:<Keyboard>/upArrow(up) "
              "RightPad:<Keyboard>/downArrow(down) RightPad:<Keyboard>/leftArrow(left) "
              "RightPad:<Keyboard>/rightArrow(right) CenterPad:<Mouse>/delta Fire:<Keyboard>/space "
              "Fire:<Gamepad>/buttonNorth");

    // Unique identifiers throughout.
    std::set<std::string> ids;
    // Counts every identifier inserted, while the set drops repeats. The sizes match only if no
    // two bindings or actions share one, including a binding and an action.
    size_t n = 0;
    for (auto& b : map->bindings()) {
        ids.insert(b.id);
        ++n;
    }
    for (InputAction* a : c.actions()) {
        ids.insert(a->id());
        ++n;
    }
    EXPECT_EQ(ids.size(), n);
}

TEST(InputControlsAsset, MissingMapOrActionFailsLoudly) {
    std::string noFire = InputControls::kAssetJson;
    // 14 is the length of the text being replaced, and 16 below likewise. If the asset no longer
    // held that text, find would return npos and replace would throw, so the test could not pass
    // unnoticed.
    noFire.replace(noFire.find("\"name\": \"Fire\""), 14, "\"name\": \"Shoot\"");
    std::string noMap = InputControls::kAssetJson;
    noMap.replace(noMap.find("\"name\": \"Player\""), 16, "\"name\": \"Pilot\"");
    // A missing action, a missing map and unparsable text must all surface as the same exception
    // type, from the constructor itself.
    for (const std::string& text : {noFire, noMap, std::string("{ not json")}) {
        EXPECT_THROW({ InputControls c(text); }, std::invalid_argument);
    }
}

namespace {
// Adds one letter per callback. Fire also shows its phase: F+ when started, F- when canceled,
// plain F otherwise.
struct Recorder : IPlayerActions {
    std::string log;
    void OnLeftPad(const InputActionCallbackContext&) override { log += "L"; }
    void OnRightPad(const InputActionCallbackContext&) override { log += "R"; }
    void OnCenterPad(const InputActionCallbackContext&) override { log += "C"; }
    void OnFire(const InputActionCallbackContext& c) override { log += c.started() ? "F+" : c.canceled() ? "F-" : "F"; }
};
}  // namespace

struct LiveControls : ControlsFixture {};

TEST_F(LiveControls, KeyboardPadAndCallbacksReachTheActions) {
    InputControls c;
    c.Enable();
    Recorder a, b;
    c.Player().SetCallbacks(&a);
    c.Player().SetCallbacks(&b);  // replaces a: a hears nothing more
    Input::FeedKey(KeyCode::W, true);
    Input::FeedKey(KeyCode::RightArrow, true);
    Input::FeedKey(KeyCode::Space, true);
    // Fed keys are read after a frame has run, and WasPressedThisFrame refers to that frame.
    Frames(1);
    EXPECT_EQ(c.Player().LeftPad().ReadValueVec2(), Vec2(0.f, 1.f));
    EXPECT_EQ(c.Player().RightPad().ReadValueVec2(), Vec2(1.f, 0.f));
    EXPECT_TRUE(c.Player().Fire().WasPressedThisFrame());
    EXPECT_TRUE(a.log.empty());
    // Searches for a letter instead of comparing the whole log, so the test does not depend on how
    // many callbacks an action sends or in what order.
    EXPECT_NE(b.log.find('L'), std::string::npos);
    EXPECT_NE(b.log.find('R'), std::string::npos);
    EXPECT_NE(b.log.find("F+"), std::string::npos);
    Input::FeedKey(KeyCode::W, false);
    Input::FeedKey(KeyCode::RightArrow, false);
    Input::FeedKey(KeyCode::Space, false);
    Frames(1);
    EXPECT_EQ(c.Player().LeftPad().ReadValueVec2(), Vec2(0.f));
    // Null removes the listener. The log is cleared next because it still holds earlier entries,
    // and the S press then shows that values keep updating with nobody listening.
    c.Player().SetCallbacks(nullptr);
    b.log.clear();
    Input::FeedKey(KeyCode::S, true);
    Frames(1);
    EXPECT_TRUE(b.log.empty());
    EXPECT_EQ(c.Player().LeftPad().ReadValueVec2(), Vec2(0.f, -1.f));
    Input::FeedKey(KeyCode::S, false);

    // Game pad sticks feed the same actions raw.
    Input::FeedGamepadConnected(true, "pad");
    Input::FeedGamepadAxis(PadAxis::RightY, 0.6f);
    Frames(1);
    // No arrow key is held now, so a positive y on RightPad can only come from the stick.
    EXPECT_GT(c.Player().RightPad().ReadValueVec2().y, 0.3f);
    c.Disable();
    EXPECT_FALSE(c.Player().enabled());
    // Disable only stops the actions. Dispose also drops the asset, so asset() returns null from
    // here on.
    c.Dispose();
    EXPECT_EQ(c.asset(), nullptr);
}
