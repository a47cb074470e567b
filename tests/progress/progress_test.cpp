// Stored stars: the win rule, the shared tutorial record, per-map counts and the tool.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/gui/UI.h"
#include "fixture.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "game/core/ProgressCounts.h"
#include "game/core/ProgressStore.h"
#include "game/core/ProgressTool.h"

using wf::Prefs::GetInt;

struct ProgressTest : ProgressFixture {
    void SetUp() override {
        ProgressFixture::SetUp();
        Config::ResetForTests();
        InitMissions::setAllMissions();
        // These flags are static and stay set once a map is complete, so one test's result would
        // otherwise show up in the next.
        checkCompleteLevels::map1Complete = checkCompleteLevels::map2Complete = false;
    }
};

TEST_F(ProgressTest, ReplaysOnlyAddWhatBeatsTheBest) {
    // Here stored is the best value after the win and starsGain is what the win adds to the total.
    // Rows run in order and build on the records left by earlier ones, so they cannot be shuffled.
    struct Step { int id, won, stored, starsGain; };
    const Step seq[] = {
        {12, 2, 2, 2}, {12, 1, 2, 0}, {12, 3, 3, 1},  // mission 12: 2, then 1, then 3
        {1, 1, 1, 1}, {41, 3, 3, 2}, {41, 2, 3, 0}, {1, 3, 3, 0},  // 41 shares record 1
    };
    for (const Step& s : seq) {
        const int before = Config::STARS;
        // Mission 41 with 3 stars gains only 2, because mission 1 has already put 1 in the record
        // they share.
        EXPECT_EQ(Progress::StoreWonStars(s.id, s.won), s.starsGain) << s.id << " " << s.won;
        EXPECT_EQ(GetInt(Progress::MissionKey(Progress::StarRecordId(s.id))), s.stored);
        EXPECT_EQ(Config::STARS - before, s.starsGain);
        EXPECT_EQ(GetInt("stars"), Config::STARS);
    }
    EXPECT_FALSE(wf::Prefs::HasKey("mission_41"));
    // Two records at 3 each, one for mission 12 and one for missions 1 and 41 together.
    EXPECT_EQ(Config::STARS, 3 + 3);
}

TEST_F(ProgressTest, ForeignStarsAreKeptWhenAddingGains) {
    // Stars from bonus pick-ups already in the total stay; a corrupt best value counts as 3.
    Config::STARS = 9;
    wf::Prefs::SetInt("mission_5", 99);
    // The stored 99 is read as 3, so even a full win has nothing to add.
    EXPECT_EQ(Progress::StoreWonStars(5, 3), 0);
    EXPECT_EQ(Progress::StoreWonStars(6, 0), 0);
    // No record backs these 9 stars, so a total recomputed from the records would lose them.
    EXPECT_EQ(Config::STARS, 9);
    EXPECT_EQ(Progress::StoreWonStars(6, 2), 2);
    EXPECT_EQ(Config::STARS, 11);
}

TEST_F(ProgressTest, MapCountsSplitTheCatalogueAtTwenty) {
    auto* go = wf::GameObject::Create("Managers");
    auto* c = go->AddComponent<checkCompleteLevels>();
    Frames(1);
    EXPECT_EQ(c->completeMap1, 0);
    EXPECT_EQ(c->tabStar.size(), 41u);
    // Mission 20 is left out on purpose: 19 missions with 2 stars make 38, and the map is one
    // short of complete.
    for (int id = 1; id <= 19; ++id) wf::Prefs::SetInt(Progress::MissionKey(id), 2);
    for (int id = 21; id <= 40; ++id) wf::Prefs::SetInt(Progress::MissionKey(id), 3);
    c->checkArray();
    EXPECT_EQ(c->completeMap1, 19);
    EXPECT_EQ(c->stars1, 38);
    EXPECT_FALSE(checkCompleteLevels::map1Complete);
    EXPECT_EQ(c->completeMap2, 20);  // record 41 never has stars of its own
    EXPECT_EQ(c->stars2, 60);
    EXPECT_TRUE(checkCompleteLevels::map2Complete);
    // A single star is enough to count a mission as done, so this completes the map and brings the
    // stars to 39.
    wf::Prefs::SetInt(Progress::MissionKey(20), 1);
    c->checkArray();
    c->checkArray();  // counting twice gives the same result
    EXPECT_EQ(c->completeMap1, 20);
    EXPECT_EQ(c->stars1, 39);
    // The array is indexed by mission id minus one.
    EXPECT_EQ(c->tabStar[19], 1);
    EXPECT_EQ(c->tabStar[40], 0);
    EXPECT_TRUE(checkCompleteLevels::map1Complete);
    // The flag stays once set, even if the stored stars go away.
    wf::Prefs::DeleteAll();
    c->checkArray();
    EXPECT_TRUE(checkCompleteLevels::map1Complete);
}

TEST_F(ProgressTest, MapCardsShowTheCounts) {
    wf::GameObject::Create("Managers")->AddComponent<checkCompleteLevels>();
    // The id doubles as the star count, so map 1 shows three missions and 1 + 2 + 3 = 6 stars.
    for (int id : {1, 2, 3}) wf::Prefs::SetInt(Progress::MissionKey(id), id);
    wf::Prefs::SetInt(Progress::MissionKey(25), 2);
    auto* card = wf::GameObject::Create("Card");
    // Kept inactive until its text fields are assigned, so that the component finds them when it
    // wakes.
    card->SetActive(false);
    auto* mp = card->AddComponent<MapsProgress>();
    wf::UIText* texts[4];
    for (int i = 0; i < 4; ++i) texts[i] = wf::GameObject::Create("T" + std::to_string(i))->AddComponent<wf::UIText>();
    mp->levels1 = texts[0];
    mp->levels2 = texts[1];
    mp->stars1 = texts[2];
    mp->stars2 = texts[3];
    card->SetActive(true);
    Frames(1);
    EXPECT_EQ(texts[0]->text, "Missions: 3/20");
    EXPECT_EQ(texts[1]->text, "Missions: 1/20");
    EXPECT_EQ(texts[2]->text, "Stars: 6/90");
    EXPECT_EQ(texts[3]->text, "Stars: 2/90");
}

TEST_F(ProgressTest, ToolUnlocksOrWipes) {
    wf::Prefs::SetInt("mission_2", 1);
    Config::STARS = 1;
    auto* go = wf::GameObject::Create("Tool");
    // The options must be in place before the object is activated: the tool does its work on
    // activation, and the results are checked without running a frame.
    go->SetActive(false);
    auto* t = go->AddComponent<ProgressTool>();
    t->completeLevels = true;
    t->levelsCount = 3;
    go->SetActive(true);
    EXPECT_EQ(GetInt("mission_1"), 3);
    EXPECT_EQ(GetInt("mission_2"), 3);
    EXPECT_EQ(GetInt("mission_3"), 3);
    // Only the improvement is added: mission 2 already had 1 star and gains 2, the other two gain
    // 3 each, which makes 9.
    EXPECT_EQ(Config::STARS, 1 + 3 + 2 + 3);
    EXPECT_EQ(GetInt("stars"), Config::STARS);

    auto* go2 = wf::GameObject::Create("Tool2");
    go2->SetActive(false);
    // The first tool has just stored these keys, so their absence below is the work of this one.
    go2->AddComponent<ProgressTool>()->isdelete = true;
    go2->SetActive(true);
    EXPECT_FALSE(wf::Prefs::HasKey("mission_1"));
    EXPECT_FALSE(wf::Prefs::HasKey("stars"));
}
