// The flight instruments as a player sees them: texts, dial labels, needle turns, the fuel
// gauge and the statistics, checked on the computed strings and on the frame's draw list.
#include <cmath>
#include <functional>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "game/localization/FPLocalization.h"
#include "tests/instruments/fixture.h"

using namespace wf;

namespace {
// Screen angle (degrees, clockwise) by which a quad's transform turns the upward direction.
float TurnOf(const DrawQuad& q) {
    // GUI y grows downwards, so up is (0, -10). Subtracting the two mapped points cancels any
    // shift, and atan2(dx, -dy) is 0 for up and positive clockwise: a point that ends up at (10,
    // 0) from the centre gives 90. The result covers one turn only, so compare it through Fold.
    const Vec2 c{q.rect.x + q.rect.width / 2, q.rect.y + q.rect.height / 2};
    const Vec2 a = GuiDrawList().Apply(q.transform, c);
    const Vec2 b = GuiDrawList().Apply(q.transform, c + Vec2{0, -10});
    float deg = std::atan2(b.x - a.x, -(b.y - a.y)) * 180.f / 3.14159265f;
    return deg;
}
// fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough: 350
// becomes -10, -190 becomes 170 and -180 becomes 180. Comparing folded differences makes 1080
// degrees equal to 0.
float Fold(float deg) {  // to (-180, 180]
    deg = std::fmod(deg, 360.f);
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    return deg;
}
}  // namespace

// Adding a half and cutting off would turn 2.5 into 3 and 0.5 into 1. The pairs 1.5 and 2.5, both
// giving 2, tell the two rules apart, and the negative halves check that the rule is symmetric.
TEST(InstrumentRounding, ExactHalvesGoToTheEvenNeighbour) {
    const struct { double in, out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {0.49, 0}, {0.51, 1}, {47.6, 48}, {100, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST_F(InstrumentsFixture, HeightTextsAltimeterLabelAndNeedle) {
    Build();
    // The shown height is the ground distance less 1.9, held at 0 from below: 50 gives 48.1 and 1
    // gives 0.0. Only a distance of zero or less reads as landed. The dial rounds to whole metres
    // with at least three digits, and the needle makes one turn per 100 of that rounded value, so
    // 0.6 shows as 001 and turns by 0.01, and 48.1 turns by 0.48, not 0.481.
    const struct {
        float ground;
        const char *board, *dial;
        float turns;  // needle turns (1 = 360 degrees)
    } cases[] = {
        {0.f, "Landed", "GRD", 0.f},          // on the ground
        {-3.f, "Landed", "GRD", 0.f},         // a bad reading counts as grounded
        {1.f, "0.0 m", "000", 0.f},           // below the skid height
        {2.5f, "0.6 m", "001", 0.01f},
        {50.f, "48.1 m", "048", 0.48f},
        {101.9f, "100.0 m", "100", 1.f},      // no leading zero, one full turn
        {301.9f, "300.0 m", "300", 3.f},      // the ray's "nothing below" reading
    };
    for (const auto& c : cases) {
        heli->GroundDistance = c.ground;
        Frame();
        SCOPED_TRACE(c.ground);
        EXPECT_EQ(board->msgAltitude, c.board);
        EXPECT_EQ(altitude->msg, c.dial);
        // needleAngle is kept unfolded, so 300 m is 1080 degrees here. The drawn quad can only
        // show the angle within one turn, hence the folded comparison below.
        EXPECT_NEAR(altitude->needleAngle, c.turns * 360.f, 1e-3f);
        auto needles = QuadsOf("gauge/needle_small");
        ASSERT_EQ(needles.size(), 1u);
        EXPECT_NEAR(Fold(TurnOf(*needles[0]) - c.turns * 360.f), 0.f, 0.05f);
    }
}

TEST_F(InstrumentsFixture, SpeedTextsDialLabelAndNeedle) {
    Build();
    // The text is the raw speed times 4, rounded, with at least two digits on the dial: 1.25 gives
    // 5 and "05", and 24.9 gives 99.6, shown as 100.
    const struct {
        float raw;  // GroundSpeed; shown speeds are 4x
        const char *board, *dial;
    } cases[] = {
        {0.f, "0 km/h", "00"},
        {1.25f, "5 km/h", "05"},
        {2.5f, "10 km/h", "10"},
        {24.9f, "100 km/h", "100"},
    };
    for (const auto& c : cases) {
        heli->GroundSpeed = c.raw;
        heli->SpeedTotal = c.raw + 7.f;  // a climb or descent adds nothing to the shown speed
        Frame();
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(board->msgSpeed, c.board);
        EXPECT_EQ(speed->msg, c.dial);
        // The needle follows the raw speed, not the shown one.
        auto needles = QuadsOf("gauge/needle");
        ASSERT_EQ(needles.size(), 1u);
        // The needle rests at -128 degrees and turns 5 degrees per raw unit, so 24.9 puts it at
        // -3.5.
        EXPECT_NEAR(Fold(TurnOf(*needles[0]) - (c.raw * 5.f - 128.f)), 0.f, 0.05f);
        // It turns about the dial's centre.
        const DrawQuad& n = *needles[0];
        // TurnOf cancels shifts and would not notice a needle turned about the wrong point. This
        // check does: the centre of the quad must land on the centre of the dial.
        const Vec2 pivot = GuiDrawList().Apply(n.transform, {n.rect.x + n.rect.width / 2, n.rect.y + n.rect.height / 2});
        EXPECT_NEAR(pivot.x, speed->vecCenter.x, 1e-3f);
        EXPECT_NEAR(pivot.y, speed->vecCenter.y, 1e-3f);
    }
}

TEST_F(InstrumentsFixture, DigitsFollowTheLanguage) {
    // The readings are the same as in the tables above, 50 and 2.5, so only the digits differ. The
    // leading zero of 048 has to be replaced as well.
    language = "Arabic";
    Build();
    heli->GroundDistance = 50.f;
    heli->GroundSpeed = 2.5f;
    Frame();
    EXPECT_EQ(altitude->msg, "\u0660\u0664\u0668");  // 048
    EXPECT_EQ(speed->msg, "\u0661\u0660");           // 10
    // Number and unit are looked up separately, which leaves their order and spacing open. The
    // decimal point stays a plain dot between the translated digits.
    EXPECT_NE(board->msgAltitude.find("\u0664\u0668.\u0661"), std::string::npos) << board->msgAltitude;
    EXPECT_NE(board->msgAltitude.find(FPLocalization::TS("m")), std::string::npos) << board->msgAltitude;
}

TEST_F(InstrumentsFixture, LayoutOnTheVirtualScreen) {
    Build();
    // ManageGUI at 800 x 480: tool size 96, centre x 400, bottom margin 5, paddings 8.
    ASSERT_FLOAT_EQ(gui->size_ToolX, 96.f);
    // Compares field by field with a tolerance, since the layout is computed in floats, and names
    // the rectangle in the failure message.
    auto expectRect = [](const Rect& r, Rect e, const char* what) {
        EXPECT_NEAR(r.x, e.x, 1e-3f) << what;
        EXPECT_NEAR(r.y, e.y, 1e-3f) << what;
        EXPECT_NEAR(r.width, e.width, 1e-3f) << what;
        EXPECT_NEAR(r.height, e.height, 1e-3f) << what;
    };
    // The text board starts just under the pause button (60 high).
    expectRect(board->rectImgSpeed, {0, 58, 115.2f, 22.5f}, "speed line");
    // The three rows are 22.5 high with a gap of 4, which puts them at 58, 84.5 and 111.
    expectRect(board->rectLabelSpeed, {34.2f, 58, 96, 22.5f}, "speed text");
    expectRect(board->rectLabelKm, {34.2f, 84.5f, 96, 22.5f}, "height text");
    expectRect(board->rectTexture, {0, 111, 115.2f, 22.5f}, "fuel gauge");
    EXPECT_EQ(board->tailleTexte, 16);
    // The board is centred, as 220 + 360 / 2 = 400, and reaches the bottom edge, as 372 + 108 =
    // 480.
    expectRect(bottom->rectInit, {220, 372, 360, 108}, "bottom board");
    // The dials are one tool size wide with a padding of 8 between them, so they start 104 apart
    // at 248, 352 and 456. The middle one is centred on 400, and their lower edge at 475 leaves
    // the bottom margin of 5.
    expectRect(speed->rectInit, {248, 379, 96, 96}, "speedometer");
    expectRect(horizon->rectInit, {352, 379, 96, 96}, "horizon");
    expectRect(altitude->rectInit, {456, 379, 96, 96}, "altimeter");
    // Both labels are centred on their dials despite the different widths: 282 + 14 = 248 + 48 and
    // 484.4 + 19.6 = 456 + 48.
    expectRect(speed->rectLabel, {282, 436.12f, 28, 15.4f}, "speed label");
    expectRect(altitude->rectLabel, {484.4f, 436.12f, 39.2f, 15.4f}, "altitude label");
    EXPECT_EQ(speed->tailleTexte, 14);
    // Font sizes set on the first pass.
    EXPECT_EQ(Config::guiskin->GetStyle("GameLabelSpeed").fontSize, 16);
    EXPECT_EQ(Config::guiskin->GetStyle("GameLabelDist").fontSize, 13);  // 12.8
    EXPECT_EQ(Config::guiskin->GetStyle("GameLabelSpeed2").fontSize, 14);
}

// Replaces the inherited SetUp instead of calling it, because the screen size has to be in place
// before Init runs.
struct InstrumentsWideFixture : InstrumentsFixture {
    void SetUp() override {
        width = 1280;
        height = 720;
        Init();
    }
};

TEST_F(InstrumentsWideFixture, DialsSitSideBySideOnTheBoardAtAnyScreen) {
    Build();
    // Relations are checked here and not fixed numbers: the board is centred at 1280 / 2 and
    // touches the bottom at 720, and the dials lie within it without overlapping.
    const Rect b = bottom->rectInit;
    EXPECT_NEAR(b.x + b.width / 2, 640.f, 1e-3f);
    EXPECT_NEAR(b.y + b.height, 720.f, 1e-3f);
    const Rect dials[] = {speed->rectInit, horizon->rectInit, altitude->rectInit};
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(dials[k].x, b.x);
        EXPECT_LE(dials[k].x + dials[k].width, b.x + b.width);
        EXPECT_GE(dials[k].y, b.y);
        EXPECT_LE(dials[k].y + dials[k].height, b.y + b.height);
        if (k) { EXPECT_GT(dials[k].x, dials[k - 1].x + dials[k - 1].width); }  // apart, left to right
    }
    // The text board may reach under the pause button by 2 scaled pixels and no more; on the 800 x
    // 480 layout above that gives 60 - 2 = 58. The small extra term only absorbs float error.
    EXPECT_GE(board->rectImgSpeed.y, gui->rectPause.y + gui->rectPause.height - 2 * Config::WidthRatio - 1e-3f);
}

TEST_F(InstrumentsFixture, FontSizeHalvesRoundToEven) {
    // Overridden after SetUp but before Build, which derives the font sizes from it. Rounding
    // halves up would give 17.
    Config::WidthRatio = 1.03125f;  // 16 x W = 16.5
    Build();
    EXPECT_EQ(board->tailleTexte, 16);
}

TEST_F(InstrumentsFixture, DrawOrderBoardsBehindDials) {
    Build();
    Frame();
    const int boardQuad = IndexOf("gauge/board"), tacho = IndexOf("gauge/speed"), alt = IndexOf("gauge/altimeter"),
              strip = IndexOf("gauge/horizon_bg"), bezel = IndexOf("gauge/horizon_fg");
    // A later place in the draw list means drawn on top, and a negative index means the texture
    // was not drawn. With these three known to be present, the chains of comparisons below also
    // fail if the strip, the bezel or a needle is missing.
    ASSERT_GE(boardQuad, 0);
    ASSERT_GE(tacho, 0);
    ASSERT_GE(alt, 0);
    EXPECT_LT(boardQuad, tacho);
    EXPECT_LT(boardQuad, alt);
    EXPECT_LT(boardQuad, strip);
    EXPECT_LT(strip, bezel);  // the bezel covers the strip
    EXPECT_LT(IndexOf("gauge/speed"), IndexOf("gauge/needle"));
    EXPECT_LT(IndexOf("gauge/altimeter"), IndexOf("gauge/needle_small"));
}

TEST_F(InstrumentsFixture, HorizonSlidesWithPitchAndTurnsWithBank) {
    Build();
    const float nb210 = horizon->nb210;
    // The expected offset is -nb210 - 2 minus the signed pitch angle. 350 has to be read as -10,
    // which gives +8; used as it stands it would push the strip far out of the window. Bank alone
    // leaves the offset unchanged.
    const struct { Vec3 euler; float pitch; } cases[] = {
        {{0, 0, 0}, -nb210 - 2},
        {{10, 0, 0}, -nb210 - 12},   // nose down: the strip moves up, more ground shows
        {{350, 0, 0}, -nb210 + 8},   // nose up 10 degrees
        {{0, 0, 30}, -nb210 - 2},
    };
    for (const auto& c : cases) {
        player->transform()->SetEulerAngles(c.euler);
        Frame();
        // Packs both angles into one number to identify the case: a pitch of 10 traces as 10, a
        // bank of 30 as 30000.
        SCOPED_TRACE(c.euler.x + c.euler.z * 1000);
        EXPECT_NEAR(horizon->pitch, c.pitch, 1e-2f);
        EXPECT_NEAR(Fold(horizon->tilt - c.euler.z), 0.f, 1e-2f);
        auto strips = QuadsOf("gauge/horizon_bg");
        ASSERT_EQ(strips.size(), 1u);
        const DrawQuad& s = *strips[0];
        EXPECT_NEAR(Fold(TurnOf(s) - c.euler.z), 0.f, 0.05f);
        // The strip is cut to the window inside the bezel (measured level: a banked window
        // clips to its bounding box).
        if (c.euler.z != 0) continue;
        // rectIn is relative to the dial while the clip is in screen coordinates, so the dial's
        // origin is added before comparing.
        const Rect in = horizon->rectIn, at = horizon->rectInit;
        EXPECT_NEAR(s.clip.x, at.x + in.x, 1e-3f);
        EXPECT_NEAR(s.clip.y, at.y + in.y, 1e-3f);
        EXPECT_NEAR(s.clip.width, in.width, 1e-3f);
        EXPECT_NEAR(s.clip.height, in.height, 1e-3f);
    }
    // One degree of pitch moves the strip by one pixel.
    player->transform()->SetEulerAngles({4, 0, 0});
    Frame();
    // The position is copied out before the next Frame, after which QuadsOf describes the new
    // picture.
    const float y4 = QuadsOf("gauge/horizon_bg")[0]->rect.y;
    player->transform()->SetEulerAngles({5, 0, 0});
    Frame();
    EXPECT_NEAR(QuadsOf("gauge/horizon_bg")[0]->rect.y, y4 - 1.f, 1e-2f);
}

TEST_F(InstrumentsFixture, FuelGaugeOnlyInFreeFlight) {
    // The stored value has to be written before Build, which takes it over into FillFuelCL.
    Prefs::SetFloat("fuel", 0.5f);
    Build();
    EXPECT_FLOAT_EQ(board->FillFuelCL, 0.5f);
    // No Frame call is needed first, since Build has already drawn the instruments once.
    auto fill = QuadsOf("gauge/jauge_fuel");
    ASSERT_EQ(fill.size(), 1u);
    // The fill spans only the part between fillwaterMin and fillwaterMax, so half a tank is half
    // of that distance and not half of the gauge. Its left end stays fixed at fillwaterMin, which
    // equals the screen x here because the gauge starts at x = 0.
    EXPECT_NEAR(fill[0]->rect.width, (board->fillwaterMax - board->fillwaterMin) * 0.5f, 1e-3f);
    EXPECT_NEAR(fill[0]->rect.x, board->fillwaterMin, 1e-3f);
    ASSERT_EQ(QuadsOf("gauge/jauge_frame").size(), 1u);
    EXPECT_LT(IndexOf("gauge/jauge_fuel"), IndexOf("gauge/jauge_frame"));  // the frame over the fill

    // Loading and the end of a mission hide the gauge just like the mission itself; only the dials
    // are independent of the mission step.
    for (int step : {Config::mstepLoading, Config::mstepInGame, Config::mstepEnd}) {
        Config::MissionStep = step;
        Frame();
        EXPECT_TRUE(QuadsOf("gauge/jauge_fuel").empty()) << step;
        EXPECT_TRUE(QuadsOf("gauge/jauge_frame").empty()) << step;
        EXPECT_FALSE(QuadsOf("gauge/speed").empty()) << "the dials stay";
    }
}

TEST_F(InstrumentsFixture, FuelGaugeHasItsPictogramAndLabel) {
    Build();
    ASSERT_EQ(QuadsOf("gauge/icon_fuel").size(), 1u);
    const DrawQuad& icon = *QuadsOf("gauge/icon_fuel")[0];
    EXPECT_GE(icon.rect.x, board->rectTexture.x);
    // fillwaterMin is measured from the gauge's left edge, so the strip before it is the room the
    // icon has to fit into.
    EXPECT_LE(icon.rect.x + icon.rect.width, board->rectTexture.x + board->fillwaterMin) << "left of the fill";
    EXPECT_GT(IndexOf("gauge/icon_fuel"), IndexOf("gauge/jauge_frame")) << "over the frame";
    EXPECT_EQ(board->msgFuel, "Fuel");
    EXPECT_GE(board->rectLabelFuel.x, board->rectTexture.x + board->rectTexture.width) << "after the gauge";
    Config::MissionStep = Config::mstepInGame;
    Frame();
    EXPECT_TRUE(QuadsOf("gauge/icon_fuel").empty());
    // The label's string itself is emptied during a mission, so a stale text cannot be drawn by
    // mistake.
    EXPECT_TRUE(board->msgFuel.empty());
}

// The altimeter's on-the-ground mark and the fuel label are the player's language.
TEST_F(InstrumentsFixture, GroundMarkAndFuelLabelAreTranslated) {
    const struct { const char *language, *ground, *fuel; } cases[] = {
        {"English", "GRD", "Fuel"},
        {"French", "SOL", "Carburant"},
        {"German", "BOD", "Treibstoff"},
        {"Japanese", "\u5730\u4e0a", "\u71c3\u6599"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // SetUp has already started an engine, so each pass shuts the running one down, changes
        // the language and starts again. The engine of the last pass is left for the fixture's own
        // TearDown.
        TearDown();
        language = c.language;
        Init();
        Build();
        heli->GroundDistance = 0.f;
        Frame();
        EXPECT_EQ(altitude->msg, c.ground);
        EXPECT_EQ(board->msgFuel, c.fuel);
    }
}

TEST_F(InstrumentsFixture, EmptyOrBadStoredFuelBecomesFullAndIsStored) {
    // Zero and a negative amount are both treated as unusable, so the flight starts with a full
    // tank of 1.
    for (float stored : {0.f, -0.3f}) {
        Prefs::SetFloat("fuel", stored);
        Prefs::Save();
        Build();
        EXPECT_FLOAT_EQ(board->FillFuelCL, 1.f) << stored;
        // The default of -1 makes sure that a missing key cannot pass for a stored 1.
        EXPECT_FLOAT_EQ(Prefs::GetFloat("fuel", -1.f), 1.f) << stored;
        // Each value needs a fresh start because the fuel is read during Build. The Init after the
        // last pass gives the fixture's TearDown something to shut down.
        TearDown();
        Init();
    }
}

TEST_F(InstrumentsFixture, StatisticsGrowOnlyWhileFlyingFree) {
    Prefs::SetFloat("distancekm", 12.5f);
    Prefs::SetFloat("maxspeed", 20.f);
    Build();
    EXPECT_FLOAT_EQ(Config::DistanceKM, 12.5f);
    EXPECT_FLOAT_EQ(Config::MaxSpeed, 20.f);

    // The statistics go by SpeedTotal, unlike the speedometer, which reads GroundSpeed. 25 is
    // above the stored 20, so the record has to move.
    heli->SpeedTotal = 25.f;
    Config::Step = Config::stepInGame;
    Config::MissionStep = Config::mstepNone;
    for (int i = 0; i < 60; ++i) Frame();  // one second
    EXPECT_FLOAT_EQ(Config::MaxSpeed, 25.f);
    // One second at 25 adds 25 * 0.003 = 0.075, giving 12.575. A single frame adds 0.00125, more
    // than the tolerance, so one frame too many or too few is caught.
    EXPECT_NEAR(Config::DistanceKM, 12.5f + 25.f * 1.f * 0.003f, 1e-4f);

    // Not during a mission, a pause or the intro.
    const struct { int step, mission; } still[] = {
        {Config::stepInGame, Config::mstepInGame},
        {Config::stepInGame, Config::mstepLoading},
        {Config::stepPause, Config::mstepNone},
        {Config::stepIntroCam, Config::mstepNone},
    };
    // Faster than the record of 25, so a maximum that was still being updated in one of these
    // states would show.
    heli->SpeedTotal = 40.f;
    for (const auto& s : still) {
        Config::Step = s.step;
        Config::MissionStep = s.mission;
        const float d = Config::DistanceKM;
        for (int i = 0; i < 10; ++i) Frame();
        EXPECT_FLOAT_EQ(Config::DistanceKM, d) << s.step << "/" << s.mission;
        EXPECT_FLOAT_EQ(Config::MaxSpeed, 25.f) << s.step << "/" << s.mission;
    }
}

TEST_F(InstrumentsFixture, UnsavedStatisticsOfThisRunAreNotLostOnAReload) {
    Prefs::SetFloat("distancekm", 3.f);
    Prefs::SetFloat("maxspeed", 10.f);
    // Set before Build to stand for values carried over in memory. They must win over the smaller
    // stored ones, whereas the test above starts from the stored numbers.
    Config::DistanceKM = 7.f;  // counted by the previous flight scene, not saved yet
    Config::MaxSpeed = 30.f;
    Build();
    EXPECT_FLOAT_EQ(Config::DistanceKM, 7.f);
    EXPECT_FLOAT_EQ(Config::MaxSpeed, 30.f);
}

// Both flight maps carry the five instruments with textures that exist.
TEST(InstrumentScenes, BothFlightMapsPlaceTheInstruments) {
    for (const char* file : {"scenes/FreeFlight1.json", "scenes/FreeFlight2.json"}) {
        auto text = Resources::LoadText(file);
        ASSERT_TRUE(text) << file;
        const nlohmann::json scene = nlohmann::json::parse(*text);
        std::map<std::string, nlohmann::json> found;
        // Held in a std::function so that the lambda can call itself for the children. It keeps
        // the components whose type begins with "Tool", by type, and a second one of the same type
        // replaces the first.
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
            if (o.contains("components"))
                for (const auto& c : o["components"])
                    if (c.value("type", "").rfind("Tool", 0) == 0) found[c["type"]] = c;
            if (o.contains("children"))
                for (const auto& ch : o["children"]) walk(ch);
        };
        for (const auto& o : scene["objects"]) walk(o);
        for (const char* type : {"ToolBoard", "ToolBottom", "ToolSpeed", "ToolAltitude", "ToolHorizontal"}) {
            ASSERT_TRUE(found.count(type)) << file << ": " << type;
            // Every string field other than the type is taken as a texture name without folder and
            // extension: "gauge/board" must exist as textures/gauge/board.png. A new string field
            // with another meaning would make this test fail.
            for (const auto& [key, value] : found[type].items())
                if (key != "type" && value.is_string()) {
                    EXPECT_TRUE(Resources::Exists("textures/" + value.get<std::string>() + ".png"))
                        << file << ": " << type << "." << key << " = " << value;
                }
        }
    }
}
