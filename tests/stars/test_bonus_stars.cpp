// Bonus stars on the real flight map: taken by flying through, worth three stars, kept
// taken across runs.
#include <gtest/gtest.h>
#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "game/core/Config.h"
#include "game/core/StarsMain.h"
#include "game/screens/Write.h"
#include "game/core/MissionLaunch.h"

using namespace wf;
namespace fs = std::filesystem;

namespace {
struct StarsFixture : ::testing::Test {
    fs::path profile = fs::temp_directory_path() / ("wf_stars_" + std::to_string(::getpid()));
    void SetUp() override { fs::remove_all(profile); }
    void TearDown() override {
        Engine::Shutdown();
        fs::remove_all(profile);
        Config::ResetForTests();
    }
    void Start() {
        Config::ResetForTests();
        EngineOptions o;
        o.profileDir = profile.string();
        o.lang = "en";
        Engine::Init(o);
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        ASSERT_TRUE(SceneManager::LoadSceneNow("FreeFlight1"));
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.f / 60.f);
    }
    // Puts the helicopter inside star `id` and lets physics see it.
    void FlyInto(int id) {
        GameObject* star = GameObject::FindIncludingInactive("MainStars/Star" + std::to_string(id));
        GameObject* player = GameObject::Find("Player");
        ASSERT_NE(star, nullptr);
        ASSERT_NE(player, nullptr);
        player->transform()->SetPosition(star->transform()->position() + Vec3(0, -1, 0));
        Config::refreshObjectQualityTime = 999;  // as after every teleport: nearby scenery shows at once
        Frames(3);
    }
};
}  // namespace

TEST_F(StarsFixture, TakingAStarCountsItOnceAndForGood) {
    Start();
    auto* main = GameObject::Find("MainStars")->GetComponent<StarsMain>();
    ASSERT_EQ(main->allStars.size(), 10u);
    GameObject* star = GameObject::FindIncludingInactive("MainStars/Star1");
    ASSERT_NE(star, nullptr);
    EXPECT_GT(star->transform()->position().y, 5.f);  // stood on the ground from its x, z

    FlyInto(1);
    EXPECT_FALSE(star->activeSelf());
    EXPECT_EQ(Config::STARS, 3);
    EXPECT_EQ(main->findStars, 1);
    auto* write = GameObject::Find("Main Camera")->GetComponent<Write>();
    EXPECT_NE(write->msgLimit.find("(1 / 10)"), std::string::npos) << write->msgLimit;
    FlyInto(1);  // gone: nothing more to take
    EXPECT_EQ(Config::STARS, 3);
    FlyInto(2);
    EXPECT_EQ(Config::STARS, 6);
    EXPECT_EQ(main->findStars, 2);
    Frames(4 * 60 + 10);  // the message clears after four seconds
    EXPECT_TRUE(write->msgLimit.empty() || !write->labelLimit);
    Engine::Shutdown();

    // A later run: the taken stars stay hidden, the count and the stars are restored.
    Start();
    EXPECT_FALSE(GameObject::FindIncludingInactive("MainStars/Star1")->activeSelf());
    EXPECT_FALSE(GameObject::FindIncludingInactive("MainStars/Star2")->activeSelf());
    EXPECT_EQ(GameObject::Find("MainStars")->GetComponent<StarsMain>()->findStars, 2);
    EXPECT_EQ(Config::STARS, 6);
    EXPECT_EQ(Prefs::GetInt("star-1"), 1);
}

TEST_F(StarsFixture, StarsHideDuringMissionsAndFarAway) {
    Start();
    auto* main = GameObject::Find("MainStars")->GetComponent<StarsMain>();
    main->ActiveAllStars(false);
    for (auto& s : main->allStars) EXPECT_FALSE(s->gameObject()->activeSelf());
    main->ActiveAllStars(true);
    for (auto& s : main->allStars) EXPECT_TRUE(s->gameObject()->activeSelf());
    // On a refresh tick, stars beyond the scenery distance switch off.
    Config::refreshObjectQualityTime = 999;
    Frames(1);
    int shown = 0;
    for (auto& s : main->allStars) shown += s->gameObject()->activeSelf();
    EXPECT_LT(shown, 10);
}

// A process killed right after the star's first write reached the disk: the store holds the
// whole pick-up (flag, map count, total) or none of it, never a star counted but still there.
TEST_F(StarsFixture, AKillDuringAPickUpNeverLeavesHalfOfIt) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Start();
        Prefs::SetAfterCommitHook([] {
            if (Prefs::GetInt("findstars1") > 0 || Prefs::HasKey("star-1")) raise(SIGKILL);
        });
        FlyInto(1);
        _exit(3);  // the pick-up never committed
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the star was not taken";
    ASSERT_TRUE(Prefs::Open((profile / "progress.db").string()));
    const int found = Prefs::GetInt("findstars1"), stars = Prefs::GetInt("stars"), flag = Prefs::GetInt("star-1");
    Prefs::Close();
    EXPECT_EQ(found, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(stars, 3);
}
