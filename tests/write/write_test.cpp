// The in-flight text layer, headless: typewriter timing, goal line and arrow, score lines by
// mission kind, end message with its explanation, and what an instruction hides.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GUIStyle.h"
#include "engine/render/Texture.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "game/localization/FPLocalization.h"
#include "game/localization/TextTables.h"
#include "game/missions/NoEscapeRocket.h"
#include "game/screens/Write.h"

namespace {

// Drives the in-flight text layer on a headless engine and checks what it would draw: letters
// shown against elapsed frames, rectangles, colours, and quads in the GUI draw list. The fixture
// builds the surroundings in order: engine, settings, skin, texts, mission list, a player, then
// the component on the camera. Tests call the layer's setters or write static Config values, step
// frames, and read its public state back. Rectangles are read after at least one frame, because
// the setter alone does not lay the text out. Config outlives each engine, so TearDown resets it.
struct WriteTest : ::testing::Test {
    Write* w = nullptr;
    wf::GameObject* player = nullptr;
    std::shared_ptr<wf::GUISkin> skin;

    void Start(const std::string& lang) {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.lang = lang;
        wf::Engine::Init(o);
        Config::ResetForTests();
        // Config::guiskin receives the bare pointer from get(), so the fixture's shared_ptr is
        // what keeps the skin alive while frames are drawn.
        skin = wf::GUISkin::Load("MainGui");
        Config::guiskin = skin.get();
        wf::GameObject::Create("Localization")->AddComponent<FPLocalization>();
        InitMissions::setAllMissions();
        player = wf::GameObject::Create("Player");
        w = wf::GameObject::Create("Main Camera")->AddComponent<Write>();
        Config::showGUI = true;
    }
    void SetUp() override { Start("en"); }
    // Static state survives the engine: without these resets the language and mission of one test
    // would leak into the next.
    void TearDown() override {
        wf::Engine::Shutdown();
        wf::Application::SetForcedLanguage("");
        Config::ResetForTests();
    }
    // The step is fixed, so frame counts stand for time: 60 frames are one second, whatever the
    // speed of the machine.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(1.f / 60.f);
    }
    // Counts code points, not bytes, so that an accented letter counts as one.
    size_t Shown() const { return l10n::ToUtf32(w->InstructionShown()).size(); }
    void Mission(int id) {
        // Mission ids start at 1 and the list at 0: mission 3 is AllMissions[2].
        Config::currentMISSION = &Config::AllMissions[size_t(id - 1)];
        Config::MissionStep = Config::mstepInGame;
    }
};

// Long enough that a five-second instruction runs out before the last letter.
const std::string kHundred(100, 'x');

}  // namespace

TEST_F(WriteTest, TypewriterWaitsForItsDelayThenTypesOneLetterAtATime) {
    w->InstructionMsg(kHundred, 0, 1);
    Frames(59);  // just under 1 s
    EXPECT_EQ(Shown(), 0u);
    EXPECT_TRUE(w->isInstruction);
    size_t last = 0;
    // With the 59 frames before, 95 frames have passed, or 1.58 s. Less the 1 s delay that leaves
    // about 0.58 s of typing, for which 8 to 11 letters are accepted.
    for (int f = 0; f < 36; ++f) {  // 0.6 s of typing
        Frames(1);
        EXPECT_LE(Shown(), last + 1) << "at most one letter per frame";
        last = Shown();
    }
    EXPECT_GE(Shown(), 8u);
    EXPECT_LE(Shown(), 11u);
    Frames(60 * 20);  // without a duration it stays until ended, every letter shown
    EXPECT_TRUE(w->isInstruction);
    EXPECT_EQ(w->InstructionShown(), kHundred);
    w->InstructionEnd();
    EXPECT_FALSE(w->isInstruction);
}

TEST_F(WriteTest, TimedInstructionClosesBeforeALongTextIsTyped) {
    w->InstructionMsg(kHundred, 5, 1);
    // The duration runs from the call and includes the delay: at 297 frames (4.95 s) the text is
    // still up, at 303 (5.05 s) it is gone. Typing has had just under 4 s by then, hence more than
    // 50 letters but not the hundred.
    Frames(60 * 5 - 3);
    EXPECT_TRUE(w->isInstruction);
    const size_t typed = Shown();
    EXPECT_GT(typed, 50u);
    EXPECT_LT(typed, 100u);
    Frames(6);
    EXPECT_FALSE(w->isInstruction);
}

TEST_F(WriteTest, LettersAreWholeCharacters) {
    // Four characters in nine bytes (2, 2, 3 and 2), so cutting by bytes would show broken text on
    // some frame.
    w->InstructionMsg("Éé€ж", 0, 0);
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        // Never half a UTF-8 sequence.
        EXPECT_EQ(l10n::ToUtf8(l10n::ToUtf32(w->InstructionShown())), w->InstructionShown());
    }
    EXPECT_EQ(w->InstructionShown(), "Éé€ж");
}

TEST_F(WriteTest, GoalLineColoursAndLayout) {
    w->ecrireTopLeft("Go", 1, false);
    EXPECT_EQ(w->colorTopLeft, w->colorRouge);
    w->ecrireTopLeft("Go", 3, false);
    EXPECT_EQ(w->colorTopLeft, w->colorRouge);  // unknown colour keeps the previous one
    w->ecrireTopLeft("Go", 2, false);
    EXPECT_EQ(w->colorTopLeft, w->colorVert);
    w->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 0, false);
    EXPECT_EQ(w->colorTopLeft, wf::Color::White());
    Frames(1);
    // A copy, so the first layout can still be compared after the ratio changes below.
    const wf::Rect g = w->labelRectTopLeft;
    EXPECT_NEAR(g.x + g.width, float(wf::Screen::width()), 0.5f);  // right-aligned on the screen
    EXPECT_FLOAT_EQ(g.y, Config::HeightRatio * 12);
    EXPECT_GT(g.width, 100.f);

    // Twice the ratio: the layout is recomputed at the next set, with twice the font size.
    Config::WidthRatio = 2;
    w->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 0, false);
    Frames(1);
    // The bound is 1.6 rather than 2, leaving slack in how the height follows the font size.
    EXPECT_GT(w->labelRectTopLeft.height, g.height * 1.6f);
}

TEST_F(WriteTest, ArrowTurnsTowardsTheTarget) {
    auto tex = wf::Texture::White();
    w->RadarTexture = tex;
    wf::GameObject* beacon = wf::GameObject::Create("Beacon");
    player->transform()->SetPosition({0, 0, 0});
    struct Case { wf::Vec3 at; float angle; };
    // The player stands at the origin, so a target along +z is straight ahead (0), +x is to the
    // right (90) and -x to the left (-90).
    for (Case c : {Case{{0, 0, 50}, 0.f}, Case{{50, 0, 0}, 90.f}, Case{{-50, 0, 0}, -90.f}}) {
        beacon->transform()->SetPosition(c.at);
        w->ecrireTopLeft("Go", 0, true);
        Frames(2);
        EXPECT_NEAR(w->myParam2Point.angleXZ, c.angle, 0.01f);
        // The arrow sits just left of the text.
        EXPECT_NEAR(w->radarRectTopLeft.x, w->labelRectTopLeft.x - 0.9f * w->radarRectTopLeft.width, 0.01f);
        const wf::DrawList& dl = wf::GuiDrawList();
        const wf::DrawQuad* arrow = nullptr;
        // Finds the arrow by its texture; if several quads carry it, the last one drawn is kept.
        for (const auto& q : dl.quads)
            if (q.texture == tex.get()) arrow = &q;
        ASSERT_NE(arrow, nullptr);
        // A point right of the pivot goes below it for +90 (clockwise on screen).
        const wf::Vec2 pivot(w->radarRectTopLeft.x + w->radarCenter.x, w->radarRectTopLeft.y + w->radarCenter.y);
        // Screen y grows downwards. For +90 the point 10 to the right of the pivot lands 10 below
        // it, and atan2(10, 0) gives 90 again, so the drawn angle compares directly with the
        // computed one.
        const wf::Vec2 p = dl.Apply(arrow->transform, pivot + wf::Vec2(10, 0));
        const float a = std::atan2(p.y - pivot.y, p.x - pivot.x) * 57.29578f;
        EXPECT_NEAR(a, c.angle, 0.5f);
    }
}

TEST_F(WriteTest, ScoreLinesByMissionKind) {
    // The s values go to currentScore, currentScore2 and currentScore3, and win to winScore, which
    // is text. In the second row of mission 3 the current distance comes from win and the maximum
    // from s1, where 12.25 prints as 12.2; an s1 of -1 turns both into dashes. Mission 1 shows its
    // star line when s3 is 1 and leaves it empty when s3 is 0.
    struct Case {
        int id;
        float s1, s2, s3;
        std::string win;
        std::string line1, line2;
    };
    const Case cases[] = {
        {4, 0, 0, 0, "12.5", "Time : 12.5 s", "Ring touched : No"},
        {4, 1, 0, 0, "12.5", "Time : 12.5 s", "Ring touched : Yes"},
        {3, -1, 0, 0, "0", "Distance : -- m", "Max distance : -- m"},
        {3, 12.25f, 0, 0, "8.1", "Distance : 8.1 m", "Max distance : 12.2 m"},
        {10, 4, 0, 0, "", "Objects destroyed: 4 / 9", ""},
        {1, 1, 0, 0, "", "", ""},
        {1, 1, 0, 1, "", "Stars collected: 1 / 2", ""},
        {2, 2, 0, 0, "", "Stars collected: 2 / 2", ""},
        {5, 1, 1, 0, "", "Stars collected: 1 / 2", "Above the fire : Yes"},
        {6, 0, 0, 0, "3.5", "Time : 3.5 s", "Backwards : No"},
        {7, 1, 0, 0, "", "Stars collected: 1 / 2", ""},
        {13, 1, 0, 1, "", "Stars collected: 1 / 1", "Right side up : No"},
        {17, 2, 0, 0, "", "Gangsters stopped: 2 / 3", ""},
        {20, 1, 0, 0, "", "Gangsters stopped: 1 / 2", ""},
        {36, 0, 0, 0, "20.5", "Capture: 0%", "Time : 20.5 s"},
    };
    for (const Case& c : cases) {
        Mission(c.id);
        Config::currentScore = c.s1;
        Config::currentScore2 = c.s2;
        Config::currentScore3 = c.s3;
        Config::winScore = c.win;
        const auto s = w->CurrentScoreLines();
        EXPECT_EQ(s.line1, c.line1) << "mission " << c.id;
        EXPECT_EQ(s.line2, c.line2) << "mission " << c.id;
    }
    // Follow distance colours: warning from opt1, danger from opt2.
    Mission(3);
    // Not negative, so the distance in winScore is shown instead of the dashes seen in the table
    // above.
    Config::currentScore = 1;
    for (auto [win, col] : {std::pair{"10", wf::Color::White()}, std::pair{"36", wf::Color{0.9f, 0.46f, 0.17f, 1}},
                            std::pair{"50", wf::Color{0.9f, 0.18f, 0.18f, 1}}}) {
        Config::winScore = win;
        EXPECT_EQ(w->CurrentScoreLines().color1, col) << win;
    }
    // From here on the lines take their end-of-mission form: winScore becomes the maximum and the
    // second line goes empty.
    w->changeTextFin();
    Config::winScore = "12.3";
    EXPECT_EQ(w->CurrentScoreLines().line1, "Max distance : 12.3 m");
    EXPECT_EQ(w->CurrentScoreLines().line2, "");
}

TEST_F(WriteTest, ThePushOffCountsItsVehiclesTheCaptureChaseOfTheSameKindDoesNot) {
    // Both kinds outside the catalogue share the number 25.
    OneMission kind;
    // Type and opt2 stay the same for both checks; what tells the two missions apart is the
    // NoescapeMain component on the object named Mission.
    kind.Type = Config::typeNoEscape;
    kind.opt2 = 3;
    Config::currentMISSION = &kind;
    Config::MissionStep = Config::mstepInGame;
    Config::currentScore = 2;
    wf::GameObject* mission = wf::GameObject::Create("Mission");
    EXPECT_EQ(w->CurrentScoreLines().line1, "") << "a capture chase";
    mission->AddComponent<NoescapeMain>();
    EXPECT_EQ(w->CurrentScoreLines().line1, "Gangsters stopped: 2 / 3");
    // The mission is a local of this test, so the static pointer must let go of it before TearDown
    // runs.
    Config::currentMISSION = nullptr;
}

TEST_F(WriteTest, ScoreLinesSitUnderTheGoalLineOnlyWhileAMissionRuns) {
    w->ecrireTopLeft("Go", 0, false);
    Mission(2);
    Config::currentScore = 1;
    // Has to come after Mission(), which sets the step to in-game.
    Config::MissionStep = Config::mstepNone;
    Frames(1);
    EXPECT_FLOAT_EQ(w->labelRectLeft.height, 0.f);
    Config::MissionStep = Config::mstepInGame;
    Frames(1);
    const wf::Rect g = w->labelRectTopLeft, s = w->labelRectLeft;
    // The gap scales with the height ratio, like the goal line's own top margin.
    EXPECT_FLOAT_EQ(s.y, g.y + g.height + Config::HeightRatio * 6);
    EXPECT_NEAR(s.x + s.width, float(wf::Screen::width()), 0.5f);
}

TEST_F(WriteTest, InstructionHidesGoalAndScoreButNotTheAlert) {
    w->ecrireTopLeft("Go", 0, false);
    w->ecrireLimit(true, "Bonus star found (1 / 10)");
    w->InstructionMsg("Hello", 0, 0);
    Frames(1);
    EXPECT_FALSE(w->initLabelTopLeft);  // the goal line was not laid out: not drawn
    // Baseline with goal and score hidden; the two later counts are compared with it.
    const size_t withAlertOnly = wf::GuiDrawList().quads.size();
    EXPECT_GT(withAlertOnly, 10u);  // the alert's glyphs
    w->InstructionEnd();
    Frames(1);
    EXPECT_TRUE(w->initLabelTopLeft);
    EXPECT_GT(wf::GuiDrawList().quads.size(), withAlertOnly);
    // What remains is the two-letter goal line, which takes fewer quads than the long alert did.
    w->ecrireLimit(false, "");
    Frames(1);
    EXPECT_LT(wf::GuiDrawList().quads.size(), withAlertOnly);
}

TEST_F(WriteTest, EndMessageCarriesTheExplanationUntilCleared) {
    // Flag and text are both set before ecrireMission, which joins them into msgMission during the
    // call: the result is checked before a frame has run.
    w->hasFailedExplication = true;
    w->failedExplication = FPLocalization::TS("failed_water");
    w->InstructionMsg("typing", 0, 0);
    w->ecrireMission(FPLocalization::TS("mission_fail"), 1);
    EXPECT_FALSE(w->isInstruction);
    EXPECT_EQ(w->msgMission, "Mission failed\nThe helicopter crashed into the water.");
    EXPECT_EQ(w->colorMission, w->colorRouge);
    Frames(1);
    EXPECT_GT(w->labelRectMission.height, 50.f);  // two lines
    // Clears the text but not the flag, so the next ecrireMission meets a set flag with an empty
    // explanation and must add no second line.
    w->Clear();
    EXPECT_TRUE(w->failedExplication.empty());
    EXPECT_TRUE(w->hasFailedExplication);  // left to the scripts
    EXPECT_FALSE(w->labelMission);
    w->ecrireMission(FPLocalization::TS("mission_complete"), 0);
    EXPECT_EQ(w->msgMission, "Mission complete!");  // no empty explanation line
}

TEST_F(WriteTest, PauseTitleNamesTheMission) {
    w->ecrirePause();
    Frames(1);
    // The title is compared by width: saved here without a running mission, it must grow once the
    // mission's name is added.
    const float free = w->labelRectPause.width;
    w->clearPause();
    Config::MissionStep = Config::mstepInGame;
    w->ecrirePause();
    Frames(1);
    EXPECT_GT(w->labelRectPause.width, free);  // "Pause : Mission"
}

// The empty SetUp lets each test choose its language through Start(); the inherited TearDown shuts
// down the engine started last.
struct WriteWholeText : WriteTest {
    void SetUp() override {}
};

TEST_F(WriteWholeText, ChineseArabicKoreanJapaneseShowInstructionsWhole) {
    // Each language gets an engine of its own, shut down at the end of the pass. The English start
    // after the loop shows that the flag does not stick, and leaves TearDown an engine to close.
    for (const char* lang : {"zh", "ar", "ko", "ja"}) {
        Start(lang);
        EXPECT_TRUE(w->isArabic) << lang;
        EXPECT_EQ(w->waitTime, 0.f);
        const std::string msg = FPLocalization::Item("level_help_message_rings", 0);
        // The half-second delay is 30 frames: nothing is shown at 29, the whole text at 31.
        w->InstructionMsg(msg, 0, 0.5f);
        Frames(29);
        EXPECT_EQ(w->InstructionShown(), "") << lang;
        Frames(2);
        EXPECT_EQ(w->InstructionShown(), msg) << lang;
        wf::Engine::Shutdown();
    }
    Start("en");
    EXPECT_FALSE(w->isArabic);
}

TEST_F(WriteWholeText, ArabicScoreLinesReadRightToLeft) {
    Start("ar");
    Mission(2);
    Config::currentScore = 1;
    const std::string line = w->CurrentScoreLines().line1;
    // Label last, count first in display order: read from the right, "stars collected: 1 / 2".
    const std::string label = FPLocalization::TS("stars_collected");
    // Guards the subtraction below, which would wrap around for a line shorter than the label.
    ASSERT_GE(line.size(), label.size());
    EXPECT_EQ(line.substr(line.size() - label.size()), label);
    const std::u32string u = l10n::ToUtf32(line);
    // In storage order the string begins with the Arabic-Indic two, then the slash, then the one.
    EXPECT_EQ(u.substr(0, 5), (std::u32string{0x0662, U' ', U'/', U' ', 0x0661}));
}
