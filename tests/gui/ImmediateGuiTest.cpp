// Immediate-mode GUI: hit testing with mouse and touches, the topmost control taking a
// press, depth ordering, groups, GUI matrix maths and the quads handed to the renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/gui/DrawList.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiPass.h"
#include "engine/render/Texture.h"

using namespace wf;

namespace {

GuiPointer Mouse(Vec2 p, bool down, bool held, bool up) {
    GuiPointer m;
    m.id = -1;
    m.position = p;
    m.down = down;
    m.held = held;
    m.up = up;
    return m;
}
GuiPointer Finger(int id, Vec2 p, char phase) {  // 'b'egan, 'm'oved, 'e'nded, 'c'ancelled
    GuiPointer t;
    t.id = id;
    t.position = p;
    t.down = phase == 'b';
    t.held = phase == 'b' || phase == 'm';
    t.up = phase == 'e' || phase == 'c';
    t.canceled = phase == 'c';
    return t;
}

// Runs one GUI frame with the given pointers; `body` is one component's OnGUI.
void Frame(std::vector<GuiPointer> pointers, const std::function<void()>& body, uint64_t key = 1) {
    GuiDrawList().Clear();
    GuiPass::BeginFrame(std::move(pointers), {800, 480});
    GuiPass::BeginComponent(key);
    body();
    GuiPass::EndComponent();
    GuiPass::EndFrame();
}

const Texture* FakeTexture() { return Texture::White().get(); }

class ImmediateGui : public ::testing::Test {
protected:
    void SetUp() override { GuiPass::Reset(); }
};

}  // namespace

TEST_F(ImmediateGui, ButtonClicksOnReleaseInsideOnly) {
    const Rect r(100, 100, 80, 40);
    struct Case {
        const char* name;
        std::vector<std::vector<GuiPointer>> frames;
        std::vector<bool> clicked;  // per frame
    };
    const Case cases[] = {
        {"mouse click", {{Mouse({120, 110}, true, true, false)}, {Mouse({120, 110}, false, true, false)}, {Mouse({121, 111}, false, false, true)}},
         {false, false, true}},
        {"released outside", {{Mouse({120, 110}, true, true, false)}, {Mouse({300, 300}, false, false, true)}}, {false, false}},
        {"press outside, release inside", {{Mouse({10, 10}, true, true, false)}, {Mouse({120, 110}, false, false, true)}}, {false, false}},
        {"touch tap", {{Finger(3, {150, 130}, 'b')}, {Finger(3, {151, 130}, 'm')}, {Finger(3, {151, 131}, 'e')}}, {false, false, true}},
        {"touch cancelled", {{Finger(3, {150, 130}, 'b')}, {Finger(3, {150, 130}, 'c')}}, {false, false}},
        {"dragged out and back in", {{Finger(1, {150, 130}, 'b')}, {Finger(1, {500, 130}, 'm')}, {Finger(1, {150, 120}, 'e')}},
         {false, false, true}},
        // Scripted input can press and release within one frame: the click arrives next frame.
        {"down and up in one frame", {{Mouse({120, 110}, true, false, true)}, {}}, {false, true}},
        // ... and only on that next frame: a button that was not drawn then never gets it later.
        {"tap carried once", {{Mouse({120, 110}, true, false, true)}, {}, {}}, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuiPass::Reset();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            bool clicked = false;
            Frame(c.frames[f], [&] { clicked = GUI::Button(r, GUIContent("Go")); });
            EXPECT_EQ(clicked, c.clicked[f]) << "frame " << f;
        }
    }
}

TEST_F(ImmediateGui, TopmostControlTakesThePress) {
    // Two overlapping buttons in one component: the later one is on top.
    const Rect back(100, 100, 200, 100), front(150, 120, 50, 50);
    int backClicks = 0, frontClicks = 0;
    auto body = [&] {
        if (GUI::Button(back, GUIContent("back"))) ++backClicks;
        if (GUI::Button(front, GUIContent("front"))) ++frontClicks;
    };
    Frame({Finger(0, {160, 130}, 'b')}, body);
    Frame({Finger(0, {160, 130}, 'e')}, body);
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    // Outside the front button the back one gets it.
    Frame({Finger(0, {110, 110}, 'b')}, body);
    Frame({Finger(0, {110, 110}, 'e')}, body);
    EXPECT_EQ(backClicks, 1);

    // Across components GUI::depth decides: lower depth is on top whatever the call order.
    int aClicks = 0, bClicks = 0;
    auto twoComponents = [&](std::vector<GuiPointer> p) {
        GuiPass::BeginFrame(std::move(p), {800, 480});
        GuiPass::BeginComponent(10);
        GUI::depth = 0;
        if (GUI::Button(back, GUIContent("a"))) ++aClicks;
        GuiPass::EndComponent();
        GuiPass::BeginComponent(11);
        GUI::depth = 2;
        if (GUI::Button(back, GUIContent("b"))) ++bClicks;
        GuiPass::EndComponent();
        GuiPass::EndFrame();
    };
    twoComponents({Mouse({120, 120}, true, true, false)});
    twoComponents({Mouse({120, 120}, false, false, true)});
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 0);
}

TEST_F(ImmediateGui, SeveralFingersHoldSeveralControls) {
    const Rect left(0, 300, 100, 100), right(700, 300, 100, 100);
    bool l = false, r = false;
    auto body = [&] {
        l = GUI::RepeatButton(left, GUIContent("<"));
        r = GUI::RepeatButton(right, GUIContent(">"));
    };
    Frame({Finger(0, {50, 350}, 'b'), Finger(1, {750, 350}, 'b')}, body);
    Frame({Finger(0, {50, 350}, 'm'), Finger(1, {750, 350}, 'm')}, body);
    EXPECT_TRUE(l);
    EXPECT_TRUE(r);
    Frame({Finger(0, {50, 350}, 'e'), Finger(1, {750, 350}, 'm')}, body);
    Frame({Finger(1, {750, 350}, 'm')}, body);
    EXPECT_FALSE(l);
    EXPECT_TRUE(r);
    // The finger slides off: a repeat button stops while it is outside.
    Frame({Finger(1, {400, 350}, 'm')}, body);
    EXPECT_FALSE(r);
    // A finger that disappears without an end phase releases its control.
    Frame({}, body);
    Frame({Finger(1, {750, 350}, 'm')}, body);
    EXPECT_FALSE(r);
    EXPECT_FALSE(GUIUtility::AnyControlHeld());
}

TEST_F(ImmediateGui, DisabledControlsIgnorePointers) {
    bool clicked = false;
    auto body = [&] {
        GUI::enabled = false;
        clicked = GUI::Button(Rect(0, 0, 100, 100), GUIContent("x"));
    };
    Frame({Mouse({50, 50}, true, true, false)}, body);
    Frame({Mouse({50, 50}, false, false, true)}, body);
    EXPECT_FALSE(clicked);
}

TEST_F(ImmediateGui, GroupsOffsetAndClipControls) {
    bool inner = false;
    auto body = [&] {
        GUI::BeginGroup(Rect(200, 100, 100, 100));
        inner = GUI::Button(Rect(50, 50, 100, 40), GUIContent("half outside"));
        GUI::EndGroup();
    };
    // (260, 160) is group-local (60, 60): inside the button and the group.
    Frame({Mouse({260, 160}, true, true, false)}, body);
    Frame({Mouse({260, 160}, false, false, true)}, body);
    EXPECT_TRUE(inner);
    // (320, 160) is inside the button's rectangle but outside the group's clip.
    Frame({Mouse({320, 160}, true, true, false)}, body);
    Frame({Mouse({320, 160}, false, false, true)}, body);
    EXPECT_FALSE(inner);
    // Quads are placed in screen space and carry the group's clip.
    Frame({}, [] {
        GUI::BeginGroup(Rect(200, 100, 100, 100));
        GUI::DrawTexture(Rect(10, 20, 30, 40), FakeTexture());
        GUI::Label(Rect(10, 20, 300, 40), "Clipped text");
        GUI::EndGroup();
    });
    ASSERT_FALSE(GuiDrawList().quads.empty());
    for (auto& q : GuiDrawList().quads) {
        EXPECT_FLOAT_EQ(q.clip.x, 200);
        EXPECT_FLOAT_EQ(q.clip.xMax(), 300);
        EXPECT_GE(q.rect.x, 200);
    }
}

TEST_F(ImmediateGui, RotateAroundPivotTurnsClockwiseOnScreen) {
    GuiPass::BeginFrame({}, {800, 480});
    GuiPass::BeginComponent(1);
    const Vec2 pivot(100, 100);
    struct Case {
        float angle;
        Vec2 in, out;
    };
    // Screen y grows downwards, so +90 takes "right of the pivot" to "below the pivot".
    const Case cases[] = {
        {90, {110, 100}, {100, 110}}, {-90, {110, 100}, {100, 90}}, {180, {110, 105}, {90, 95}},
        {0, {123, 45}, {123, 45}},     {45, {110, 100}, {100 + 7.0710678f, 100 + 7.0710678f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        GUI::matrix = Mat4(1.f);
        GUIUtility::RotateAroundPivot(c.angle, pivot);
        Vec2 p = GUIUtility::GUIToScreenPoint(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-3);
        EXPECT_NEAR(p.y, c.out.y, 1e-3);
        Vec2 back = GUIUtility::ScreenToGUIPoint(p);
        EXPECT_NEAR(back.x, c.in.x, 1e-3);
        EXPECT_NEAR(back.y, c.in.y, 1e-3);
        // The pivot itself never moves.
        Vec2 piv = GUIUtility::GUIToScreenPoint(pivot);
        EXPECT_NEAR(piv.x, pivot.x, 1e-3);
        EXPECT_NEAR(piv.y, pivot.y, 1e-3);
    }
    // Rotations compose, and a pivot inside a group is relative to the group.
    GUI::matrix = Mat4(1.f);
    GUIUtility::RotateAroundPivot(30, pivot);
    GUIUtility::RotateAroundPivot(60, pivot);
    Vec2 p = GUIUtility::GUIToScreenPoint({110, 100});
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 110, 1e-3);
    GUI::matrix = Mat4(1.f);
    GUI::BeginGroup(Rect(50, 50, 200, 200));
    GUIUtility::RotateAroundPivot(90, {10, 10});      // screen pivot (60, 60)
    p = GUIUtility::GUIToScreenPoint({20, 10});       // screen (70, 60) before turning
    EXPECT_NEAR(p.x, 60, 1e-3);
    EXPECT_NEAR(p.y, 70, 1e-3);
    GUI::EndGroup();
    // Scaling about a pivot.
    GUI::matrix = Mat4(1.f);
    GUIUtility::ScaleAroundPivot({2, 3}, {100, 100});
    p = GUIUtility::GUIToScreenPoint({110, 110});
    EXPECT_NEAR(p.x, 120, 1e-3);
    EXPECT_NEAR(p.y, 130, 1e-3);
    GuiPass::EndComponent();
    GuiPass::EndFrame();
}

TEST_F(ImmediateGui, RotatedControlsHitTestInTheirTurnedShape) {
    // A long thin button turned by 90 degrees about its centre stands upright.
    const Rect r(100, 190, 200, 20);  // centre (200, 200)
    bool clicked = false;
    auto body = [&] {
        GUIUtility::RotateAroundPivot(90, {200, 200});
        clicked = GUI::Button(r, GUIContent("needle"));
        GUI::DrawTexture(r, FakeTexture());
        GUI::matrix = Mat4(1.f);
    };
    Frame({Mouse({200, 280}, true, true, false)}, body);  // on the turned button
    Frame({Mouse({200, 280}, false, false, true)}, body);
    EXPECT_TRUE(clicked);
    Frame({Mouse({280, 200}, true, true, false)}, body);  // where it was before turning
    Frame({Mouse({280, 200}, false, false, true)}, body);
    EXPECT_FALSE(clicked);
    // Its quads carry the rotation for the renderer.
    Frame({}, body);
    ASSERT_FALSE(GuiDrawList().quads.empty());
    const DrawQuad& q = GuiDrawList().quads.back();
    ASSERT_EQ(q.source, QuadSource::Texture);
    ASSERT_NE(q.transform, 0);
    Vec2 corner = GuiDrawList().Apply(q.transform, {300, 200});
    EXPECT_NEAR(corner.x, 200, 1e-3);
    EXPECT_NEAR(corner.y, 300, 1e-3);
}

TEST_F(ImmediateGui, DepthOrdersQuadsBetweenComponents) {
    // Component 1 (depth 2) is drawn first, component 2 (depth 1) last: on top.
    auto run = [](int firstDepth, int secondDepth) {
        GuiDrawList().Clear();
        GuiPass::BeginFrame({}, {800, 480});
        GuiPass::BeginComponent(21);
        GUI::depth = firstDepth;
        GUI::color = Color(1, 0, 0, 1);
        GUI::DrawTexture(Rect(0, 0, 10, 10), FakeTexture());
        GuiPass::EndComponent();
        GuiPass::BeginComponent(22);
        GUI::depth = secondDepth;
        GUI::color = Color(0, 0, 1, 1);
        GUI::DrawTexture(Rect(0, 0, 10, 10), FakeTexture());
        GuiPass::EndComponent();
        GuiPass::EndFrame();
    };
    auto firstColor = [] { return GuiDrawList().quads.front().color; };
    auto lastColor = [] { return GuiDrawList().quads.back().color; };
    run(1, 2);
    ASSERT_GE(GuiDrawList().quads.size(), 2u);
    EXPECT_EQ(firstColor(), Color(0, 0, 1, 1));  // depth 2 at the back
    EXPECT_EQ(lastColor(), Color(1, 0, 0, 1));
    run(2, 1);
    EXPECT_EQ(firstColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(lastColor(), Color(0, 0, 1, 1));
    // GUI state does not leak from one component to the next.
    GuiPass::BeginFrame({}, {800, 480});
    GuiPass::BeginComponent(31);
    GUI::color = Color(0, 1, 0, 0.5f);
    GUIUtility::RotateAroundPivot(40, {1, 1});
    GUI::enabled = false;
    GuiPass::EndComponent();
    GuiPass::BeginComponent(32);
    EXPECT_EQ(GUI::color, Color::White());
    EXPECT_EQ(GUI::matrix, Mat4(1.f));
    EXPECT_TRUE(GUI::enabled);
    GuiPass::EndComponent();
    GuiPass::EndFrame();
}

TEST_F(ImmediateGui, ACarriedTapIsDroppedWhenItsButtonIsNotDrawn) {
    const Rect r(100, 100, 80, 40);
    bool clicked = false;
    Frame({Mouse({120, 110}, true, false, true)}, [&] { clicked = GUI::Button(r, GUIContent("Go")); });
    Frame({}, [] {});  // the button is not drawn on the frame the tap is delivered
    Frame({}, [&] { clicked = GUI::Button(r, GUIContent("Go")); });
    EXPECT_FALSE(clicked);
}
