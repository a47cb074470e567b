// The garage as the player uses it: browsing, locks, paying with stars, the rewarded video,
// painting and the countdown of the time lock, on the real "Garage" scene.
#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/StartUp.h"
#include "game/core/Toast.h"
#include "game/localization/FPLocalization.h"
#include "fixture.h"
#include "tests/support/HeadlessEngine.h"

using namespace wf;

namespace {
// The defaults describe a helicopter with no lock at all, so a table row names just what it
// changes.
struct Rule {
    int stars = 0;
    bool mapLock = false;
    int map = 1;
    bool timeLock = false;
    float days = 1;
    bool dateLock = false;
};
Rule Car(int stars, bool mapLock = false, int map = 1, bool timeLock = false, float days = 1, bool dateLock = false) {
    // The values are matched to the fields of Rule by position, so the order here and in the
    // struct must stay the same.
    return {stars, mapLock, map, timeLock, days, dateLock};
}
// Here key says whether the unlock is already stored, and now and first are seconds on the same
// clock.
GarageLockState Evaluate(const Rule& r, bool key, bool map1, bool map2, double now, double first) {
    CarInfo c;
    c.StarToUnlock = r.stars;
    c.CompleteMapUnlock = r.mapLock;
    c.mapNubmerUnlock = r.map;
    c.TimeToUnlock = r.timeLock;
    c.TimeToUnlockDay = r.days;
    c.DateToUnlock = r.dateLock;
    return EvaluateLock(c, key, map1, map2, now, first);
}
// Looked up again on each call, because opening a scene replaces the camera and a kept pointer
// would dangle.
CamGarage* Garage() {
    GameObject* cam = GameObject::Find("Main Camera");
    return cam ? cam->GetComponent<CamGarage>() : nullptr;
}
// Browses with Next to helicopter `number`, letting each transition finish.
void BrowseTo(MenuFixture& f, int number) {
    // currentCar counts from 0 and number from 1, so BrowseTo(f, 4) stops at index 3. It moves
    // forward only and does nothing for a number already reached. The Garage scene must be open
    // and number must not exceed HeliLineup::Count(), since Next stays put on the last one.
    while (Garage()->currentCar + 1 < number) {
        Garage()->NextCar();
        // NextCar is ignored while a transition runs. 12 frames are 0.2 s, after which carStep is
        // back at 0.
        f.Frames(12);
    }
}
}  // namespace

TEST(GarageLocks, FirstMatchingLockWins) {
    // 48 h in seconds: 48 * 3600.
    const double wait = 172800.0;
    struct Case {
        const char* what;
        Rule car;
        bool key, map1, map2;
        double elapsed;
        GarageLock lock;
    } cases[] = {
        {"free", Car(0), false, false, false, 0, GarageLock::None},
        {"price, not paid", Car(15), false, false, false, 0, GarageLock::Stars},
        {"price, paid", Car(15), true, false, false, 0, GarageLock::None},
        {"map 1 not complete", Car(60, true, 1), true, false, true, 0, GarageLock::Map},
        {"map 1 complete opens without paying", Car(60, true, 1), false, true, false, 0, GarageLock::None},
        {"any other map number means map 2", Car(0, true, 7), false, true, false, 0, GarageLock::Map},
        {"time: one second before", Car(0, false, 0, true), false, false, false, wait - 1, GarageLock::Time},
        {"time: exactly the wait is still locked", Car(0, false, 0, true), false, false, false, wait, GarageLock::Time},
        {"time: one second after", Car(0, false, 0, true), false, false, false, wait + 1, GarageLock::None},
        {"time lock ignores the star price", Car(99, false, 0, true), false, false, false, wait + 1, GarageLock::None},
        {"date lock never opens", Car(0, false, 0, false, 1, true), true, true, true, 1e9, GarageLock::Date},
    };
    for (const Case& c : cases) {
        // The first launch is put at 1000 and not at 0, so a rule that looked at the current time
        // instead of the difference would fail the rows around the limit.
        GarageLockState s = Evaluate(c.car, c.key, c.map1, c.map2, 1000.0 + c.elapsed, 1000.0);
        // The casts let a failed comparison print the lock values as numbers.
        EXPECT_EQ(int(s.lock), int(c.lock)) << c.what;
    }
    // 2.5 * 172800 = 432000 s, of which 100 have passed, so 431900 are left.
    GarageLockState s = Evaluate(Car(0, false, 0, true, 2.5f), false, false, false, 100.0, 0.0);
    EXPECT_DOUBLE_EQ(s.timeLeft, 2.5 * wait - 100.0);  // units of 48 h, not of one day
}

TEST(GarageLocks, CountdownShowsWholeTotalHours) {
    EXPECT_EQ(CountdownText(1), "00 : 00 : 01");
    // Hours don't roll over into days: 172800 / 3600 = 48.
    EXPECT_EQ(CountdownText(172800), "48 : 00 : 00");
    // The fraction is dropped, and 3661 s = 1 h + 1 min + 1 s.
    EXPECT_EQ(CountdownText(3661.7), "01 : 01 : 01");
    // A countdown that has run out stays at zero instead of showing a negative time.
    EXPECT_EQ(CountdownText(-5), "00 : 00 : 00");
}

TEST(GarageLocks, FourthRotorAngleWrapsLikeTheOthers) {
    RotateHeliMenu r;
    r.rotateDegree4 = 359.f;
    // This one speed drives both angles checked below: 300 degrees/s for 1/60 s is 5 degrees. The
    // fourth angle goes 359 + 5 = 364 and wraps to 4, the second goes from 0 to 5.
    r.RotarSpeed2 = 300.f;
    // One 1/60 s step adds 5 degrees.
    wf::test::HeadlessEngine engine;
    // The frame sets the time step that Update reads. The component belongs to no scene, so Update
    // is then called by hand.
    Engine::Frame(1.f / 60.f);
    r.Update();
    EXPECT_NEAR(r.rotateDegree4, 4.f, 1e-3f);
    EXPECT_NEAR(r.rotateDegree2, 5.f, 1e-3f);
}

TEST_F(MenuFixture, GarageShowsTheSelectedHelicopterAndBrowsingKeepsTheLastUnlockedOne) {
    Prefs::SetInt("car", 1);
    Prefs::SetInt(HeliLineup::UnlockKey("car2"), 0);  // whatever storage held, 2 and 3 are open
    ASSERT_TRUE(Open("Garage"));
    CamGarage* g = Garage();
    ASSERT_NE(g, nullptr);
    // The list and the line-up must have the same length, because index currentCar stands for
    // helicopter currentCar + 1.
    ASSERT_EQ(g->allCars.size(), size_t(HeliLineup::Count()));
    EXPECT_EQ(Prefs::GetInt(HeliLineup::UnlockKey("car2")), 1);
    EXPECT_EQ(Prefs::GetInt(HeliLineup::UnlockKey("car3")), 1);
    // Index 0 is the stored helicopter 1.
    EXPECT_EQ(g->currentCar, 0);
    EXPECT_EQ(Text("carName"), FPLocalization::TS("heli_1"));

    BrowseTo(*this, 3);
    EXPECT_EQ(Config::CAR, 3);
    EXPECT_EQ(Prefs::GetInt("car"), 3);  // saved the moment it was shown
    BrowseTo(*this, 4);                   // star-locked
    // The display moves on to index 3, helicopter 4, while the selection stays with the last open
    // one.
    EXPECT_EQ(g->currentCar, 3);
    EXPECT_EQ(Config::CAR, 3);
    Frames(15);
    EXPECT_TRUE(Shown("Lock"));
    EXPECT_TRUE(Shown("BtStars"));
    // The expected text goes through the same localization calls as the game's, so the check
    // doesn't depend on the language.
    EXPECT_EQ(Text("txtStarU"), FPLocalization::Line({FPLocalization::TS("or"), " ", FPLocalization::Digits("15")}));

    // Previous on the first and Next on the last only click.
    BrowseTo(*this, HeliLineup::Count());
    const int last = g->currentCar;
    // A further Next has nowhere to go and must leave the index as it is, not wrap round to the
    // first.
    g->NextCar();
    Frames(12);
    EXPECT_EQ(g->currentCar, last);
}

TEST_F(MenuFixture, TransitionLocksBrowsingAndScalesTheNewHelicopterIn) {
    ASSERT_TRUE(Open("Garage"));
    CamGarage* g = Garage();
    g->NextCar();
    g->NextCar();  // same frame: ignored while the transition runs
    EXPECT_EQ(g->currentCar, 1);
    Frames(4);  // 4/60 s * 10 = 0.67: the new one is at 0.17 of its size
    EXPECT_NEAR(g->allCars[1]->transform()->localScale().x, 0.1667f, 0.02f);
    // With the 4 frames above this makes 12, enough to finish: the old helicopter is switched off
    // and the new one stands at full size.
    Frames(8);
    EXPECT_EQ(g->carStep, 0);
    EXPECT_FALSE(g->allCars[0]->activeSelf());
    EXPECT_FLOAT_EQ(g->allCars[1]->transform()->localScale().x, 1.f);
    // The first Previous goes from index 1 to 0, and the second finds nothing before the first
    // helicopter and stays there.
    g->PreviousCar();
    Frames(12);
    g->PreviousCar();
    Frames(12);
    EXPECT_EQ(g->currentCar, 0);
}

TEST_F(MenuFixture, StarsBuyAHelicopterOnlyWhenThereAreEnough) {
    // The star count lives both in memory and in storage, so the test sets the two alike before
    // the scene opens.
    Config::STARS = 10;
    Prefs::SetInt("stars", 10);
    ASSERT_TRUE(Open("Garage"));
    CamGarage* g = Garage();
    BrowseTo(*this, 4);
    Frames(15);
    Press("BtStars");
    ASSERT_NE(Config::myToast, nullptr);
    EXPECT_TRUE(Shown("Toast"));
    EXPECT_EQ(Config::myToast->text(), FPLocalization::TS("need_stars"));
    // A refused purchase must change nothing: the stars in memory and in storage, the unlock and
    // the selection are all checked.
    EXPECT_EQ(Config::STARS, 10);
    EXPECT_EQ(Prefs::GetInt("stars"), 10);
    EXPECT_EQ(Prefs::GetInt(HeliLineup::UnlockKey("car4")), 0);
    EXPECT_EQ(Config::CAR, 3);

    // Only the count in memory is raised, while storage still holds 10. The purchase pays from
    // memory and writes the result: 20 - 15 = 5 in both places.
    Config::STARS = 20;
    Press("BtStars");
    EXPECT_EQ(Config::STARS, 5);
    EXPECT_EQ(Prefs::GetInt("stars"), 5);
    EXPECT_EQ(Prefs::GetInt(HeliLineup::UnlockKey("car4")), 1);
    EXPECT_EQ(Config::CAR, 4);
    EXPECT_EQ(Prefs::GetInt("car"), 4);
    EXPECT_FALSE(Shown("Lock"));
    EXPECT_EQ(Text("txtStars"), FPLocalization::Digits("5"));
    // Browsing away and back: it stays bought.
    g->PreviousCar();
    Frames(12);
    g->NextCar();
    Frames(20);
    EXPECT_FALSE(Shown("Lock"));
    EXPECT_EQ(Config::CAR, 4);
}

// A purchase is one event on disk: the stars spent, the unlock and the selection are
// committed together, so a process killed at any moment never keeps the stars spent without
// the helicopter, nor the helicopter for free.
TEST_F(MenuFixture, APurchaseIsCommittedInOneTransaction) {
    const std::string db =
        (std::filesystem::temp_directory_path() / ("wf_garage_buy_" + std::to_string(::getpid()) + ".db")).string();
    std::filesystem::remove(db);
    // A store in a file replaces the fixture's in-memory one, because the test has to close it and
    // read it again.
    ASSERT_TRUE(Prefs::Open(db));
    Config::STARS = 20;
    Prefs::SetInt("stars", 20);
    // Commits the starting stars now, so that this write can't turn up among the commits counted
    // later.
    Prefs::Save();
    ASSERT_TRUE(Open("Garage"));
    BrowseTo(*this, 4);
    Frames(15);
    std::vector<std::pair<int, int>> commits;  // (stored stars, stored unlock) after each commit
    // Installed after browsing, which stores the selection as well. From here on the hook should
    // see the purchase and nothing else.
    Prefs::SetAfterCommitHook([&] {
        commits.emplace_back(Prefs::GetInt("stars"), Prefs::GetInt(HeliLineup::UnlockKey("car4")));
    });
    Press("BtStars");
    // Removed before the store is closed and reopened, and before the vector it captures by
    // reference goes away.
    Prefs::SetAfterCommitHook(nullptr);
    // ASSERT, because the next line reads commits[0].
    ASSERT_EQ(commits.size(), 1u) << "the purchase was written in several transactions";
    // At the one commit both halves are already in place: 20 - 15 = 5 stars and the unlock set to
    // 1.
    EXPECT_EQ(commits[0], std::make_pair(5, 1));
    Prefs::Close();
    // Reopening the file shows what reached the disk, not what was still held in memory.
    ASSERT_TRUE(Prefs::Open(db));
    EXPECT_EQ(Prefs::GetInt("stars"), 5);
    EXPECT_EQ(Prefs::GetInt(HeliLineup::UnlockKey("car4")), 1);
    EXPECT_EQ(Prefs::GetInt("car"), 4);
    Prefs::Close();
    std::filesystem::remove(db);
}

TEST_F(MenuFixture, RewardedVideoUnlocksAfterThePlaceholderEnds) {
    ASSERT_TRUE(Open("Garage"));
    BrowseTo(*this, 5);
    Frames(15);
    Press("BtVideo");
    Frames(1);
    ASSERT_TRUE(Shown("RewardedVideo"));
    // Starting the video gives nothing yet; the unlock comes with its end.
    EXPECT_EQ(Prefs::GetInt(HeliLineup::UnlockKey("car5")), 0);
    // 3.2 s are 192 frames, enough for the placeholder to end by itself. No button is pressed to
    // close it.
    Seconds(3.2f);
    EXPECT_FALSE(Shown("RewardedVideo"));
    EXPECT_EQ(Prefs::GetInt(HeliLineup::UnlockKey("car5")), 1);
    EXPECT_EQ(Config::CAR, 5);
    // A time lock is not what a video opens; the player may also skip the placeholder.
    BrowseTo(*this, 6);
    Frames(15);
    EXPECT_TRUE(Shown("LockTime"));
    EXPECT_FALSE(Shown("BtVideo"));
    BrowseTo(*this, 7);
    Frames(15);
    Press("BtVideo");
    // The placeholder needs this frame to appear, since Press fails on a button that isn't shown.
    Frames(1);
    Press("BtSkipVideo");
    Frames(2);
    EXPECT_FALSE(Shown("RewardedVideo"));
    // Skipping still counts as watched: helicopter 7 is unlocked and selected.
    EXPECT_EQ(Prefs::GetInt(HeliLineup::UnlockKey("car7")), 1);
    EXPECT_EQ(Config::CAR, 7);
}

TEST_F(MenuFixture, PaintIsStoredPerHelicopterAndForTheSelection) {
    ASSERT_TRUE(Open("Garage"));
    CamGarage* g = Garage();
    // One call writes the helicopter's own colour, the colour of the selection and the copy in
    // Config. The three lines below check one of each.
    g->SetColor(Color(0.2f, 0.4f, 0.6f, 1.f));
    EXPECT_FLOAT_EQ(Prefs::GetFloat("color-car1-g"), 0.4f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("color-g"), 0.4f);
    EXPECT_FLOAT_EQ(Config::COLORCAR.b, 0.6f);
    // Another helicopter keeps its own paint; coming back restores the first one's.
    BrowseTo(*this, 2);
    // Showing helicopter 2 selects it, so the selection's colour is overwritten with that
    // helicopter's own paint.
    EXPECT_NE(Prefs::GetFloat("color-g"), 0.4f);
    g->PreviousCar();
    Frames(12);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("color-g"), 0.4f);
    EXPECT_FLOAT_EQ(Config::COLORCAR.r, 0.2f);
}

TEST_F(MenuFixture, ColourWheelTouchPaintsTheShownHelicopter) {
    ASSERT_TRUE(Open("Garage"));
    CamGarage* g = Garage();
    // The wheel's right edge (hue 0) is pure red.
    const float r = g->sizeColorPickBigDIV2;
    Input::FeedTouchDown(0, Vec2(2 * r - 1, r));
    // The garage needs a frame with the finger down; an up fed straight after the down could hide
    // the touch.
    Frames(1);
    Input::FeedTouchUp(0, Vec2(2 * r - 1, r));
    Frames(1);
    EXPECT_NEAR(Config::COLORCAR.r, 1.f, 1e-3f);
    // One pixel inside the rim a trace of white remains, so green is close to 0 but not exactly 0.
    EXPECT_NEAR(Config::COLORCAR.g, 0.02f, 0.03f);
    EXPECT_NEAR(Prefs::GetFloat("color-car1-r"), 1.f, 1e-3f);
    // The centre is white; a touch elsewhere does not paint.
    EXPECT_NEAR(CamGarage::WheelColor(Vec2(0.5f, 0.5f)).g, 1.f, 1e-4f);
    // A copy taken before the second touch, to show that a point outside the wheel leaves the
    // paint alone.
    const Color before = Config::COLORCAR;
    Input::FeedTouchDown(0, Vec2(400, 300));
    Frames(1);
    Input::FeedTouchUp(0, Vec2(400, 300));
    Frames(1);
    EXPECT_EQ(Config::COLORCAR.g, before.g);
}

TEST_F(MenuFixture, TimeLockCountsDownFromTheStoredFirstLaunchAndOpens) {
    // First launch 48 h minus 3 s ago.
    const double now = 5e8;
    // The garage reads this clock instead of the real one. It starts at a fixed moment and moves
    // on with the engine's unscaled time, so the test needs neither today's date nor a 48 h wait.
    CamGarage::clock = [&] { return now + Time::unscaledTime(); };
    // Stored before the scene opens, so the garage starts with it: 3 s of the wait remain.
    Prefs::SetString("secfirstlaunch", std::to_string(now - 172800.0 + 3.0));
    ASSERT_TRUE(Open("Garage"));
    CamGarage* g = Garage();
    BrowseTo(*this, 6);
    Frames(15);
    EXPECT_TRUE(Shown("LockTime"));
    EXPECT_EQ(Config::CAR, 3);  // the last open one browsed past
    const std::string shown = Text("txtTimeUnlock");
    EXPECT_TRUE(shown == FPLocalization::Digits("00 : 00 : 03") || shown == FPLocalization::Digits("00 : 00 : 02")) << shown;
    Seconds(1.f);
    // The expected text is worked out from the garage's own TimeLeft, so the check holds whichever
    // second the countdown has reached.
    EXPECT_EQ(Text("txtTimeUnlock"), FPLocalization::Digits(CountdownText(g->TimeLeft)));
    EXPECT_LT(g->TimeLeft, 3.0);
    // Together with the second above this is more than the 3 s that were left. The lock opens
    // while its helicopter is on display, and that helicopter becomes the selection without any
    // further browsing.
    Seconds(3.f);
    EXPECT_FALSE(Shown("LockTime"));
    EXPECT_EQ(Config::CAR, 6);
}

TEST_F(MenuFixture, MissingFirstLaunchCountsAsLongAgo) {
    ASSERT_TRUE(Open("Garage"));
    Prefs::DeleteKey("secfirstlaunch");
    // The open garage already holds a first launch of its own, so deleting the stored key isn't
    // enough. At 0 the 48 h lie far in the past and helicopter 6 is open.
    Garage()->TimeFirstLaunch = 0;
    BrowseTo(*this, 6);
    Frames(15);
    EXPECT_FALSE(Shown("LockTime"));
    EXPECT_EQ(Config::CAR, 6);
}

TEST_F(MenuFixture, MapLockedHelicopterOpensWithItsMapWithoutPaying) {
    ASSERT_TRUE(Open("Garage"));
    BrowseTo(*this, 8);
    Frames(2);
    EXPECT_TRUE(Shown("LockMap"));
    EXPECT_FALSE(Shown("BtVideo"));
    EXPECT_FALSE(Shown("BtStars"));
    EXPECT_EQ(Text("txtMapUnlock"), FPLocalization::TS("map_unlock_p2"));
    // The flag is changed while helicopter 8 is on display, so the test steps away and back to
    // have its lock judged again.
    checkCompleteLevels::map1Complete = true;
    Garage()->PreviousCar();
    Frames(12);
    Garage()->NextCar();
    Frames(15);
    EXPECT_FALSE(Shown("Lock"));
    EXPECT_EQ(Config::CAR, 8);
    // The balance was 0 from the start, so the unlock was neither paid for nor booked as a debt.
    EXPECT_EQ(Config::STARS, 0);
}

TEST_F(MenuFixture, BackReturnsToTheMenuAndPlayToTheLastMap) {
    ASSERT_TRUE(Open("Garage"));
    Press("BtBack");
    Frames(2);
    EXPECT_EQ(SceneName(), "Menu");
    ASSERT_TRUE(Open("Garage"));
    // This static carries the last map from scene to scene. SetUp leaves it at 0, so the test sets
    // it in place of an earlier flight, and the garage's Play button then loads map 2.
    Menu46::mapNubmer = 2;
    Press("BtPlayGarage");
    Frames(2);
    EXPECT_EQ(SceneName(), "FreeFlight2");
}
