// Touch-zone buttons and pads, and the release stack for lost fingers.
#include "fixture.h"
#include "game/controls/GuiButton.h"
#include "game/controls/GuiPad.h"
#include "game/controls/MutiTouchController.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

namespace {
Touch T(int finger, float x, float y, TouchPhase ph) {
    Touch t;
    t.fingerId = finger;
    t.position = Vec2(x, y);
    t.phase = ph;
    return t;
}
constexpr auto B = TouchPhase::Began;
constexpr auto M = TouchPhase::Moved;
constexpr auto S = TouchPhase::Stationary;
constexpr auto E = TouchPhase::Ended;
constexpr auto C = TouchPhase::Canceled;
}  // namespace

TEST(TouchZoneButton, PressHoldReleaseAndFingerTakeOver) {
    struct Step {
        Touch t;
        // Expected state after the step: 0 idle, 1 just pressed, 2 held, 5 released. The finger is
        // -1 until a press and is still remembered at status 5.
        int status, finger;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"press, hold, move, release",
         {{T(1, 110, 110, B), 1, 1}, {T(1, 110, 110, S), 2, 1}, {T(1, 150, 120, M), 2, 1}, {T(1, 150, 120, E), 5, 1}}},
        {"cancel counts as release", {{T(1, 110, 110, B), 1, 1}, {T(1, 110, 110, C), 5, 1}}},
        {"begins outside: ignored", {{T(1, 10, 10, B), 0, -1}, {T(1, 10, 10, S), 0, -1}}},
        {"moving into the zone does not press", {{T(1, 110, 110, M), 0, -1}}},
        {"other finger's moves are ignored", {{T(1, 110, 110, B), 1, 1}, {T(2, 300, 300, E), 1, 1}}},
        {"second finger pressing inside takes over",
         {{T(1, 110, 110, B), 1, 1}, {T(1, 110, 110, S), 2, 1}, {T(2, 180, 180, B), 1, 2}, {T(1, 110, 110, E), 1, 2},
          {T(2, 180, 180, E), 5, 2}}},
        {"the zone's right and top edges are outside", {{T(1, 200, 150, B), 0, -1}, {T(1, 150, 200, B), 0, -1}}},
    };
    for (auto& k : cases) {
        // A new button for each case, because status and finger carry over from one touch to the
        // next.
        GuiButton b;
        // Covers 100 up to but not including 200 on both axes, which is why touches at exactly 200
        // do not press.
        b.touchZone = Rect(100, 100, 100, 100);
        int i = 0;
        for (auto& s : k.steps) {
            b.UpdateMe(s.t);
            EXPECT_EQ(b.status, s.status) << k.name << " step " << i;
            EXPECT_EQ(b.lastFingerId, s.finger) << k.name << " step " << i;
            ++i;
        }
    }
}

TEST(TouchZoneButton, PressRemembersQuarterAndInactiveButtonIgnoresTouches) {
    GuiButton b;
    b.touchZone = Rect(100, 100, 100, 100);
    // The zone's centre is (150, 150). Here x 120 is left of it, and y 180 gives up == false: up
    // stands for the half with the smaller y, as the press at y 110 confirms.
    b.UpdateMe(T(1, 120, 180, B));
    EXPECT_TRUE(b.left);
    EXPECT_FALSE(b.up);
    b.UpdateMe(T(2, 190, 110, B));
    EXPECT_FALSE(b.left);
    EXPECT_TRUE(b.up);

    // Brings the button to status 2 first, so that a kept status differs from both a reset (0) and
    // a new press (1).
    b.UpdateMe(T(2, 190, 110, S));
    ASSERT_EQ(b.status, 2);
    // Writing the field only blocks input. The release of finger 2 is lost as well, so the button
    // stays held until setActive(false) clears status and finger.
    b.isActive = false;  // ignores everything and keeps its status
    b.UpdateMe(T(2, 190, 110, E));
    b.UpdateMe(T(3, 150, 150, B));
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(b.lastFingerId, 2);
    b.setActive(false);  // deactivating through the call resets it
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.lastFingerId, -1);
}

TEST(TouchZoneButton, RectButtonTakesItsZoneFromItsRect) {
    GuiButtonRect r;
    r.myRect = Rect(10, 20, 30, 40);
    // StartMe has to switch the button on again as well as copy myRect into touchZone.
    r.isActive = false;
    r.StartMe();
    EXPECT_TRUE(r.isActive);
    EXPECT_EQ(r.touchZone, Rect(10, 20, 30, 40));
    // An empty rectangle never reacts (the map button's layout).
    r.myRect = Rect(700, 400, 0, 0);
    // StartMe must run again, since touchZone is a copy. With zero width the excluded right edge
    // coincides with the left one, so even the corner point misses.
    r.StartMe();
    r.UpdateMe(T(1, 700, 400, B));
    EXPECT_EQ(r.status, 0);
}

TEST(TouchZonePad, NormalisedPositionIsClampedToTheZone) {
    GuiPad p;
    p.touchZone = Rect(0, 0, 200, 100);
    // Half sizes and centre are set by hand here and must agree with the zone, because the
    // position is the distance from guiCenter divided by them: (150-100)/100 = 0.5 and (75-50)/50
    // = 0.5.
    p.touchZoneWDiv2 = 100;
    p.touchZoneHDiv2 = 50;
    p.guiCenter = Vec2(100, 50);
    p.UpdateMe(T(4, 150, 75, B));
    EXPECT_EQ(p.status, 1);
    EXPECT_NEAR(p.position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.position.y, 0.5f, 1e-5f);
    // Unclamped this would be (500-100)/100 = 4 and (-300-50)/50 = -7. The finger keeps control
    // outside the zone, and each axis is limited to -1..1.
    p.UpdateMe(T(4, 500, -300, M));  // dragged far outside
    EXPECT_EQ(p.status, 2);
    EXPECT_FLOAT_EQ(p.position.x, 1.f);
    EXPECT_FLOAT_EQ(p.position.y, -1.f);
    // With Normalize off the raw touch position is passed through, neither scaled nor clamped.
    p.Normalize = false;
    p.UpdateMe(T(4, 12, 34, M));
    EXPECT_EQ(p.position, Vec2(12, 34));
}

struct StickFixture : ControlsFixture {
    GuiPadXY* pad = nullptr;
    void SetUp() override {
        ControlsFixture::SetUp();
        nlohmann::json scene = {
            {"name", "T"},
            {"objects", {{{"name", "LeftPad"}, {"position", {0.25, 0.5, 0}}, {"components", {{{"type", "GuiPadXY"}}}}}}}};
        ASSERT_TRUE(Load(scene));
        pad = GameObject::Find("LeftPad")->GetComponent<GuiPadXY>();
        pad->StartMe(200.f);  // centred at (200, 240) on 800 x 480
        // A static flag shared by all tests; while it is false the pad ignores touches, so it is
        // set for each one.
        HelicopterController::canControl = true;
    }
};

TEST_F(StickFixture, KnobFollowsTheFingerWithinItsCircleAndReturnsOnRelease) {
    // A 200 pixel pad around (200, 240) starts 100 pixels to the left and below, and its knob is a
    // quarter of its width.
    EXPECT_EQ(pad->touchZone, Rect(100, 140, 200, 200));
    EXPECT_FLOAT_EQ(pad->mobilePadWidth, 50.f);
    pad->UpdateMe(T(1, 250, 240, B));
    // 50 pixels right of the centre over a half width of 100 gives 0.5; the knob offset itself
    // stays in pixels.
    EXPECT_NEAR(pad->position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(pad->cercleMobilePad.x, 50.f, 1e-4f);
    // The finger is (200, 200) from the centre. The reported position clamps per axis to (1, 1),
    // while the drawn knob is held on the circle, so the two differ on diagonals.
    pad->UpdateMe(T(1, 400, 440, M));  // far out on the diagonal
    EXPECT_FLOAT_EQ(pad->position.x, 1.f);
    EXPECT_FLOAT_EQ(pad->position.y, 1.f);
    EXPECT_NEAR(glm::length(pad->cercleMobilePad), pad->cercleMobilePadRayon, 1e-3f);
    EXPECT_NEAR(pad->MobilePadRect.center().x, 200.f + pad->cercleMobilePad.x, 1e-3f);
    pad->isCircle = false;  // square pads clamp into the zone instead
    pad->UpdateMe(T(1, 400, 440, M));
    // In square mode the 200 pixel offset is cut to the half width of 100 on each axis separately.
    EXPECT_NEAR(pad->cercleMobilePad.x, 100.f, 1e-4f);
    EXPECT_NEAR(pad->cercleMobilePad.y, 100.f, 1e-4f);
    pad->UpdateMe(T(1, 400, 440, E));
    EXPECT_EQ(pad->status, 5);
    EXPECT_EQ(pad->position, Vec2(0.f));
    EXPECT_EQ(pad->cercleMobilePad, Vec2(0.f));
}

TEST_F(StickFixture, LockedControlsAndResumeLeaveThePadNeutral) {
    HelicopterController::canControl = false;
    pad->UpdateMe(T(1, 250, 240, B));
    EXPECT_EQ(pad->status, 0);
    HelicopterController::canControl = true;
    pad->UpdateMe(T(1, 250, 240, B));
    ASSERT_EQ(pad->status, 1);
    // Pausing alone changes nothing; it is the resume call with false that drops the finger and
    // centres the pad.
    pad->OnApplicationPause(true);
    EXPECT_EQ(pad->status, 1);
    pad->OnApplicationPause(false);
    EXPECT_EQ(pad->status, 0);
    EXPECT_EQ(pad->lastFingerId, -1);
    EXPECT_EQ(pad->position, Vec2(0.f));
}

namespace {
struct Released : IPointerRelease {
    int n = 0;
    void OnRelease() override { ++n; }
};
}  // namespace

TEST(ReleaseStack, LostFingersAreReleasedNewestFirstOnceAtMostOneFingerRemains) {
    // The stack is static and could still hold entries from an earlier test.
    MutiTouchController::Clear();
    Released a, b;
    MutiTouchEX::Push(&a);
    MutiTouchEX::Push(&b);
    // A repeated push neither adds an entry nor moves it to the top. Otherwise a, not b, would be
    // the newest and be released first below.
    MutiTouchEX::Push(&a);  // already there
    EXPECT_EQ(MutiTouchController::Count(), 2);
    // The argument is the number of fingers still down. With two or more, nothing is released.
    MutiTouchController::ReleaseLost(2);  // two fingers still down
    EXPECT_EQ(a.n + b.n, 0);
    MutiTouchController::ReleaseLost(3);
    EXPECT_EQ(a.n + b.n, 0);
    MutiTouchController::ReleaseLost(1);  // one finger lifted without its pointer-up
    EXPECT_EQ(b.n, 1);
    EXPECT_EQ(a.n, 0);
    MutiTouchController::ReleaseLost(1);  // one finger on one control: fine
    EXPECT_EQ(a.n, 0);
    MutiTouchController::ReleaseLost(0);
    EXPECT_EQ(a.n, 1);
    // An empty stack also means no pointers to the local objects a and b outlive this test.
    EXPECT_EQ(MutiTouchController::Count(), 0);
}
