// Retained widgets inside the running (headless) engine: canvas scaling, anchored layout,
// hit testing with scripted mouse and touches through the input feeders, callbacks wired by
// name from scene data, toggles, sliders, draw order; and the immediate-mode GUI pass.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GUI.h"
#include "engine/gui/UI.h"
#include "engine/input/Input.h"

using namespace wf;
using json = nlohmann::json;

namespace {

// Receives the wired callbacks.
class ClickCounter : public Component {
public:
    int clicks = 0, others = 0, toggled = 0, slid = 0;
    void Clicked() { ++clicks; }
    void Other() { ++others; }
    void Toggled() { ++toggled; }
    void Slid() { ++slid; }
    static void Reflect(TypeBuilder<ClickCounter>& t) {
        t.Method("Clicked", &ClickCounter::Clicked);
        t.Method("Other", &ClickCounter::Other);
        t.Method("Toggled", &ClickCounter::Toggled);
        t.Method("Slid", &ClickCounter::Slid);
    }
};

// An immediate-mode button drawn from OnGUI.
class GuiButtonUser : public Component {
public:
    int clicks = 0;
    Rect rect{700, 0, 100, 60};  // top-right corner of an 800 x 480 screen
    void OnGUI() override {
        if (GUI::Button(rect, GUIContent("Pause"))) ++clicks;
    }
};

}  // namespace

WF_COMPONENT(ClickCounter)
WF_COMPONENT(GuiButtonUser)

namespace {

json Rt(json anchorMin, json anchorMax, json pos, json size, json pivot = {0.5, 0.5}) {
    return {{"type", "RectTransform"}, {"anchorMin", anchorMin}, {"anchorMax", anchorMax},
            {"anchoredPosition", pos}, {"sizeDelta", size}, {"pivot", pivot}};
}

json Call(const char* method, const char* target = "Receiver", const char* comp = "ClickCounter") {
    return {{"target", target}, {"component", comp}, {"method", method}};
}

// A menu-like layout: a canvas with a button at the bottom-left, a toggle, a slider and an
// overlay panel (inactive at first) that covers the whole screen.
json MenuScene() {
    json button = {{"name", "Play"},
                   {"components",
                    {Rt({0, 0}, {0, 0}, {20, 20}, {160, 60}, {0, 0}),
                     {{"type", "UIImage"}, {"sprite", ""}, {"color", {0.2, 0.5, 1, 1}}},
                     {{"type", "UIButton"}, {"onClick", {Call("Clicked")}}}}},
                   {"children",
                    {{{"name", "Label"},
                      {"components",
                       {Rt({0, 0}, {1, 1}, {0, 0}, {0, 0}),
                        {{"type", "UIText"}, {"text", "Play"}, {"fontSize", 24}, {"alignment", 4}}}}}}}};
    json toggle = {{"name", "Sound"},
                   {"components",
                    {Rt({1, 1}, {1, 1}, {-20, -20}, {60, 60}, {1, 1}),
                     {{"type", "UIImage"}},
                     {{"type", "Toggle"}, {"isOn", true}, {"graphic", "Canvas/Sound/Check"},
                      {"onValueChanged", {Call("Toggled")}}}}},
                   {"children", {{{"name", "Check"}, {"components", {Rt({0, 0}, {1, 1}, {0, 0}, {-10, -10}), {{"type", "UIImage"}}}}}}}};
    json slider = {{"name", "Quality"},
                   {"components",
                    {Rt({0.5, 0.5}, {0.5, 0.5}, {0, 0}, {400, 40}),
                     {{"type", "UIImage"}},
                     {{"type", "Slider"}, {"value", 0.5}, {"fillRect", "Canvas/Quality/Fill"},
                      {"onValueChanged", {Call("Slid")}}}}},
                   {"children", {{{"name", "Fill"}, {"components", {Rt({0, 0}, {0.5, 1}, {0, 0}, {0, 0}), {{"type", "UIImage"}}}}}}}};
    json overlay = {{"name", "Overlay"},
                    {"active", false},
                    {"components", {Rt({0, 0}, {1, 1}, {0, 0}, {0, 0}), {{"type", "UIImage"}, {"color", {0, 0, 0, 0.5}}}}}};
    json canvas = {{"name", "Canvas"},
                   {"components", {{{"type", "Canvas"}, {"referenceResolution", {800, 480}}, {"matchWidthOrHeight", 0.5}}}},
                   {"children", {button, toggle, slider, overlay}}};
    json receiver = {{"name", "Receiver"}, {"components", {{{"type", "ClickCounter"}}}}};
    json gui = {{"name", "Hud"}, {"components", {{{"type", "GuiButtonUser"}}}}};
    return {{"name", "WidgetTest"}, {"objects", {receiver, canvas, gui}}};
}

struct Widgets : ::testing::Test {
    void SetUp() override {
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.screenWidth = 800;
        o.screenHeight = 480;
        Engine::Init(o);
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(MenuScene(), "WidgetTest"));
        Frames(1);
        counter = GameObject::Find("Receiver")->GetComponent<ClickCounter>();
        ASSERT_NE(counter, nullptr);
    }
    void TearDown() override { Engine::Shutdown(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.f / 60.f);
    }
    // Input positions are bottom-left pixels.
    void Click(Vec2 p) {
        Input::FeedMousePosition(p);
        Input::FeedMouseButton(0, true);
        Frames(1);
        Input::FeedMouseButton(0, false);
        Frames(2);
    }
    void Tap(int finger, Vec2 p) {
        Input::FeedTouchDown(finger, p);
        Frames(1);
        Input::FeedTouchUp(finger, p);
        Frames(2);
    }
    template <class T> T* Get(const char* path) {
        GameObject* g = GameObject::FindIncludingInactive(path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    ClickCounter* counter = nullptr;
};

}  // namespace

TEST_F(Widgets, CanvasScalesFromTheReferenceResolution) {
    Canvas c;
    c.referenceResolution = {800, 480};
    struct Case {
        Vec2 screen;
        float match, scale;
    };
    const Case cases[] = {
        {{800, 480}, 0.5f, 1.f},   {{1600, 960}, 0.f, 2.f},  {{1600, 960}, 1.f, 2.f},
        {{1600, 480}, 0.f, 2.f},   {{1600, 480}, 1.f, 1.f},  {{1600, 480}, 0.5f, std::sqrt(2.f)},
        {{2400, 1080}, 1.f, 2.25f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screen.x << "x" << k.screen.y << " match " << k.match);
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.ScaleFor(k.screen), k.scale, 1e-4);
    }
    c.scaleMode = 0;
    c.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(c.ScaleFor({123, 456}), 1.5f);

    // In the running scene, the bottom-left button keeps its place in canvas units: on a
    // 1600 x 960 screen it is twice as large and twice as far from the corner.
    Screen::Set(1600, 960, 160);
    Frames(1);
    auto* play = Get<RectTransform>("Canvas/Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->screenRect(), Rect(40, 960 - 40 - 120, 320, 120));
    Screen::Set(800, 480, 160);
    Frames(1);
    EXPECT_EQ(play->screenRect(), Rect(20, 480 - 20 - 60, 160, 60));
}

TEST_F(Widgets, RectTransformAnchorsPivotAndStretch) {
    RectTransform rt;
    const Rect parent(0, 0, 800, 480);
    struct Case {
        const char* name;
        Vec2 amin, amax, pos, size, pivot;
        Rect out;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.5f, 0.5f}, {350, 215, 100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1, 1}, {690, 420, 100, 50}},
        {"stretched with insets", {0, 0}, {1, 1}, {0, 0}, {-40, -20}, {0.5f, 0.5f}, {20, 10, 760, 460}},
        {"bottom strip", {0, 0}, {1, 0}, {0, 30}, {0, 60}, {0.5f, 0.5f}, {0, 0, 800, 60}},
        {"pivot moves the box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0, 0}, {400, 240, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt.anchorMin = c.amin;
        rt.anchorMax = c.amax;
        rt.anchoredPosition = c.pos;
        rt.sizeDelta = c.size;
        rt.pivot = c.pivot;
        EXPECT_EQ(rt.RectInParent(parent), c.out);
    }
    // Nested: the check mark is inset 5 units inside the 60 x 60 toggle at the top-right.
    auto* check = Get<RectTransform>("Canvas/Sound/Check");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->screenRect(), Rect(800 - 20 - 60 + 5, 20 + 5, 50, 50));
}

TEST_F(Widgets, ButtonsClickByMouseAndTouchWiredByName) {
    // The button covers x 20..180, y 20..80 from the bottom-left.
    Click({100, 50});
    EXPECT_EQ(counter->clicks, 1);
    Tap(3, {30, 70});
    EXPECT_EQ(counter->clicks, 2);
    // Outside: nothing.
    Click({300, 50});
    Click({100, 100});
    EXPECT_EQ(counter->clicks, 2);
    // Pressed inside, released outside: no click.
    Input::FeedTouchDown(1, {100, 50});
    Frames(1);
    Input::FeedTouchMove(1, {400, 300});
    Frames(1);
    Input::FeedTouchUp(1, {400, 300});
    Frames(2);
    EXPECT_EQ(counter->clicks, 2);
    // A press that is cancelled (phone call, palm rejection) does not click.
    Input::FeedTouchDown(1, {100, 50});
    Frames(1);
    Input::FeedTouchUp(1, {100, 50}, true);
    Frames(2);
    EXPECT_EQ(counter->clicks, 2);
    // Not interactable: no click.
    Get<UIButton>("Canvas/Play")->interactable = false;
    Click({100, 50});
    EXPECT_EQ(counter->clicks, 2);
    Get<UIButton>("Canvas/Play")->interactable = true;
    // Hidden by deactivating its object: no click, and no longer reported under the pointer.
    GameObject::Find("Canvas/Play")->SetActive(false);
    Click({100, 50});
    EXPECT_EQ(counter->clicks, 2);
    EXPECT_EQ(UI::Raycast({100, 50}), nullptr);
    GameObject::FindIncludingInactive("Canvas/Play")->SetActive(true);
    Click({100, 50});
    EXPECT_EQ(counter->clicks, 3);
}

TEST_F(Widgets, AnOverlayOnTopTakesTheTouches) {
    GameObject::FindIncludingInactive("Canvas/Overlay")->SetActive(true);
    Frames(1);
    Click({100, 50});
    EXPECT_EQ(counter->clicks, 0);
    EXPECT_EQ(UI::Raycast({100, 50}), Get<UIImage>("Canvas/Overlay"));
    // Game code can tell the pointer is over the interface.
    Input::FeedMousePosition({100, 50});
    Frames(1);
    EXPECT_TRUE(UI::IsPointerOverUI(-1));
    // A graphic that is not a raycast target lets touches through.
    Get<UIImage>("Canvas/Overlay")->raycastTarget = false;
    Frames(1);
    Click({100, 50});
    EXPECT_EQ(counter->clicks, 1);
    // A second canvas with a higher sorting order is above the first, whatever the order of
    // creation: its full-screen image blocks the button.
    GameObject* top = GameObject::Create("TopCanvas");
    auto* cv = top->AddComponent<Canvas>();
    cv->sortingOrder = 5;
    GameObject* img = GameObject::Create("Blocker");
    img->transform()->SetParent(top->transform(), false);
    img->AddComponent<RectTransform>()->SetStretch();
    img->AddComponent<UIImage>();
    Frames(1);
    Click({100, 50});
    EXPECT_EQ(counter->clicks, 1);
    cv->sortingOrder = -5;
    Frames(1);
    Click({100, 50});
    EXPECT_EQ(counter->clicks, 2);
}

TEST_F(Widgets, ToggleFlipsShowsItsCheckAndNotifies) {
    auto* t = Get<Toggle>("Canvas/Sound");
    GameObject* check = GameObject::FindIncludingInactive("Canvas/Sound/Check");
    ASSERT_TRUE(t && check);
    EXPECT_TRUE(check->activeSelf());
    Click({800 - 50, 480 - 50});
    EXPECT_FALSE(t->isOn);
    EXPECT_FALSE(check->activeSelf());
    EXPECT_EQ(counter->toggled, 1);
    // The check mark being hidden does not stop the toggle from getting clicks.
    Tap(0, {800 - 50, 480 - 50});
    EXPECT_TRUE(t->isOn);
    EXPECT_TRUE(check->activeSelf());
    EXPECT_EQ(counter->toggled, 2);
    // Set from code (restoring a stored option): no callback when asked, none when unchanged.
    t->SetIsOn(false, false);
    t->SetIsOn(false);
    EXPECT_EQ(counter->toggled, 2);
    EXPECT_FALSE(check->activeSelf());
    // Assigned directly: the check mark follows within the frame.
    t->isOn = true;
    Frames(1);
    EXPECT_TRUE(check->activeSelf());
    EXPECT_EQ(counter->toggled, 2);
}

TEST_F(Widgets, SliderFollowsTheFingerAndMovesItsFill) {
    auto* s = Get<Slider>("Canvas/Quality");
    auto* fill = Get<RectTransform>("Canvas/Quality/Fill");
    ASSERT_TRUE(s && fill);
    // The slider spans x 200..600 at mid height.
    Input::FeedTouchDown(2, {300, 240});
    Frames(1);
    EXPECT_NEAR(s->value, 0.25f, 0.01f);
    Input::FeedTouchMove(2, {500, 250});
    Frames(1);
    EXPECT_NEAR(s->value, 0.75f, 0.01f);
    Input::FeedTouchMove(2, {900, 250});  // beyond the end: clamped
    Frames(1);
    EXPECT_FLOAT_EQ(s->value, 1.f);
    Input::FeedTouchUp(2, {900, 250});
    Frames(1);
    EXPECT_GE(counter->slid, 3);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.f);
    // Whole numbers and a range.
    s->minValue = 0;
    s->maxValue = 100;
    s->wholeNumbers = true;
    s->SetValue(41.6f);
    EXPECT_FLOAT_EQ(s->value, 42.f);
    EXPECT_NEAR(s->normalizedValue(), 0.42f, 1e-6);
    s->SetValue(-5);
    EXPECT_FLOAT_EQ(s->value, 0.f);
}

TEST_F(Widgets, ScaledAndTurnedWidgetsHitTestTheirDrawnShape) {
    auto* rt = Get<RectTransform>("Canvas/Play");
    // Twice as large about its pivot (the bottom-left corner): now x 20..340, y 20..140.
    rt->transform()->SetLocalScale({2, 2, 1});
    Frames(1);
    Click({300, 120});
    EXPECT_EQ(counter->clicks, 1);
    // At scale 1, turned 90 degrees counter-clockwise about the same corner: it now rises
    // from (20, 20), covering x -40..20 and y 20..180.
    rt->transform()->SetLocalScale({1, 1, 1});
    rt->transform()->SetLocalEulerAngles({0, 0, 90});
    Frames(1);
    Click({100, 50});  // where it was
    EXPECT_EQ(counter->clicks, 1);
    Click({0, 100});   // inside the turned button (x -40..20, y 20..180)
    EXPECT_EQ(counter->clicks, 2);
    // The drawn quads carry the rotation.
    bool turned = false;
    for (auto& q : GuiDrawList().quads) turned |= q.transform != 0;
    EXPECT_TRUE(turned);
}

TEST_F(Widgets, DrawOrderFollowsTheHierarchyAndHidesInactiveObjects) {
    Frames(1);
    const auto& qs = GuiDrawList().quads;
    ASSERT_FALSE(qs.empty());
    // The button's image comes before its label's glyphs; glyphs sit inside the button.
    int firstGlyph = -1, buttonImage = -1;
    for (int i = 0; i < int(qs.size()); ++i) {
        if (qs[size_t(i)].source == QuadSource::Color && qs[size_t(i)].rect == Rect(20, 400, 160, 60) && buttonImage < 0)
            buttonImage = i;
        if (qs[size_t(i)].source == QuadSource::FontPage && firstGlyph < 0) firstGlyph = i;
    }
    ASSERT_GE(buttonImage, 0);
    ASSERT_GT(firstGlyph, buttonImage);
    for (auto& q : qs)
        if (q.source == QuadSource::FontPage && q.rect.x < 400) {  // the label (the HUD's "Pause" is at the right)
            EXPECT_GE(q.rect.x, 20);
            EXPECT_LE(q.rect.xMax(), 180);
            EXPECT_GE(q.rect.y, 400);
            EXPECT_LE(q.rect.yMax(), 460);
        }
    // The inactive overlay draws nothing; active, it is the last (on top).
    for (auto& q : qs) EXPECT_NE(q.rect, Rect(0, 0, 800, 480));
    GameObject::FindIncludingInactive("Canvas/Overlay")->SetActive(true);
    Frames(1);
    // The immediate-mode GUI draws after the canvases: find the overlay before those quads.
    bool overlayAfterButton = false;
    int overlayAt = -1;
    for (int i = 0; i < int(GuiDrawList().quads.size()); ++i)
        if (GuiDrawList().quads[size_t(i)].rect == Rect(0, 0, 800, 480)) overlayAt = i;
    for (int i = 0; i < overlayAt; ++i)
        overlayAfterButton |= GuiDrawList().quads[size_t(i)].rect == Rect(20, 400, 160, 60);
    EXPECT_TRUE(overlayAfterButton);
}

TEST_F(Widgets, TextBestFitShrinksToTheRectangle) {
    auto* label = Get<UIText>("Canvas/Play/Label");
    ASSERT_NE(label, nullptr);
    label->text = "A much longer label that cannot fit at forty units";
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 6;
    label->resizeTextMaxSize = 40;
    Frames(1);
    int fitted = label->effectiveFontSize();
    EXPECT_GE(fitted, 6);
    EXPECT_LT(fitted, 24);
    label->text = "Go";
    Frames(1);
    EXPECT_GT(label->effectiveFontSize(), fitted);
    EXPECT_LE(label->effectiveFontSize(), 40);
}

TEST_F(Widgets, BadWiringIsReportedNotFatal) {
    auto* b = Get<UIButton>("Canvas/Play");
    b->onClick.calls = {UICall{}};
    b->onClick.calls[0].targetPath = "Receiver";
    b->onClick.calls[0].component = "ClickCounter";
    b->onClick.calls[0].method = "NoSuchMethod";
    int errors = Log::ErrorCount();
    Click({100, 50});
    EXPECT_GT(Log::ErrorCount(), errors);
    b->onClick.calls[0].targetPath = "Nobody";
    b->onClick.calls[0].method = "Clicked";
    errors = Log::ErrorCount();
    Click({100, 50});
    EXPECT_GT(Log::ErrorCount(), errors);
    // Listeners added from code run too.
    int fromCode = 0;
    b->onClick.calls.clear();
    b->onClick.AddListener([&] { ++fromCode; });
    Click({100, 50});
    EXPECT_EQ(fromCode, 1);
}

TEST_F(Widgets, ImmediateGuiButtonsWorkInTheEnginePass) {
    auto* user = GameObject::Find("Hud")->GetComponent<GuiButtonUser>();
    ASSERT_NE(user, nullptr);
    // The GUI rectangle (700, 0, 100, 60) is top-left based; input is bottom-left.
    Click({750, 480 - 30});
    EXPECT_EQ(user->clicks, 1);
    Click({750, 30});  // same x, bottom of the screen
    EXPECT_EQ(user->clicks, 1);
    Tap(4, {720, 470});
    EXPECT_EQ(user->clicks, 2);
    // Its quads are in the frame's draw list.
    bool found = false;
    for (auto& q : GuiDrawList().quads) found |= q.source == QuadSource::FontPage && q.rect.x >= 700 && q.rect.y < 60;
    EXPECT_TRUE(found);
}

TEST_F(Widgets, TallTextKeepsOnlyTheLinesThatFit) {
    auto* label = Get<UIText>("Canvas/Play/Label");
    auto glyphsInside = [&] {
        int n = 0;
        for (auto& q : GuiDrawList().quads)
            if (q.source == QuadSource::FontPage && q.rect.x < 400) ++n;  // the label, not the HUD
        return n;
    };
    label->fontSize = 16;
    label->text = "one\ntwo\nthree\nfour\nfive";  // five lines in a 60-unit-high button
    Frames(1);
    int truncated = glyphsInside();
    EXPECT_GT(truncated, 0);
    EXPECT_LT(truncated, 15);  // not the letters of all five lines
    for (auto& q : GuiDrawList().quads)
        if (q.source == QuadSource::FontPage && q.rect.x < 400) {
            EXPECT_GE(q.rect.y, 400 - 1);
            EXPECT_LE(q.rect.yMax(), 460 + 1);
        }
    label->overflowVertical = true;
    Frames(1);
    EXPECT_GE(glyphsInside(), 18);  // all of them ("fi" may be one ligature glyph)
    // A rectangle too low for even one line still shows that line.
    label->overflowVertical = false;
    label->text = "one";
    label->fontSize = 80;
    Frames(1);
    EXPECT_EQ(glyphsInside(), 3);
}
