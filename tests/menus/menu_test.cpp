// The menu as the player uses it, on the real "Menu" scene: panels, the Back key, the quit
// panel's rating offer, the options, the map load held until Go, and the statistics ping
// against a server on 127.0.0.1.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/ProgressStore.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/services/StatPing.h"
#include "../web/LoopbackServer.h"
#include "fixture.h"
#include "tests/support/HeadlessEngine.h"

using namespace wf;

namespace {
// Returns null when another scene is active. Tests call it again after each load, because the old
// menu object is gone by then.
Menu46* Menu() {
    GameObject* go = GameObject::Find("Menu");
    return go ? go->GetComponent<Menu46>() : nullptr;
}
// The key is held for one frame and released for one, so two calls in a row count as two separate
// presses.
void PressBack(MenuFixture& f) {
    Input::FeedKey(KeyCode::Escape, true);
    f.Frames(1);
    Input::FeedKey(KeyCode::Escape, false);
    f.Frames(1);
}
}  // namespace

TEST_F(MenuFixture, QuitPanelOffersRatingAboveSixStarsUntilRated) {
    struct Case {
        int stars;
        bool rated;
        bool offer;
    } cases[] = {{7, false, true}, {6, false, false}, {9, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        // The cases share one store. Without this, the rating stored by the third case would still
        // be there in the fourth.
        Prefs::DeleteAll();
        // Stars spread over missions of both maps; mission 41 shares mission 1's record.
        Prefs::SetInt(Progress::MissionKey(1), std::min(3, c.stars));
        // Each mission gets at most 3 stars, so the total is spread over three of them: 7 becomes
        // 3 + 3 + 1, 6 becomes 3 + 3 + 0 and 9 becomes 3 + 3 + 3.
        Prefs::SetInt(Progress::MissionKey(25), std::min(3, std::max(0, c.stars - 3)));
        Prefs::SetInt(Progress::MissionKey(40), std::max(0, c.stars - 6));
        if (c.rated) Prefs::SetInt("already_rate", 1);
        ASSERT_TRUE(Open("Menu"));
        EXPECT_EQ(Menu()->StepDraw, "Menu");
        // The same key works both ways: on the main panel it opens the quit panel, and on the quit
        // panel it closes it again.
        PressBack(*this);
        EXPECT_EQ(Menu()->StepDraw, "Quit");
        // The quit panel comes in two forms, one with the rating offer and one without, and
        // exactly one of them may be shown.
        EXPECT_EQ(Shown("uiPubQuitYNR"), c.offer);
        EXPECT_EQ(Shown("uiPubQuitYN"), !c.offer);
        PressBack(*this);
        EXPECT_EQ(Menu()->StepDraw, "Menu");
        EXPECT_TRUE(Shown("BtPlay"));
    }
}

TEST_F(MenuFixture, RateStoresTheChoiceAndOpensTheStorePage) {
    // Three missions with 3 stars make 9, above the limit of six, so the quit panel includes
    // BtRate.
    for (int id = 1; id <= 3; ++id) Prefs::SetInt(Progress::MissionKey(id), 3);
    ASSERT_TRUE(Open("Menu"));
    Press("BtQuit");
    Press("BtRate");
    // This is the same key that keeps the offer away in the test above, so a player who has rated
    // isn't asked again.
    EXPECT_EQ(Prefs::GetInt("already_rate"), 1);
    EXPECT_EQ(Application::LastOpenedURL(), "market://details?id=" + Config::BundleID);
}

TEST_F(MenuFixture, PanelsShowOneAtATimeAndBackReturnsToTheMainPanel) {
    ASSERT_TRUE(Open("Menu"));
    EXPECT_TRUE(Shown("Player"));  // the selected helicopter stands in the hangar
    // Each round starts from the main panel, where these three buttons are, so the Back at its end
    // is also what makes the next round possible.
    for (const char* button : {"BtOption", "BtAbout", "BtPlay"}) {
        SCOPED_TRACE(button);
        Press(button);
        Frames(1);
        // BtGarage belongs to the main panel, so its absence shows that the new panel has replaced
        // it and doesn't just lie on top.
        EXPECT_FALSE(Shown("BtGarage"));
        EXPECT_FALSE(Shown("Player"));
        PressBack(*this);
        EXPECT_EQ(Menu()->StepDraw, "Menu");
        EXPECT_FALSE(Shown("chooseUI"));
        EXPECT_TRUE(Shown("Player"));
    }
}

TEST_F(MenuFixture, TotalsAreShownWithTheirUnits) {
    // Shown with one decimal, so 12.34 becomes 12.3.
    Prefs::SetFloat("distancekm", 12.34f);
    // Appears as four times the stored value: 20 becomes 80.
    Prefs::SetFloat("maxspeed", 20.f);
    Prefs::SetInt("stars", 17);
    ASSERT_TRUE(Open("Menu"));
    EXPECT_EQ(Text("KMtext"), FPLocalization::Line({FPLocalization::TS("total_dist"), " ", FPLocalization::Digits("12.3"), " ",
                                                    FPLocalization::TS("km")}));
    EXPECT_EQ(Text("Speedtext"), FPLocalization::Line({FPLocalization::TS("max_speed_tips"), " ", FPLocalization::Digits("80"), " ",
                                                       FPLocalization::TS("km/h")}));
    EXPECT_EQ(Text("StarNbLabel"), FPLocalization::Line({": ", FPLocalization::Digits("17")}));
}

TEST_F(MenuFixture, OptionsAreStoredAtOnce) {
    ASSERT_TRUE(Open("Menu"));
    Press("BtOption");
    Press("optSound");
    // No frame runs between Press and these checks, so the toggle itself has to update the flag in
    // memory, the stored value and the audio listener.
    EXPECT_TRUE(Config::muteAll);
    EXPECT_EQ(Prefs::GetInt("muteall"), 1);
    EXPECT_TRUE(AudioListener::pause());
    Press("optSound");
    EXPECT_FALSE(Config::muteAll);
    EXPECT_EQ(Prefs::GetInt("muteall"), 0);
    Press("optLefthand");
    EXPECT_TRUE(Config::leftHand);
    EXPECT_EQ(Prefs::GetInt("lefthand"), 1);
    // A new menu shows the stored state.
    ASSERT_TRUE(Open("Menu"));
    // The new menu opens on its main panel with the options hidden, so the toggle has to be looked
    // up among inactive objects too.
    auto* t = GameObject::FindIncludingInactive("optLefthand")->GetComponent<Toggle>();
    EXPECT_TRUE(t->isOn);
}

TEST_F(MenuFixture, MapLoadIsHeldUntilGoAndBringsTheSelectedHelicopter) {
    Prefs::SetInt("car", 4);
    // The three stars found on map 1 show up as 3 / 10 once its card is pressed.
    Prefs::SetInt(Progress::FindStarsKey(1), 3);
    ASSERT_TRUE(Open("Menu"));
    Press("BtPlay");
    EXPECT_TRUE(Shown("Map2Card"));  // the second map is open from the start
    Press("Map1Card");
    // Step 1 means the load is running and the loading sign is up; step 2, reached below, means it
    // is ready and waits for Go.
    EXPECT_EQ(Menu()->StepLoading, 1);
    EXPECT_TRUE(Shown("BtLoading"));
    EXPECT_FALSE(Shown("BtGo"));
    EXPECT_EQ(Text("Startext"), FPLocalization::Line({FPLocalization::TS("bonus_stars_tips"), " ",
                                                      FPLocalization::Digits("3") + FPLocalization::Digits(" / 10")}));
    // Go appears on the first frame the held load reports more than 0.8; the menu stays.
    int frames = 0;
    // The limit of 30 frames turns a load that never gets ready into a failed check below instead
    // of an endless loop.
    while (!Shown("BtGo") && frames < 30) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(Shown("BtGo"));
    // A held load stops at 0.9, which is above the 0.8 that brings up Go. The last part comes when
    // the scene is allowed to take over.
    EXPECT_FLOAT_EQ(Menu46::loadingLevel->progress(), 0.9f);
    EXPECT_EQ(Menu()->StepLoading, 2);
    // Ten more frames show that a ready load doesn't start the map by itself.
    Frames(10);
    EXPECT_EQ(SceneName(), "Menu");
    Press("BtGo");
    Frames(3);
    EXPECT_EQ(SceneName(), "FreeFlight1");
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* heli = player->GetComponent<HelicopterController>();
    ASSERT_NE(heli, nullptr);
    // The speed in the flight scene comes from helicopter 4's tuning, so the stored selection
    // really reached the player object.
    EXPECT_FLOAT_EQ(heli->FORWARD_MAXSPEED, HeliLineup::Get(4).tuning["HelicopterController"]["FORWARD_MAXSPEED"].get<float>());
    // The map number outlives the menu scene, and the garage's Play button uses it later.
    EXPECT_EQ(Menu46::mapNubmer, 1);
}

TEST_F(MenuFixture, BackDuringTheLoadReturnsToAFreshMenu) {
    ASSERT_TRUE(Open("Menu"));
    Press("BtPlay");
    Press("Map2Card");
    // Lets the load get going, so that Back has something to drop.
    Frames(5);
    PressBack(*this);
    Frames(3);
    EXPECT_EQ(SceneName(), "Menu");
    // Loading step and panel are both back at their start, as in a menu that has just been opened.
    EXPECT_EQ(Menu()->StepLoading, 0);
    EXPECT_EQ(Menu()->StepDraw, "Menu");
    // A second of frames gives the dropped load every chance to finish and replace the menu if it
    // were still alive.
    Seconds(1);
    EXPECT_EQ(SceneName(), "Menu");  // the dropped map never takes over
}

TEST_F(MenuFixture, GarageButtonOpensTheGarage) {
    ASSERT_TRUE(Open("Menu"));
    Press("BtGarage");
    Frames(2);
    EXPECT_EQ(SceneName(), "Garage");
}

// The menu tune goes on where it was when the player comes back from the garage, and the
// garage plays it on from where the menu left it.
TEST_F(MenuFixture, MusicGoesOnWhereItStoppedAcrossTheGarage) {
    ASSERT_TRUE(Open("Menu"));
    // Finds the music source of whichever scene is active: the menu's if there is one, else the
    // garage's, else null. It searches on each call because a scene change destroys the source
    // found before.
    auto music = []() -> wf::AudioSource* {
        for (auto* m : wf::FindObjectsOfType<Menu46>()) return m->GetComponent<wf::AudioSource>();
        for (auto* g : wf::FindObjectsOfType<CamGarage>()) return g->GetComponent<wf::AudioSource>();
        return nullptr;
    };
    ASSERT_NE(music(), nullptr);
    ASSERT_TRUE(music()->isPlaying());
    Seconds(3.f);
    const float atGarage = music()->time();
    // 3 s were played; the margin allows for a slow start of the clip.
    EXPECT_GT(atGarage, 2.5f);
    Press("BtGarage");
    Frames(3);
    ASSERT_EQ(SceneName(), "Garage");
    // The position crosses the scene change in this static. The tolerance covers the frames that
    // play between the reading above and the moment the menu stores it.
    EXPECT_NEAR(Config::AudioTime, atGarage, 0.1f);
    ASSERT_NE(music(), nullptr);
    EXPECT_GE(music()->time(), atGarage - 0.01f) << "the garage starts the tune over";
    Seconds(2.f);
    // Read just before leaving, after two more seconds in the garage, so it lies clearly beyond
    // the position at which the menu was left.
    const float atBack = music()->time();
    Press("BtBack");
    Frames(3);
    ASSERT_EQ(SceneName(), "Menu");
    EXPECT_GE(music()->time(), atBack - 0.01f) << "the menu starts the tune over";
}

// ---------------------------------------------------------------- statistics ping

TEST(StatPingReply, ProviderAndFrequencyFollowTheRules) {
    wf::test::HeadlessEngine engine;
    struct Case {
        const char* body;
        bool applied;
        int provider, hz;
    } cases[] = {
        {"2", true, 2, 1},            // one line: provider only
        {"1\n9", true, 1, 1},         // a frequency outside 1..4 is ignored
        {"3\n4\n", true, 3, 4},
        {"2\r\n3\r\n", true, 2, 3},   // Windows line ends
        {"3\nabc", true, 3, 1},       // provider applied, bad frequency kept
        {"", true, 0, 1},             // empty: nothing to do
        {"<html>oops</html>", false, 0, 1},
        {"99999999999999999999\n2", false, 0, 1},
        {" 2\n3", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Both values are set back for each case, so a provider left by the case before can't pass
        // for this one's result.
        Config::PubProvider = 0;
        Config::PubHz = 1;
        Prefs::DeleteAll();
        // The return value says whether the reply was well formed, not whether it changed
        // anything: an empty reply returns true with the provider still 0. The first line decides,
        // and it is read strictly: a leading space, markup or a number too big for the type
        // rejects the whole reply, even when the second line is good.
        EXPECT_EQ(StatPing::ApplyReply(c.body), c.applied);
        EXPECT_EQ(Config::PubProvider, c.provider);
        EXPECT_EQ(Config::PubHz, c.hz);
        // The provider is stored as well as kept in memory. For a rejected reply the key is absent
        // and the default 0 is read.
        EXPECT_EQ(Prefs::GetInt("pubprovider", 0), c.provider);
    }
}

TEST(StatPingReply, OnlyAPlainServerAddressMakesARequest) {
    // An address that isn't accepted gives an empty optional, so no request can be built from it.
    // The cases are no address, another scheme, no scheme, a path with a query, and a user name
    // before the host.
    EXPECT_FALSE(StatPing::Url("", true));
    EXPECT_FALSE(StatPing::Url("ftp://stats.example", true));
    EXPECT_FALSE(StatPing::Url("stats.example", true));
    EXPECT_FALSE(StatPing::Url("https://stats.example/other?x=1", true));
    EXPECT_FALSE(StatPing::Url("https://user@stats.example", true));
    // The trailing slash is dropped before the path is added, so none is doubled. The second
    // argument chooses between do=new and do=visit.
    EXPECT_EQ(StatPing::Url("https://stats.example/", true).value_or(""),
              "https://stats.example/heli/version.php?do=new&type=brisklanei6");
    EXPECT_EQ(StatPing::Url("http://127.0.0.1:8080", false).value_or(""),
              "http://127.0.0.1:8080/heli/version.php?do=visit&type=brisklanei6");
}

// The server's handler may run on another thread while the test reads the list of paths, so both
// sides take the mutex. The server is declared last and is therefore destroyed first, before the
// members its handler uses.
struct PingFixture : MenuFixture {
    std::mutex m;
    std::vector<std::string> paths;
    std::string reply;
    std::unique_ptr<LoopbackServer> server;
    void Serve(const std::string& body) {
        // Set before the server exists, because the handler reads it without the mutex.
        reply = body;
        server = std::make_unique<LoopbackServer>([this](const std::string& path) {
            std::lock_guard<std::mutex> l(m);
            paths.push_back(path);
            return Http(200, reply);
        });
    }
    size_t Requests() {
        std::lock_guard<std::mutex> l(m);
        return paths.size();
    }
    // Runs the menu until the ping's reply was handled (or 3 s of frames).
    void RunMenu() {
        ASSERT_TRUE(Open("Menu"));
        // 180 frames are 3 s for the engine but pass much faster in reality, while the network
        // needs real time. The short sleep at the end of each round gives it some.
        for (int i = 0; i < 180; ++i) {
            Frames(1);
            if (Requests() > 0) {
                // The path is recorded before the reply has gone out. The pause lets the reply
                // arrive, and the two frames after it let the engine handle it.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                Frames(2);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_F(PingFixture, NoServerSettingMeansNoRequest) {
    // A server is running but its address isn't set, so a count of zero means that nothing was
    // sent and not that nobody was listening.
    Serve("2\n3");
    RunMenu();
    EXPECT_EQ(Requests(), 0u);
    EXPECT_EQ(Config::PubProvider, 0);
    // The once-per-process mark is set even though no request was made.
    EXPECT_TRUE(Config::StatOnce);
}

TEST_F(PingFixture, GoodReplySetsProviderAndFrequencyOncePerProcess) {
    Serve("2\n3");
    // Has to follow Serve, which creates the server and with it the address, and come before the
    // menu opens.
    ServiceSettings::SetStatServerForTests(server->url(""));
    RunMenu();
    ASSERT_EQ(Requests(), 1u);
    // With no first launch stored the ping reports a new player; the test below stores one and
    // gets do=visit.
    EXPECT_EQ(paths[0], "/heli/version.php?do=new&type=brisklanei6");
    EXPECT_EQ(Config::PubProvider, 2);
    EXPECT_EQ(Config::PubHz, 3);
    EXPECT_EQ(Prefs::GetInt("pubprovider"), 2);
    // A second menu in the same process sends nothing.
    RunMenu();
    // Opening the menu again builds a new menu object but keeps the process-wide state, so the
    // count stays at 1.
    EXPECT_EQ(Requests(), 1u);
}

TEST_F(PingFixture, HostileReplyIsIgnored) {
    Prefs::SetInt("firstlaunch", 1);
    // The second line alone would be a valid frequency of 4. Because the first line is refused it
    // isn't used either, and PubHz stays at 1. The 3000 extra characters make the reply far longer
    // than a normal one.
    Serve("<script>alert(1)</script>\n4\n" + std::string(3000, 'x'));
    ServiceSettings::SetStatServerForTests(server->url(""));
    RunMenu();
    ASSERT_EQ(Requests(), 1u);
    EXPECT_EQ(paths[0], "/heli/version.php?do=visit&type=brisklanei6");
    EXPECT_EQ(Config::PubProvider, 0);
    EXPECT_EQ(Config::PubHz, 1);
    // Checks that the key is absent, since reading it with a default of 0 couldn't tell a stored 0
    // from nothing stored.
    EXPECT_FALSE(Prefs::HasKey("pubprovider"));
}
