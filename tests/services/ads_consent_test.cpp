// The advert gateway and its components, the advert consent on the real menu, and the
// publisher's buttons of the options (pages and clearing the account data).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "game/localization/FPLocalization.h"
#include "game/services/ADManager.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/MainButtonPanel.h"
#include "game/services/PersonalisationManager.h"
#include "game/services/PublisherLayer.h"
#include "../menus/fixture.h"

using nlohmann::json;
using namespace wf;

namespace {
// The base fixture comes up first and goes down last, so the publisher's records are cleared while
// it is still in place on both sides.
struct Ads : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        PublisherLayer::ClearForTests();
        GoogleAnalytics::ClearForTests();
        Prefs::SetInt("tutorial", 0);
    }
    void TearDown() override {
        PublisherLayer::ClearForTests();
        MenuFixture::TearDown();
    }
    // A scene of one button and one panel carrying the given advert components.
    void AdScene(const char* buttonComponent, const char* panelComponent) {
        // The two "?" types are placeholders filled in below. The panel starts inactive, so its
        // component is first shown when a test activates it.
        json scene = json::parse(R"({"name": "AdTest", "objects": [{"name": "Canvas",
            "components": [{"type": "Canvas"}],
            "children": [
              {"name": "BtAd", "components": [{"type": "RectTransform"}, {"type": "UIImage"}, {"type": "UIButton"}, {"type": "?"}]},
              {"name": "Panel", "active": false, "components": [{"type": "RectTransform"}, {"type": "?"}]}]}]})");
        // These indexes point at the "?" entries, the button's fourth component and the panel's
        // second; adding a component before them in the text means changing the numbers too.
        scene["objects"][0]["children"][0]["components"][3]["type"] = buttonComponent;
        scene["objects"][0]["children"][1]["components"][1]["type"] = panelComponent;
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson(scene, "ad test"));
        Frames(1);
    }
    static std::vector<std::string> Kinds() {
        std::vector<std::string> v;
        // Shortens a request to its kind and argument count, so a reward box asked for with one
        // argument reads "rewardbox(1)".
        for (const auto& r : PublisherLayer::Recent()) v.push_back(r.kind + "(" + std::to_string(r.args.size()) + ")");
        return v;
    }
    static bool ConsentShown() { return Shown("ConsentPanel"); }
    struct Event {
        std::string action, label;
    };
    // The last usage event of a category, if any.
    static std::optional<Event> LastEvent(const std::string& category) {
        const auto& e = GoogleAnalytics::Recent();
        // Walks from the newest record back, so an older event of the same category can't hide the
        // latest. The fields ec, ea and el are the category, action and label of an analytics
        // event.
        for (auto it = e.rbegin(); it != e.rend(); ++it)
            if (it->record.field("ec") == category) return Event{it->record.field("ea"), it->record.field("el")};
        return std::nullopt;
    }
};
using wf::Prefs::GetInt;
}  // namespace

// Each case expects three requests: the first from the press, the other two from the two
// activations of the panel. Hiding it in between asks for nothing, and showing it again asks anew.
TEST_F(Ads, ButtonsAndPanelsRequestTheirAdverts) {
    struct Case {
        const char* button;
        const char* panel;
        std::vector<std::string> pressThenShowTwice;
    };
    for (const Case& c : {Case{"BtBlackAD", "ShowAD", {"interstitial(0)", "interstitial(0)", "interstitial(0)"}},
                          Case{"BtWhiteAD", "ShowBlackAd", {"interstitial(0)", "interstitial(0)", "interstitial(0)"}},
                          Case{"BtBox", "ShowBox", {"rewardbox(1)", "rewardbox(0)", "rewardbox(0)"}}}) {
        SCOPED_TRACE(c.button);
        // Drops the requests of the previous case, since Kinds() lists whatever has been recorded.
        PublisherLayer::ClearForTests();
        AdScene(c.button, c.panel);
        Press("BtAd");
        wf::GameObject* panel = wf::GameObject::FindIncludingInactive("Panel");
        ASSERT_NE(panel, nullptr);
        panel->SetActive(true);
        panel->SetActive(false);
        panel->SetActive(true);
        EXPECT_EQ(Kinds(), c.pressThenShowTwice);
    }
    // The reward box asks with one empty argument.
    ASSERT_FALSE(PublisherLayer::Recent().empty());
    // Looks at what the loop's last case left behind, its front entry being the press of BtBox;
    // another case placed last in the table would break this check.
    EXPECT_EQ(PublisherLayer::Recent().front().args, std::vector<std::string>{""});

    // A destroyed button component leaves its button without advert listeners.
    PublisherLayer::ClearForTests();
    AdScene("BtBlackAD", "ShowAD");
    wf::GameObject* bt = wf::GameObject::Find("BtAd");
    wf::DestroyImmediate(bt->GetComponent<BtBlackAD>());
    // No frame runs between the removal and this press, so the listener must be gone as soon as
    // DestroyImmediate returns.
    Press("BtAd");
    EXPECT_TRUE(PublisherLayer::Recent().empty());
}

TEST_F(Ads, ConsentIsAskedOnceStoredAndHonoured) {
    ASSERT_TRUE(Open("Menu"));
    // A fresh install: the question covers the menu, adverts are not personalised meanwhile.
    EXPECT_TRUE(ConsentShown());
    EXPECT_FALSE(Config::hasOptedIntoPersonalisedAds);
    ADManager::Instance().ShowWhiteAd();
    ASSERT_FALSE(PublisherLayer::Recent().empty());
    EXPECT_FALSE(PublisherLayer::Recent().back().personalised);

    EXPECT_TRUE(Shown("LabelAgree"));
    Press("BtConsentContinue");
    Frames(1);
    EXPECT_FALSE(ConsentShown());
    // The stored value is 0 for agreed and 1 for declined, so the default of -1 is what tells a
    // missing answer from consent.
    EXPECT_EQ(GetInt("person", -1), 0);
    EXPECT_TRUE(Config::hasOptedIntoPersonalisedAds);
    const auto e = LastEvent("Personalisation");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->action, "Opted In");
    // The label carries the declines counted before this answer, none on a fresh store.
    EXPECT_EQ(e->label, "Prev Declines: 0");
    ADManager::Instance().ShowBlackAd();
    EXPECT_TRUE(PublisherLayer::Recent().back().personalised);

    // Asked once: the menu opened again (and a new process) does not ask, and keeps the choice.
    ASSERT_TRUE(Open("Menu"));
    EXPECT_FALSE(ConsentShown());
    // Config lives as long as the process, so both flags are put back by hand to imitate a
    // restart. The choice can then only turn true again by being read from the store.
    Config::hasOptedIntoPersonalisedAds = false;
    Config::isInitailzed = false;
    ASSERT_TRUE(Open("Menu"));
    EXPECT_FALSE(ConsentShown());
    EXPECT_TRUE(Config::hasOptedIntoPersonalisedAds);
}

TEST_F(Ads, ConsentIsChangedFromTheOptionsAndDeclinesAreCounted) {
    // An agreement stored beforehand keeps the question off the menu and makes the first round
    // start opted in.
    Prefs::SetInt("person", 0);
    ASSERT_TRUE(Open("Menu"));
    EXPECT_FALSE(ConsentShown());
    // Round 0 switches from on to off. Round 1 starts with the toggle already off, and confirming
    // it unchanged still counts as a decline, so the labels say 0 and then 1 and the stored count
    // ends at 2.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Press("BtOption");
        Frames(1);
        Press("BtPersonalisation");
        Frames(1);
        ASSERT_TRUE(ConsentShown());
        // The toggle is shown at once with the current choice.
        EXPECT_TRUE(Shown("ConsentToggle"));
        const bool agreedBefore = Config::hasOptedIntoPersonalisedAds;
        EXPECT_EQ(Shown("LabelOn"), agreedBefore);
        // Pressed only while consent is on; in round 1 the same press would switch it back on and
        // the checks for off would fail.
        if (agreedBefore) Press("BtConsentToggle");
        EXPECT_TRUE(Shown("LabelOff"));
        EXPECT_TRUE(Shown("LabelDecline"));
        EXPECT_FALSE(Shown("Tick"));
        Press("BtConsentContinue");
        Frames(1);
        EXPECT_FALSE(ConsentShown());
        EXPECT_EQ(GetInt("person", -1), 1);
        EXPECT_FALSE(Config::hasOptedIntoPersonalisedAds);
        const auto e = LastEvent("Personalisation");
        ASSERT_TRUE(e);
        EXPECT_EQ(e->action, "Opted Out");
        EXPECT_EQ(e->label, "Prev Declines: " + std::to_string(round));
        // Leaves the options so that the next round can press BtOption on the menu again.
        Press("BtBackOption");
        Frames(1);
    }
    EXPECT_EQ(GetInt("person_decline_count", 0), 2);
    ADManager::Instance().ShowBox();
    EXPECT_FALSE(PublisherLayer::Recent().back().personalised);

    // "Manage" shows and hides the toggle on the first question.
    Prefs::DeleteKey("person");
    ASSERT_TRUE(Open("Menu"));
    ASSERT_TRUE(ConsentShown());
    EXPECT_FALSE(Shown("ConsentToggle"));
    Press("BtConsentManage");
    EXPECT_TRUE(Shown("ConsentToggle"));
    Press("BtConsentManage");
    EXPECT_FALSE(Shown("ConsentToggle"));
}

TEST_F(Ads, PublisherPagesOpenThroughTheLinkOpener) {
    Prefs::SetInt("person", 0);
    ASSERT_TRUE(Open("Menu"));
    Press("BtOption");
    Frames(1);
    struct Case {
        const char* button;
        const char* url;
    };
    for (const Case& c : {Case{"BtPrivacy", PublisherLayer::kPrivacyUrl}, Case{"BtContact", PublisherLayer::kSupportUrl},
                          Case{"BtPubMoreGames", PublisherLayer::kMoreGamesUrl}}) {
        Press(c.button);
        EXPECT_EQ(wf::Application::LastOpenedURL(), c.url) << c.button;
    }
    // A phone build's layer takes the calls instead.
    std::vector<std::string> calls;
    // The callbacks hold calls by reference, so they may run only while this test body does.
    PublisherLayer::Provider p;
    p.privacyPolicy = [&] { calls.push_back("privacy"); };
    p.customerService = [&] { calls.push_back("support"); };
    p.moreGames = [&] { calls.push_back("games"); };
    PublisherLayer::SetProvider(p);
    for (const char* b : {"BtPrivacy", "BtContact", "BtPubMoreGames"}) Press(b);
    // Comparing the whole list checks the order as well as that each button made exactly one call.
    EXPECT_EQ(calls, (std::vector<std::string>{"privacy", "support", "games"}));
}

TEST_F(Ads, ClearingTheAccountDataAsksFirstThenErasesItAndSaysSo) {
    // Consent is stored up front so that its panel does not cover the options this test works in.
    Prefs::SetInt("person", 0);
    Prefs::SetInt("stars", 31);
    Prefs::SetInt("mission_4", 3);
    Prefs::SetInt("car", 4);
    Prefs::SetInt("muteall", 1);
    // An old stamp far below the 1.0e8 limit checked later, so that check passes only if the value
    // was written anew and not merely kept.
    Prefs::SetString("secfirstlaunch", "1.0");
    Prefs::Save();
    ASSERT_TRUE(Open("Menu"));
    // Shows that the stored stars had reached Config; without this, the zero expected after the
    // erase would prove little.
    EXPECT_EQ(Config::STARS, 31);
    Press("BtOption");
    Frames(1);

    // No: nothing is erased.
    Press("BtClearData");
    ASSERT_TRUE(Shown("ConfirmClear"));
    EXPECT_EQ(Text("MenuCanvas/uiOption/PublisherButtons/ConfirmClear/Box/Question"), FPLocalization::TS("clear_data_question"));
    Press("BtClearNo");
    EXPECT_FALSE(Shown("ConfirmClear"));
    EXPECT_EQ(GetInt("stars", 0), 31);

    // Yes: erased, said, and the menu starts over as on a first start.
    Press("BtClearData");
    Press("BtClearYes");
    // The same label now carries the closing message, so the box stays open and only its text and
    // buttons change.
    EXPECT_EQ(Text("MenuCanvas/uiOption/PublisherButtons/ConfirmClear/Box/Question"), FPLocalization::TS("clear_data_done"));
    EXPECT_TRUE(Shown("BtClearOk"));
    EXPECT_FALSE(Shown("BtClearYes"));
    // Asks for the keys themselves, because a read with a default could not tell an erased value
    // from a stored default.
    for (const char* k : {"person", "stars", "mission_4", "car", "muteall"}) EXPECT_FALSE(Prefs::HasKey(k)) << k;
    EXPECT_EQ(Config::STARS, 0);
    // The car goes back to 1, not 0, when nothing is stored.
    EXPECT_EQ(Config::CAR, 1);
    EXPECT_FALSE(Config::muteAll);
    EXPECT_FALSE(Config::hasOptedIntoPersonalisedAds);
    // The first-launch stamp is written again at once, so time unlocks count from now.
    EXPECT_GT(std::strtod(Prefs::GetString("secfirstlaunch", "0").c_str(), nullptr), 1.0e8);
    Press("BtClearOk");
    Frames(3);
    EXPECT_EQ(SceneName(), "Menu");
    // The answer was erased with the rest, so the reopened menu has to ask for consent again.
    EXPECT_TRUE(ConsentShown());
}

// Uses no fixture, because it opens a store file of its own, closes it and reads it again. The
// settings and the cached image lie beside that file to show that the erase leaves its neighbours
// alone.
TEST(ClearAccount, OneTransactionOnDiskAndOnlyTheStore) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("wf_clear_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "rur");
    std::ofstream(dir / "settings.json") << R"({"pushServer": "https://push.example.org"})";
    std::ofstream(dir / "rur" / "image.png") << "cached";
    ASSERT_TRUE(wf::Prefs::Open((dir / "progress.db").string()));
    for (int i = 0; i < 50; ++i) wf::Prefs::SetInt("mission_" + std::to_string(i), 3);
    wf::Prefs::SetString("DeviceID", "abc");
    // Commits the seeded values before the hook is set, so the count below covers ClearAccount
    // alone.
    wf::Prefs::Save();

    int commits = 0;
    wf::Prefs::SetAfterCommitHook([&] { ++commits; });
    EXPECT_TRUE(MainButtonPanel::ClearAccount());
    // The hook refers to the local counter, so it is taken off before later commits could be
    // counted or outlive that variable.
    wf::Prefs::SetAfterCommitHook(nullptr);
    EXPECT_EQ(commits, 1);  // the erase and the new stamp: one commit, whole or not at all
    wf::Prefs::Close();

    // Opened afresh so that the checks see what reached the disk and not values still held in
    // memory.
    ASSERT_TRUE(wf::Prefs::Open((dir / "progress.db").string()));
    EXPECT_FALSE(wf::Prefs::HasKey("mission_7"));
    EXPECT_FALSE(wf::Prefs::HasKey("DeviceID"));
    EXPECT_TRUE(wf::Prefs::HasKey("secfirstlaunch"));
    wf::Prefs::Close();
    std::stringstream s;
    s << std::ifstream(dir / "settings.json").rdbuf();
    EXPECT_EQ(s.str(), R"({"pushServer": "https://push.example.org"})");
    EXPECT_TRUE(fs::exists(dir / "rur" / "image.png"));
    fs::remove_all(dir);
}
