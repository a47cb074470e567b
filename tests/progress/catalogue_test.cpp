// The mission catalogue as the rest of the game relies on it.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "fixture.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "game/localization/FPLocalization.h"

struct CatalogueTest : ProgressFixture {
    void SetUp() override {
        ProgressFixture::SetUp();
        // Config is static and outlives the engine, so it is reset for each test.
        Config::ResetForTests();
    }
    void TearDown() override {
        // Done before the base TearDown, which shuts the engine down.
        wf::Application::SetForcedLanguage("");
        ProgressFixture::TearDown();
    }
};

TEST_F(CatalogueTest, FortyOneRecordsInOrderAndRebuildsDoNotGrow) {
    InitMissions::setAllMissions();
    // Points into the first build. The second build must leave it on the same mission in the new
    // list, which is why both the Id and the address are checked below.
    Config::currentMISSION = &Config::AllMissions[11];
    InitMissions::setAllMissions();
    // A rebuild that appended instead of replacing would give 82.
    ASSERT_EQ(Config::AllMissions.size(), 41u);
    ASSERT_NE(Config::currentMISSION, nullptr);
    EXPECT_EQ(Config::currentMISSION->Id, 12);
    EXPECT_EQ(Config::currentMISSION, &Config::AllMissions[11]);
    for (size_t i = 0; i < 41; ++i) {
        const OneMission& m = Config::AllMissions[i];
        // Ids start at 1 and have no gaps, so mission n is at index n - 1. The other tests look
        // records up that way.
        EXPECT_EQ(m.Id, int(i) + 1);
        EXPECT_EQ(m.TypeSB, 0);
        EXPECT_TRUE(m.strType.empty());
        // Timed kinds only compare against the two-star limit.
        if (m.Type == Config::typeCheckpoint || m.Type == Config::typeTruck) {
            EXPECT_EQ(m.star3, 0.f) << m.Id;
            EXPECT_GT(m.star2, 0.f) << m.Id;
        }
        // The second button belongs to the tool kinds.
        const bool tool = m.Type == 30 || (m.Type >= 34 && m.Type <= 41 && m.Type != 36 && m.Type != 38);
        EXPECT_EQ(m.HasSB, tool) << m.Id;
    }
    const OneMission& a = Config::AllMissions[0];
    const OneMission& b = Config::AllMissions[40];
    EXPECT_EQ(a.Type, 33);
    EXPECT_EQ(b.Type, 33);
    EXPECT_EQ(a.line1, b.line1);
}

TEST_F(CatalogueTest, RecordsAsTabled) {
    InitMissions::setAllMissions();
    // Each star limit goes with its own comparison sign, and the two can differ: mission 10 has 9
    // with "=" for three stars and 7 with ">=" for two.
    struct Row { int id, type; float s3, s2; const char* g3; const char* g2; float o1, o2, o3; };
    const Row rows[] = {
        {2, 34, 2, 1, "=", "=", 1, 0, 0},   {3, 8, 35, 50, "<=", "<=", 35, 50, 0}, {10, 30, 9, 7, "=", ">=", 0, 0, 0},
        {13, 39, 0, 1, "=", "=", 0, 0, 0},  {17, 40, 3, 2, "=", "=", 0, 3, 1},    {18, 8, 25, 40, "<=", "<=", 20, 35, 0},
        {20, 41, 2, 1, "=", "=", 0, 2, 1},  {36, 42, 40, 50, "<=", "<=", 0, 0, 0}, {39, 42, 50, 60, "<=", "<=", 0, 0, 0},
        {40, 43, 35, 50, "<=", "<=", 35, 50, 0},
    };
    for (const Row& r : rows) {
        const OneMission& m = Config::AllMissions[size_t(r.id - 1)];
        EXPECT_EQ(m.Type, r.type) << r.id;
        EXPECT_EQ(m.star3, r.s3) << r.id;
        EXPECT_EQ(m.star2, r.s2) << r.id;
        EXPECT_EQ(m.starsigne3, r.g3) << r.id;
        EXPECT_EQ(m.starsigne2, r.g2) << r.id;
        EXPECT_EQ(m.opt1, r.o1) << r.id;
        EXPECT_EQ(m.opt2, r.o2) << r.id;
        EXPECT_EQ(m.opt3, r.o3) << r.id;
    }
    int map1 = 0;
    // Each comparison adds 0 or 1. Mission 1 is the one match here, as the other record of type 33
    // known from the test above is mission 41, beyond this range.
    for (int i = 0; i < 20; ++i) map1 += Config::AllMissions[size_t(i)].Type == 33;
    EXPECT_EQ(map1, 1);
}

TEST_F(CatalogueTest, QuantityWordsKeepTheLanguageOfTheFirstBuild) {
    wf::Application::SetForcedLanguage("fr");
    auto* go = wf::GameObject::Create("Localization");
    // The component has to exist before the build, because the records take their words from it at
    // that moment.
    go->AddComponent<FPLocalization>();
    InitMissions::setAllMissions();
    // A copy of the French word, kept for comparison once the language has changed.
    const std::string objects = FPLocalization::TS("objects_destroyed");
    EXPECT_EQ(Config::AllMissions[9].starmsg, objects);
    EXPECT_EQ(Config::AllMissions[3].starunite, FPLocalization::TS("secs"));
    EXPECT_EQ(Config::AllMissions[0].starunite, "");
    // A later language change does not touch the built records.
    wf::DestroyImmediate(go);
    wf::Application::SetForcedLanguage("en");
    wf::GameObject::Create("Localization2")->AddComponent<FPLocalization>();
    // Without this the last check would prove little: if both languages gave the same word, a
    // record that followed the change would pass too.
    EXPECT_NE(FPLocalization::TS("objects_destroyed"), objects);
    EXPECT_EQ(Config::AllMissions[9].starmsg, objects);
}
