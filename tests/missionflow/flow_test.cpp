// The mission flow on the real first map: landing in a marker, the loading screen, Go, win,
// loss, retry, abort and the stars kept in the progress store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sqlite3.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "game/core/Config.h"
#include "game/core/DebugMission.h"
#include "game/core/ProgressCounts.h"
#include "game/core/ManageMission.h"
#include "game/core/StarsMain.h"
#include "game/core/StartMission.h"
#include "engine/core/Time.h"
#include "game/helicopter/HelicopterController.h"
#include "game/screens/LostGui.h"
#include "game/screens/PauseGui.h"
#include "game/screens/Write.h"
#include "game/services/GarageAnalytics.h"
#include "engine/gui/UI.h"
#include "game/core/MissionLaunch.h"

using namespace wf;
namespace fs = std::filesystem;

namespace {
// A small stand-in content: the kind's "Mission" object and a blinking end pad.
nlohmann::json Content(int id) {
    // The id is spliced into the name, so Content(4) is called M4_Content, the name ContentAlive
    // later looks for. The pad lies 500 units below the origin.
    return nlohmann::json::parse(R"({"name": "M)" + std::to_string(id) + R"(_Content", "children": [
        {"name": "Mission"},
        {"name": "EndMission", "position": [0, -500, 0]}]})");
}

// Runs the game in-process on a profile folder named after the process id. Each test calls Start
// before it touches `mm` or `player`; both point into the loaded scene, so they are fetched again
// on every Start. Config holds static state that outlives the engine, hence the reset here as well
// as in Start.
struct FlowFixture : ::testing::Test {
    fs::path profile = fs::temp_directory_path() / ("wf_flow_" + std::to_string(::getpid()));
    ManageMission* mm = nullptr;
    nlohmann::json managerFields = nlohmann::json::object();  // developer switches of the map's manager
    GameObject* player = nullptr;

    void SetUp() override { fs::remove_all(profile); }
    void TearDown() override {
        Engine::Shutdown();
        fs::remove_all(profile);
        Config::ResetForTests();
    }
    // Ends in free flight with `mm` and `player` set. With keepProfile the stored values of the
    // previous run survive, which is how tests look at a later start of the game; those callers
    // shut the engine down first so that two runs do not overlap.
    void Start(bool keepProfile = false) {
        if (!keepProfile) fs::remove_all(profile);
        Config::ResetForTests();
        EngineOptions o;
        o.profileDir = profile.string();
        o.lang = "en";
        o.headless = true;
        Engine::Init(o);
        // Registered after Init and before the scene loads, under the keys missions look their
        // content up by, so missions 4 and 19 launch with these small templates.
        Resources::AddPrefab("mission/M4_Content", Content(4));
        Resources::AddPrefab("mission/M19_Content", Content(19));
        // update() overwrites just the keys named in managerFields and leaves the manager's other
        // fields as the template has them. The change is made to a parsed copy registered as a
        // prefab; the file on disk stays as it was.
        if (!managerFields.empty()) {
            // The map's manager with developer switches set, as a scene would set them.
            auto tpl = nlohmann::json::parse(*Resources::LoadText("templates/missions/Missions1.json"));
            for (auto& c : tpl["root"]["components"])
                if (c["type"] == "ManageMission") c.update(managerFields);
            Resources::AddPrefab("missions/Missions1", tpl["root"]);
        }
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        ASSERT_TRUE(SceneManager::LoadSceneNow("FreeFlight1"));
        // 78 frames. Tests that count seconds from the start of the map have to add this time to
        // their own.
        Seconds(1.3f);  // the one-second wait before the controls
        GameObject* m = GameObject::Find("Missions");
        ASSERT_TRUE(m);
        mm = m->GetComponent<ManageMission>();
        player = GameObject::Find("Player");
        ASSERT_TRUE(mm && player);
    }
    // Advances by fixed steps of a sixtieth of a second, so the result does not depend on how fast
    // the machine is. Adding 0.5 rounds to the nearest frame: 0.2 seconds gives 12 frames, 0.05
    // gives 3.
    void Seconds(float s) {
        for (int i = 0; i < int(s * 60.f + 0.5f); ++i) Engine::Frame(1.f / 60.f);
    }
    StartMission* Marker(int id) {
        // Markers are switched off during a mission, so the search has to include inactive
        // objects. An id without a marker gives null.
        GameObject* g = GameObject::FindIncludingInactive("Missions/Marker" + std::to_string(id));
        return g ? g->GetComponent<StartMission>() : nullptr;
    }
    // Puts the helicopter on the ground in the middle of marker `id` (engine off).
    void LandIn(int id) {
        StartMission* m = Marker(id);
        ASSERT_TRUE(m);
        player->transform()->SetPosition(m->SpawnStart->position());
        // Any speed left from before would carry the helicopter on after it has been moved.
        if (auto* rb = player->GetComponent<Rigidbody>()) rb->SetVelocity(Vec3(0.f));
        // 30 frames are enough for the marker to fire but shorter than its two-second wait, so
        // callers get control back while the loading screen is still pending.
        Seconds(0.5f);
    }
    // Destroyed objects can still be found until the engine removes them, so one marked for
    // destruction already counts as gone.
    bool ContentAlive(int id) {
        GameObject* g = GameObject::FindIncludingInactive("M" + std::to_string(id) + "_Content");
        return g && !g->IsDestroyPending();
    }
};

// Walks through one whole mission by calling the manager's button handlers directly, and checks
// the Step and MissionStep pair after each of them. The result is set by hand, as nobody flies
// here.
TEST_F(FlowFixture, LandGoWinContinueStoresStarsAndLightsTheMarker) {
    Start();
    EXPECT_EQ(Config::MissionStep, 0);
    LandIn(4);
    EXPECT_EQ(Config::Step, Config::stepLoadingMission);
    EXPECT_EQ(Config::MissionStep, Config::mstepLoading);
    ASSERT_TRUE(Config::currentMISSION);
    EXPECT_EQ(Config::currentMISSION->Id, 4);
    // Read before Go: landing in the marker is enough to write this entry and the return point
    // below.
    EXPECT_EQ(Prefs::GetInt("MissionEnter4", 0), 1);
    // The return point is the marker's ReSpawn.
    EXPECT_NEAR(Prefs::GetFloat("lastposx1", -1), Marker(4)->ReSpawn->position().x, 1e-3);
    EXPECT_NEAR(Prefs::GetFloat("lastposz1", -1), Marker(4)->ReSpawn->position().z, 1e-3);

    mm->onClickLaunchMission();
    EXPECT_EQ(Config::Step, Config::stepInGameButNotReady);
    EXPECT_EQ(Config::MissionStep, Config::mstepInGame);
    EXPECT_TRUE(ContentAlive(4));
    EXPECT_FALSE(Marker(4)->gameObject()->activeSelf()) << "markers are hidden during a mission";
    // Launching leaves Step at "not ready"; it takes some frames to become stepInGame.
    Seconds(0.2f);
    EXPECT_EQ(Config::Step, Config::stepInGame);

    // Has to be set before the win is stored, since this is the number StoreWinStars writes.
    Config::winNbStar = 2;
    mm->WinMission();
    EXPECT_EQ(Config::Step, Config::stepWinMission);
    EXPECT_EQ(Config::MissionStep, Config::mstepEnd);
    // Called by hand because no frame has run since WinMission, so the win dialog has not opened
    // to store the result itself. The profile was empty, so the total goes from 0 to 2.
    EXPECT_EQ(mm->StoreWinStars(), 2);
    EXPECT_EQ(Prefs::GetInt("mission_4", 0), 2);
    EXPECT_EQ(Prefs::GetInt("stars", 0), 2);

    mm->onClickWinEndMission();
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    EXPECT_EQ(Config::Step, Config::stepInGameButNotReady);
    // Gives the engine a few frames to remove the content and bring the markers back.
    Seconds(0.1f);
    EXPECT_FALSE(ContentAlive(4));
    ASSERT_TRUE(Marker(4)->gameObject()->activeSelf());
    EXPECT_EQ(Marker(4)->nbStar, 2);
}

// The win screen stores a mission's best stars and the new total together. Every state the
// file goes through is read from a second connection right after each commit (where a crash
// could stop the game): the best result and the total always move as one.
TEST_F(FlowFixture, WinResultReachesTheFileInOneCommit) {
    Start();
    // An earlier result of 1 star within a total of 7. Winning with 3 may add only the
    // improvement, so the total must become 7 + (3 - 1) = 9, not 10.
    Prefs::SetInt("mission_4", 1);
    Prefs::SetInt("stars", 7);
    Prefs::Save();
    // The running total in memory is brought in line with the stored one, as the prefs were
    // changed after start-up.
    Config::STARS = 7;
    const std::string file = (profile / "progress.db").string();
    // Opens a connection of its own each time, so it sees what has been committed and not what the
    // game still holds in memory. A missing key or a file that cannot be opened leaves -1, which
    // matches neither accepted pair.
    auto readStored = [&] {
        std::pair<int, int> v{-1, -1};
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT key, ival FROM prefs WHERE key IN ('mission_4', 'stars')", -1, &st, nullptr);
            // `st` stays null if the statement could not be prepared; the loop is then skipped.
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                // Copied into a string because SQLite's text pointer is valid only until the next
                // step.
                const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                (key == "stars" ? v.second : v.first) = sqlite3_column_int(st, 1);
            }
            // Must come before the close: SQLite refuses to close a connection that still has an
            // open statement.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return v;
    };
    ASSERT_EQ(readStored(), std::make_pair(1, 7));
    std::vector<std::pair<int, int>> seen;
    // Installed after the starting values are saved and checked, so `seen` begins with the commits
    // of the landing and the mission.
    Prefs::SetAfterCommitHook([&] { seen.push_back(readStored()); });

    LandIn(4);
    mm->onClickLaunchMission();
    Seconds(0.2f);
    Config::winNbStar = 3;
    mm->WinMission();
    Seconds(1.5f);  // the win dialog opens after a second and stores the result
    mm->onClickWinEndMission();
    Seconds(0.2f);
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    Prefs::SetAfterCommitHook(nullptr);

    bool stored = false;
    for (const auto& [best, total] : seen) {
        // Commits made before the win is stored still show 1 and 7. A pair such as 3 and 7, or 1
        // and 9, would be a win written in two parts.
        EXPECT_TRUE((best == 1 && total == 7) || (best == 3 && total == 9))
            << "a commit left mission_4 = " << best << " with stars = " << total;
        stored = stored || (best == 3 && total == 9);
    }
    // Without this flag the test would also pass if no commit had happened at all, as the loop
    // would have nothing to check.
    EXPECT_TRUE(stored) << "the win was never written";
    EXPECT_EQ(readStored(), std::make_pair(3, 9));
    EXPECT_EQ(Marker(4)->nbStar, 3);
}

// The last unstarred mission of the map is won: the map counts as complete at once (the
// garage's unlocks read it), without waiting for the menu to recount.
TEST_F(FlowFixture, WinningTheLastMissionOfTheMapCompletesIt) {
    Start();
    // One star for each of the map's twenty missions except 4, so that this win alone decides
    // whether the map is complete.
    for (int id = 1; id <= 20; ++id)
        if (id != 4) Prefs::SetInt("mission_" + std::to_string(id), 1);
    Prefs::Save();
    // A static flag that a test run earlier in the same process may have left set; it is put back
    // to false at the end for the same reason.
    checkCompleteLevels::map1Complete = false;
    LandIn(4);
    mm->onClickLaunchMission();
    Seconds(0.2f);
    Config::winNbStar = 1;
    mm->WinMission();
    // Winning by itself changes nothing yet; the flag follows the storing of the stars, which the
    // dialog does a second later.
    EXPECT_FALSE(checkCompleteLevels::map1Complete);
    Seconds(1.5f);  // the win dialog stores the result
    EXPECT_EQ(Prefs::GetInt("mission_4", 0), 1);
    EXPECT_TRUE(checkCompleteLevels::map1Complete);
    EXPECT_FALSE(checkCompleteLevels::map2Complete);
    checkCompleteLevels::map1Complete = false;
}

TEST_F(FlowFixture, StoredStarsAreLitInALaterRun) {
    // This first run serves to create the profile and write the two results. The second one,
    // started with the profile kept, has to read them back.
    Start();
    Prefs::SetInt("mission_19", 3);
    Prefs::SetInt("mission_8", 1);
    Prefs::Save();
    Engine::Shutdown();
    Start(true);
    EXPECT_EQ(Marker(19)->nbStar, 3);
    EXPECT_EQ(Marker(8)->nbStar, 1);
    EXPECT_EQ(Marker(4)->nbStar, 0);
    // Lit and unlit stars differ in colour on the marker itself.
    const Color on = Marker(8)->Star1->material()->color, off = Marker(8)->Star2->material()->color;
    // Mission 8 has one stored star, so Star1 must have the lit colour and Star2 the unlit one.
    EXPECT_EQ(on, mm->StarOn);
    EXPECT_EQ(off, mm->StarOff);
}

TEST_F(FlowFixture, BackDuringTheTwoSecondsPutsTheHelicopterBackAndDoesNotRefire) {
    Start();
    LandIn(4);
    ASSERT_EQ(Config::Step, Config::stepLoadingMission);
    const Vec3 landed = mm->lastPos;  // the pose when the marker fired
    const Vec3 centre = Marker(4)->transform()->position();
    // Measured on the ground plane, leaving out the height difference between helicopter and
    // marker.
    EXPECT_LT(glm::distance(Vec2(landed.x, landed.z), Vec2(centre.x, centre.z)), 6.f);
    // Makes sure Back arrives while the loading screen is still pending; later on this test would
    // check a different path.
    ASSERT_TRUE(mm->IsInvoking("LaunchLoadingMission"));
    GameObject::Find("Player")->SendMessage("BackKey");
    // If the pending call stayed, the loading screen would open over free flight when its time
    // came.
    EXPECT_FALSE(mm->IsInvoking("LaunchLoadingMission"));
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    EXPECT_EQ(Config::Step, Config::stepInGameButNotReady);
    EXPECT_LT(glm::distance(player->transform()->position(), landed), 0.5f);
    // Still inside the marker: no second launch until the helicopter left it.
    Seconds(3.f);
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
}

TEST_F(FlowFixture, LostRetryRecreatesTheContentAndAbortReturnsToTheMarker) {
    Start();
    LandIn(19);
    mm->onClickLaunchMission();
    Seconds(0.2f);
    GameObject* first = GameObject::Find("M19_Content");
    ASSERT_TRUE(first);
    first->AddComponent<Rigidbody>();  // a mark only the first copy has
    mm->LostMission();
    EXPECT_EQ(Config::Step, Config::stepFinFailed);
    // A loss leaves the mission itself open. MissionStep moves on when the player picks Retry or
    // Abort, and that choice is checked in both directions below.
    EXPECT_EQ(Config::MissionStep, Config::mstepInGame);

    mm->onClickLostEndRetry();
    EXPECT_EQ(Config::Step, Config::stepLoadingMission);
    EXPECT_EQ(Config::MissionStep, Config::mstepLoading);
    // The first copy has to be gone before Go, because both copies have the same name and the Find
    // below could otherwise return the old one.
    Seconds(0.1f);
    EXPECT_FALSE(ContentAlive(19));
    mm->onClickLaunchMission();
    GameObject* second = GameObject::Find("M19_Content");
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->GetComponent<Rigidbody>()) << "retry builds the content afresh";

    mm->LostMission();
    mm->onClickLostEndAbort();
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    Seconds(0.1f);
    EXPECT_FALSE(ContentAlive(19));
    EXPECT_LT(glm::distance(player->transform()->position(), Marker(19)->ReSpawn->position()), 0.5f);
}

TEST_F(FlowFixture, AbortFromThePauseScreenAndRetryDuringTheMission) {
    Start();
    LandIn(4);
    mm->onClickLaunchMission();
    // Retry comes straight after Go, with no frame in between, so it also has to work while Step
    // is still at "not ready".
    mm->onClickRetryMissionDuringMission();
    EXPECT_EQ(Config::Step, Config::stepLoadingMission);
    EXPECT_EQ(Config::MissionStep, Config::mstepLoading);
    mm->onClickLaunchMission();
    // Still the same frame: the first copy may be waiting for destruction while the new one
    // exists, and the lookup by name has to give the new one.
    EXPECT_TRUE(ContentAlive(4));
    mm->onClickAbortMission();
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    EXPECT_EQ(Config::Step, Config::stepInGameButNotReady);
    Seconds(0.1f);
    EXPECT_FALSE(ContentAlive(4));
    EXPECT_TRUE(Marker(4)->gameObject()->activeSelf());
}

namespace {
// The game's assets as links, all but one file: a mission whose content went missing.
struct AssetsWithout {
    fs::path root, saved;
    // Create it before Start, so that the scene loads through the linked folder. `missing` is
    // relative to the asset root and must not be empty, since Mirror reads its first part.
    explicit AssetsWithout(const fs::path& missing) {
        saved = Resources::AssetRoot();
        root = fs::temp_directory_path() / ("wf_flow_assets_" + std::to_string(::getpid()));
        fs::remove_all(root);
        Mirror(saved, root, missing);
        Resources::SetAssetRoot(root);
        // Templates already read from the real root would otherwise still be served from the
        // cache.
        Resources::ClearCache();
    }
    // The real root is put back before the links go. remove_all does not follow symbolic links, so
    // it deletes the links and leaves the real assets alone.
    ~AssetsWithout() {
        Resources::SetAssetRoot(saved);
        Resources::ClearCache();
        fs::remove_all(root);
    }
    // Links every entry of `from` into `to`, going down only along the path of `missing`.
    static void Mirror(const fs::path& from, const fs::path& to, const fs::path& missing) {
        fs::create_directories(to);
        // For templates/mission/M20_Content.json the first call links everything but "templates",
        // the second everything but "mission", and the third everything but the file itself. There
        // `missing` has a single part left, so nothing is made for it.
        const std::string head = missing.begin()->string();
        for (const auto& e : fs::directory_iterator(from)) {
            const std::string name = e.path().filename().string();
            if (name != head) fs::create_symlink(e.path(), to / name);
            else if (std::distance(missing.begin(), missing.end()) > 1)
                Mirror(e.path(), to / name, missing.lexically_relative(head));
        }
    }
};
}  // namespace

TEST_F(FlowFixture, MissingContentGoesBackToFreeFlightCleanly) {
    // Start registers prefabs for missions 4 and 19 only, so mission 20 has to be looked up in the
    // asset folder, where its file is now absent.
    AssetsWithout gone("templates/mission/M20_Content.json");
    Start();
    LandIn(20);
    mm->onClickLaunchMission();
    // No frame has run since Go: the failed launch has to restore the state within the call
    // itself.
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    EXPECT_EQ(Config::Step, Config::stepInGameButNotReady);
    EXPECT_FALSE(GameObject::FindIncludingInactive("M20_Content"));
    EXPECT_TRUE(Marker(20)->gameObject()->activeSelf());
    EXPECT_LT(glm::distance(player->transform()->position(), Marker(20)->ReSpawn->position()), 0.5f);
    HelicopterController* heli = player->GetComponent<HelicopterController>();
    EXPECT_TRUE(heli->CanCrash);
}

TEST_F(FlowFixture, MissionSpeedLimitIsRestoredWhenCleared) {
    Start();
    HelicopterController* heli = player->GetComponent<HelicopterController>();
    // Read before the launch, as the marker's own limit replaces it for the length of the mission.
    const float normal = heli->FORWARD_MAXSPEED;
    // Set on the marker before landing. The launch copies both values to the helicopter, and the
    // abort has to undo both.
    Marker(4)->Speed_M = 20.f;
    Marker(4)->CanCrash = false;
    LandIn(4);
    mm->onClickLaunchMission();
    EXPECT_FLOAT_EQ(heli->FORWARD_MAXSPEED, 20.f);
    EXPECT_FALSE(heli->CanCrash);
    mm->onClickAbortMission();
    EXPECT_FLOAT_EQ(heli->FORWARD_MAXSPEED, normal);
    EXPECT_TRUE(heli->CanCrash);
}

// A crash into the sea during a mission: the lose screen with the explanation; retry brings
// the loading screen back and a fresh content; abort puts the helicopter at the marker's return.
TEST_F(FlowFixture, SeaCrashDuringAMissionLosesThenRetryAndAbort) {
    Start();
    LandIn(4);
    mm->onClickLaunchMission();
    Seconds(0.2f);
    // Drop the helicopter into the sea south of the map.
    player->transform()->SetPosition({0.f, 6.f, -1250.f});
    // Time enough to fall into the water and for the crash to bring up the loss.
    Seconds(2.f);
    HelicopterController* heli = player->GetComponent<HelicopterController>();
    ASSERT_TRUE(heli->IsCrashing);
    EXPECT_EQ(Config::Step, Config::stepFinFailed);
    EXPECT_EQ(Config::MissionStep, Config::mstepInGame);
    Write* w = GameObject::Find("Main Camera")->GetComponent<Write>();
    EXPECT_TRUE(w->hasFailedExplication);
    EXPECT_NE(w->failedExplication, "?");
    // The box is part of the map, not of the mission's content, so this pointer stays valid
    // through the retry and is used again for the abort. It may be inactive when looked up.
    LostGui* lost = GameObject::FindIncludingInactive("LostBox")->GetComponent<LostGui>();
    lost->onClick_Retry();
    EXPECT_EQ(Config::Step, Config::stepLoadingMission);
    mm->onClickLaunchMission();
    Seconds(0.5f);
    EXPECT_FALSE(heli->IsCrashing) << "Go repairs the helicopter";
    EXPECT_TRUE(ContentAlive(4));

    // A second crash in the same mission, this time to leave by the other button.
    player->transform()->SetPosition({0.f, 6.f, -1250.f});
    Seconds(2.f);
    ASSERT_EQ(Config::Step, Config::stepFinFailed);
    lost->onClick_Abort();
    Seconds(0.2f);
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    EXPECT_FALSE(ContentAlive(4));
    EXPECT_FALSE(heli->IsCrashing);
    EXPECT_LT(glm::distance(player->transform()->position(), Marker(4)->ReSpawn->position()), 1.f);
}

TEST_F(FlowFixture, CrashInFreeFlightRetriesAtTheNearestMarker) {
    Start();
    player->transform()->SetPosition({300.f, 6.f, -1250.f});
    Seconds(2.f);
    ASSERT_EQ(Config::Step, Config::stepFinFailed);
    // With no mission running, the same Retry button has a different job: it puts the helicopter
    // back at a marker instead of opening the loading screen.
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    GameObject::FindIncludingInactive("LostBox")->GetComponent<LostGui>()->onClick_Retry();
    Seconds(0.2f);
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    EXPECT_EQ(Config::Step, Config::stepInGame);
    EXPECT_FALSE(player->GetComponent<HelicopterController>()->IsCrashing);
    EXPECT_FALSE(GameObject::FindIncludingInactive("M4_Content"));
    // The nearest marker to the crash site, by its return point.
    float best = 1e9f;
    // Distances are taken on the ground plane from the point where the helicopter was dropped,
    // over all twenty markers of the map.
    for (int id = 1; id <= 20; ++id)
        best = std::min(best, glm::distance(Vec2(300.f, -1250.f), Vec2(Marker(id)->ReSpawn->position().x,
                                                                        Marker(id)->ReSpawn->position().z)));
    const Vec3 at = player->transform()->position();
    // Compares distances rather than marker ids, so with two markers equally near either one is
    // accepted.
    EXPECT_NEAR(glm::distance(Vec2(300.f, -1250.f), Vec2(at.x, at.z)), best, 1.f);
}

TEST_F(FlowFixture, PauseThenAbortGoesBackToFreeFlightAndRunsTimeAgain) {
    Start();
    LandIn(4);
    mm->onClickLaunchMission();
    Seconds(0.2f);
    player->SendMessage("BackKey");  // Escape
    EXPECT_EQ(Config::Step, Config::stepPause);
    EXPECT_EQ(Time::timeScale(), 0.f);
    // On the pause box this handler leads out of the mission to free flight, unlike the lose
    // screen's Retry, which starts the mission again.
    GameObject::FindIncludingInactive("PauseBox")->GetComponent<PauseGui>()->onClick_Retry();
    Seconds(0.2f);
    // A time scale left at 0 would freeze free flight after the menu closes.
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
    EXPECT_EQ(Config::Step, Config::stepInGame);
    EXPECT_FALSE(ContentAlive(4));
    EXPECT_LT(glm::distance(player->transform()->position(), Marker(4)->ReSpawn->position()), 1.f);
}

// The developer overlay answers real clicks: "++" twice, then "GO" jumps to that marker.
TEST_F(FlowFixture, DebugOverlayStepsTheNumberAndJumpsToTheMarker) {
    Start();
    auto* dbg = GameObject::Find("Missions")->AddComponent<DebugMission>();
    Seconds(0.1f);
    const float sw = float(Screen::width()), sh = float(Screen::height());
    // These have to match the overlay's own layout. On a screen 1000 wide a button is 100 by 30
    // and the row starts at 333, so "++" begins at 443 and "GO" at 633.
    const float w = sw * 0.1f, h = w * 0.3f, x0 = sw / 3.f;
    auto click = [&](float x) {
        // Aims at the middle of the button. The row hangs 4 pixels below the top edge while the
        // mouse position counts from the bottom, hence the subtraction from the screen height.
        Input::FeedMousePosition(Vec2(x + w / 2.f, sh - (4.f + h / 2.f)));
        // Three frames between moving, pressing and releasing let the overlay see each as a
        // separate event.
        Seconds(0.05f);
        Input::FeedMouseButton(0, true);
        Seconds(0.05f);
        Input::FeedMouseButton(0, false);
        Seconds(0.05f);
    };
    click(x0 + 1.1f * w);
    click(x0 + 1.1f * w);
    // Two steps up from a starting number of 1.
    EXPECT_EQ(dbg->number, 3);
    click(x0);
    EXPECT_EQ(dbg->number, 2);
    click(x0 + 3.f * w);
    // The number counts from 1 and the children from 0, so number 2 is child 1.
    const Vec3 target = GameObject::FindIncludingInactive("Missions")->transform()->children()[1]->gameObject()
                            ->GetComponent<StartMission>()->ReSpawn->position();
    EXPECT_LT(glm::distance(Vec2(player->transform()->position().x, player->transform()->position().z),
                            Vec2(target.x, target.z)), 1.f);
}

TEST_F(FlowFixture, BackToAMenuThatDoesNotExistStaysOnTheMap) {
    Start();
    auto* back = GameObject::Find("Missions")->AddComponent<BackToMenu>();
    // Asked before Back is called, because the outcome depends on it: with a menu scene the game
    // goes there, without one the map has to stay loaded.
    const bool hasMenu = SceneManager::ResolveSceneName("Menu").has_value();
    back->Back();
    Seconds(0.1f);
    if (!hasMenu) {
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "FreeFlight1");
        EXPECT_TRUE(GameObject::Find("Missions"));
    } else {
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
    }
}
}  // namespace

// The developer switches of the manager: launch a chosen marker's mission at once, win or lose
// it five seconds later, or leave the helicopter where the start-up put it.
TEST_F(FlowFixture, DeveloperSwitches) {
    // `fields` goes into managerFields before each start; the other values are what Config must
    // show right after the start and once the five seconds are over.
    struct Case {
        const char* name;
        nlohmann::json fields;
        int missionStepAtStart, stepAfter5s, missionStepAfter5s;
    };
    // The last case has neither win nor loss set and shows that the mission otherwise just goes
    // on.
    const Case cases[] = {
        {"launch and win", {{"DirectLaunch", true}, {"TestMission", "Marker19"}, {"DirectWin", true}},
         Config::mstepInGame, Config::stepWinMission, Config::mstepEnd},
        {"launch and lose", {{"DirectLaunch", true}, {"TestMission", "Marker19"}, {"DirectLost", true}},
         Config::mstepInGame, Config::stepFinFailed, Config::mstepInGame},
        {"launch only", {{"DirectLaunch", true}, {"TestMission", "Marker19"}}, Config::mstepInGame,
         Config::stepInGame, Config::mstepInGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        managerFields = c.fields;
        Start();
        EXPECT_EQ(Config::MissionStep, c.missionStepAtStart);
        ASSERT_TRUE(Config::currentMISSION);
        EXPECT_EQ(Config::currentMISSION->Id, 19);
        EXPECT_FALSE(ContentAlive(19)) << "a direct launch plays the content already in the scene";
        // Start has already run 1.3 seconds, so this reaches 4.3, just short of the five. The
        // further second below takes it to 5.3.
        Seconds(3.f);
        EXPECT_EQ(Config::MissionStep, c.missionStepAtStart) << "nothing happens before five seconds";
        Seconds(1.f);
        EXPECT_EQ(Config::Step, c.stepAfter5s);
        EXPECT_EQ(Config::MissionStep, c.missionStepAfter5s);
        // Each case needs an engine of its own. After the last one TearDown calls Shutdown once
        // more, so a second call has to be harmless.
        Engine::Shutdown();
    }
}

TEST_F(FlowFixture, DontSpawnMissionLeavesTheHelicopterWhereTheStartUpPutIt) {
    // Looks at `mm` and `player` when it is called, not when it is defined, so after every Start
    // it measures the new run.
    auto nearestReSpawn = [&] {
        float best = 1e9f;
        for (auto& m : mm->allMission) {
            const Vec3 d = m->ReSpawn->position() - player->transform()->position();
            best = std::min(best, glm::length(Vec2(d.x, d.z)));
        }
        return best;
    };
    Start();
    Prefs::SetInt("tutorial", 0);  // the tutorial played: the map starts in free flight
    Prefs::Save();
    Engine::Shutdown();
    Start(true);
    EXPECT_LT(nearestReSpawn(), 3.f) << "the start respawns at the nearest marker";
    Engine::Shutdown();
    // Has to be set before Start, which builds the manager from these fields. The profile is the
    // same as in the run before, so the switch alone explains the different position.
    managerFields = {{"DontSpawnMission", true}};
    Start(true);
    EXPECT_GT(nearestReSpawn(), 20.f);
    EXPECT_EQ(Config::MissionStep, Config::mstepNone);
}

// After ten minutes of play the invitation to the garage comes up once; "Later" closes it and
// it is not shown again in a later run. The garage button is there in free flight only.
TEST_F(FlowFixture, GaragePromptAfterThePlayTimeAndTheGarageButton) {
    Start();
    GameObject* message = GameObject::FindIncludingInactive("GarageMessage");
    GameObject* button = GameObject::FindIncludingInactive("GarageButton");
    ASSERT_TRUE(message && button);
    EXPECT_TRUE(mm->canWait);
    EXPECT_FALSE(message->activeSelf());
    // The value counts down: after half a second some of it is left and the message stays hidden,
    // after one and a half it has run out.
    GarageAnalytics::gameplayTime = 1.f;  // as if ten minutes were nearly over
    Seconds(0.5f);
    EXPECT_FALSE(message->activeSelf());
    Seconds(1.f);
    EXPECT_TRUE(message->activeSelf());
    EXPECT_FALSE(mm->canWait);
    // Written when the message appears, not when it is closed; the last run below depends on it.
    EXPECT_EQ(Prefs::GetInt("GarageMessageShowed", 0), 1);
    Transform* later = message->transform()->Find("Frame/Later");
    ASSERT_TRUE(later);
    later->gameObject()->GetComponent<UIButton>()->Press();
    EXPECT_FALSE(message->activeSelf());

    EXPECT_TRUE(button->activeSelf());
    LandIn(4);
    EXPECT_FALSE(button->activeSelf()) << "not over the loading screen";
    mm->onClickLaunchMission();
    // Checked with no frame since Go, so the launch must not bring the button back even for a
    // moment.
    EXPECT_FALSE(button->activeSelf()) << "hidden during a mission";
    Seconds(0.2f);
    Config::winNbStar = 1;
    mm->WinMission();
    // Lets the win dialog open and store its result before Continue is taken.
    Seconds(1.5f);
    mm->onClickWinEndMission();
    EXPECT_TRUE(button->activeSelf());

    Engine::Shutdown();
    Start(true);
    EXPECT_FALSE(mm->canWait) << "the invitation was shown once already";
}
