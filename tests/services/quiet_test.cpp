// The whole game with no settings asks nothing of the network; with a local feed server the
// menu's promotion slot shows an advert from it.
#include "engine/web/WebRequest.h"
#include "fixture.h"
#include "game/screens/PauseGui.h"
#include "game/services/RUR_HandlerCanvas.h"
#include "../menus/fixture.h"

namespace {
struct QuietGame : MenuFixture {
    std::filesystem::path dir;
    void SetUp() override {
        MenuFixture::SetUp();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() / ("wf_quiet_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        wf::Application::SetPersistentDataPath(dir.string());
        ServicesFixture::NoServices();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        wf::Application::SetPersistentDataPath("");
        ServicesFixture::NoServices();
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Runs at most `frames` frames and stops early once `done` holds. The condition is asked once
    // more at the end, so one met by the very last frame still counts. The short sleep gives the
    // local server time to answer between frames.
    bool Until(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

// A local feed server: the feed at /ad/1.json, a small PNG for every advert image.
struct FeedServer {
    // Declared before the server because members are built in order and destroyed in reverse, so
    // the text exists for as long as the handler may read it. The handler reads it at each
    // request, which lets a test fill it after the server has started.
    std::string feed;
    LoopbackServer server{[this](const std::string& path) {
                              if (path == "/ad/1.json") return Http(200, feed);
                              if (path.rfind("/uploads/adverts/", 0) == 0) return Http(200, Png(16, 16));
                              return Http(404, "");
                          },
                          32};
};
}  // namespace

TEST_F(QuietGame, MenuMapAndGarageWithoutSettingsMakeNoRequest) {
    // The counter belongs to the process and may already be above zero from other tests, so only
    // its change is compared.
    const uint64_t before = wf::WebRequest::Started();
    ASSERT_TRUE(Open("Menu"));
    Seconds(1);
    Press("BtPlay");
    Press("Map1Card");
    ASSERT_TRUE(Until([] { return Shown("BtGo"); }, 60));
    Press("BtGo");
    Frames(3);
    ASSERT_EQ(SceneName(), "FreeFlight1");
    Seconds(2);
    ASSERT_TRUE(Open("Garage"));
    Seconds(1);
    ASSERT_TRUE(Open("Menu"));
    Seconds(1);
    EXPECT_EQ(wf::WebRequest::Started(), before);
    // The manager must exist, otherwise the empty advert list below would prove nothing.
    ASSERT_NE(RUR_Manager::Instance, nullptr);
    EXPECT_TRUE(RUR_Manager::Instance->advertData.empty());
    // A menu without the slot passes as well; only a slot that has a picture fails.
    EXPECT_FALSE(wf::GameObject::Find("IASi6") &&
                 wf::GameObject::Find("IASi6")->GetComponent<RUR_HandlerCanvas>()->isTextureAssigned);
}

TEST_F(QuietGame, ALocalFeedFillsTheMenuSlot) {
    FeedServer ads;
    // The entries are made from the running server, so the feed can be written only now, and it
    // must be in place before the menu opens and asks for it.
    ads.feed = Feed({Entry(ads.server, "1a", "com.tallow.skyferry"), Entry(ads.server, "1b", "com.bramblegames.rally"),
                 Entry(ads.server, "2a", "com.tallow.harbour")});
    ServiceSettings::SetFeedServerForTests(ads.server.base());
    ASSERT_TRUE(Open("Menu"));
    wf::GameObject* slot = wf::GameObject::Find("IASi6");
    ASSERT_NE(slot, nullptr);
    auto* element = slot->GetComponent<RUR_HandlerCanvas>();
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(Until([&] { return element->isTextureAssigned; }, 600)) << RUR_Manager::Instance->lastReport;
    EXPECT_NE(slot->GetComponent<wf::UIImage>()->texture(), nullptr);
    // Which of the adverts comes up is left open, so only the common start of the link is checked.
    EXPECT_EQ(element->activeUrl.rfind("market://details?id=com.", 0), 0u);
    element->selfButton->Press();
    EXPECT_EQ(wf::Application::LastOpenedURL(), element->activeUrl);
    EXPECT_EQ(ads.server.count("/ad/1.json"), 1);
}

TEST_F(QuietGame, TheFlightPauseScreenShowsTheAdvertToo) {
    FeedServer ads;
    ads.feed = Feed({Entry(ads.server, "1a", "com.tallow.skyferry"), Entry(ads.server, "1b", "com.bramblegames.rally")});
    ServiceSettings::SetFeedServerForTests(ads.server.base());
    ASSERT_TRUE(Open("Menu"));
    // Waits in the menu until an advert is ready, so the flight scene can show it without a fetch
    // of its own.
    ASSERT_TRUE(Until([] { return RUR_Manager::IsAdReady(0, 1, 0); }, 600));
    Press("BtPlay");
    Press("Map1Card");
    ASSERT_TRUE(Until([] { return Shown("BtGo"); }, 60));
    Press("BtGo");
    Frames(3);
    ASSERT_EQ(SceneName(), "FreeFlight1");
    Seconds(1);
    wf::GameObject* box = wf::GameObject::FindIncludingInactive("PauseBox");
    ASSERT_NE(box, nullptr);
    auto* pause = box->GetComponent<PauseGui>();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->IASi6.get(), nullptr);
    EXPECT_FALSE(pause->IASi6->activeSelf());
    // askForPause is a toggle: this call pauses and shows the slot, the second one below resumes.
    pause->askForPause();
    Frames(1);
    ASSERT_TRUE(pause->IASi6->activeSelf());
    auto* element = pause->IASi6->GetComponent<RUR_Handler>();
    ASSERT_NE(element, nullptr);
    // A single frame after pausing the picture is already there, which works only because it was
    // loaded back in the menu.
    EXPECT_TRUE(element->isTextureAssigned);
    EXPECT_NE(pause->IASi6->GetComponent<wf::RawImage>()->tex(), nullptr);
    pause->askForPause();  // resume: the slot hides again
    EXPECT_FALSE(pause->IASi6->activeSelf());
    EXPECT_EQ(ads.server.count("/ad/1.json"), 1);  // one feed per process, across scenes
}

TEST_F(QuietGame, TheNextStartShowsTheCachedAdvertWithoutFetchingItAgain) {
    FeedServer ads;
    ads.feed = Feed({Entry(ads.server, "1a", "com.tallow.skyferry"), Entry(ads.server, "1b", "com.bramblegames.rally")});
    // A process start on a profile folder kept between runs.
    auto start = [&] {
        // Shutting the engine down does not clear the game's own statics, so they are reset by
        // hand. The profile folder is the one thing carried over from run to run.
        wf::Engine::Shutdown();
        wf::EngineOptions o;
        o.headless = true;
        o.profileDir = dir.string();
        wf::Engine::Init(o);
        Config::ResetForTests();
        Menu46::loadingLevel.reset();
        HeliLineup::Reload();
        ServiceSettings::SetFeedServerForTests(ads.server.base());
    };
    // The slot is looked up on every call because each scene load builds a new one; a missing slot
    // counts as not shown.
    auto shown = [] {
        wf::GameObject* slot = wf::GameObject::Find("IASi6");
        auto* e = slot ? slot->GetComponent<RUR_HandlerCanvas>() : nullptr;
        return e && e->isTextureAssigned;
    };
    start();
    ASSERT_TRUE(Open("Menu"));
    ASSERT_TRUE(Until(shown, 600));
    // The advert data has to be stored before the next start, or that run would have no cache to
    // show from.
    ASSERT_TRUE(Until([] { return wf::Prefs::HasKey("RURAdvertData"); }, 60));
    const int images = ads.server.count("/uploads/adverts/");
    EXPECT_GE(images, 2);

    start();
    ASSERT_TRUE(Open("Menu"));
    ASSERT_TRUE(Until(shown, 600));
    // The result is not used, as the count is checked below. The 30 frames after it give an
    // unwanted image request time to arrive.
    Until([&] { return ads.server.count("/ad/1.json") == 2; }, 600);
    Frames(30);
    EXPECT_EQ(ads.server.count("/ad/1.json"), 2);          // the feed is asked again at every start
    EXPECT_EQ(ads.server.count("/uploads/adverts/"), images);  // its images come from the cache
}
