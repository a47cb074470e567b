// The first-run notifications against a push server on the loopback address: the two
// requests and their fields, the identity from the server, hostile replies, and opening a
// notification.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "game/core/Config.h"
#include "game/menus/Menu46.h"
#include "game/services/GarageAnalytics.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/NotificationManager.h"
#include "game/services/PushClient.h"
#include "game/services/ServiceSettings.h"
#include "PushRequests.h"
#include "fixture.h"

using nlohmann::json;

namespace {
// The expected send times count from this moment: 86400 seconds more is noon on Monday 4 January,
// 172800 more is noon on Tuesday 5 January.
constexpr std::time_t kNoon = 1798977600;  // 2027-01-03 12:00:00 UTC

// The push client, the clock, the forced language and the garage flags are static and outlive a
// single test, so SetUp puts each in a known state. heliName and GoGarage are cleared only there,
// not in TearDown.
struct Notifications : ServicesFixture {
    void SetUp() override {
        ServicesFixture::SetUp();
        wf::Application::SetForcedLanguage("en");
        PushClient::ResetForTests();
        GarageAnalytics::heliName = 0;
        Menu46::GoGarage = false;
        // A fixed clock makes the "send_after" texts exact, so they can be compared as whole
        // strings.
        NotificationManager::clock = [] { return kNoon; };
    }
    void TearDown() override {
        ServicesFixture::TearDown();
        PushClient::ResetForTests();
        NotificationManager::clock = nullptr;
        wf::Application::SetForcedLanguage("");
    }
    // A scene with the text tables and the persistent notification object, as the menu has.
    NotificationManager* Start() {
        const json scene = {{"name", "Push"},
                            {"objects",
                             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
                              {{"template", "services/Notifications"}}}}};
        // EXPECT, not ASSERT: a fatal gtest assertion needs a function returning void, and this
        // one returns the manager. Callers check that pointer for null before using it.
        EXPECT_TRUE(wf::SceneManager::LoadSceneFromJson(scene, "push test"));
        Frames(2);
        return NotificationManager::Instance;
    }
    // Runs frames until the server has `n` requests (at most five seconds), then half a second
    // more so that replies reach their callbacks and any request that follows them arrives.
    void FramesUntil(const LoopbackServer& s, size_t n) {
        // 500 rounds of 10 ms give the five seconds. Running out of time is not a failure here, so
        // callers check the number of requests themselves. With n = 0 this loop does not run at
        // all and only the half second below passes, which is how a test waits for nothing to
        // happen.
        for (int i = 0; i < 500 && s.requests().size() < n; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Without this extra half second a surplus request would go unnoticed, because the first
        // loop stops as soon as the expected number is there.
        for (int i = 0; i < 50; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A new process on a fresh in-memory store.
    void Restart() {
        // The new store has no "firstlaunch", so the game behaves as on a first run. A test that
        // wants a later run must write that key itself before calling Start.
        wf::Engine::Shutdown();
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        wf::Engine::Init(o);
        wf::Application::SetForcedLanguage("en");
    }
};

// The well-behaved server: "/players" hands out an identity, and any other path is answered as a
// notification accepted for one recipient.
std::string Identity(const std::string& path) {
    if (path == "/players") return JsonReply(200, R"({"id": "player-42", "token": "tok.1"})");
    return JsonReply(200, R"({"id": "n-1", "recipients": 1})");
}
}  // namespace

TEST(NotificationTime, UniversalFullDateTimeInUtc) {
    struct Case {
        std::time_t t;
        const char* text;
    };
    // The cases take in the epoch itself, a leap day and the last second of a year. 1835442309 is
    // 21243 whole days, which ends at 29 February 2028, plus 47109 seconds, which is 13:05:09.
    // Days, hours, minutes and seconds are padded to two digits.
    for (const Case& c : {Case{0, "Thursday, 01 January 1970 00:00:00"},
                          Case{kNoon + 86400, "Monday, 04 January 2027 12:00:00"},
                          Case{kNoon + 172800, "Tuesday, 05 January 2027 12:00:00"},
                          Case{1835442309, "Tuesday, 29 February 2028 13:05:09"},
                          Case{1830297599, "Friday, 31 December 2027 23:59:59"}})
        EXPECT_EQ(NotificationManager::UniversalFullDateTime(c.t), c.text) << c.t;
}

TEST_F(Notifications, FirstRunSchedulesTheTwoHelicoptersOnceWithTheirFieldsAndTimes) {
    LoopbackServer server(Identity);
    ServiceSettings::SetPushServerForTests(server.base());
    NotificationManager* nm = Start();
    ASSERT_NE(nm, nullptr);
    // Three requests are due: one for the identity and one for each helicopter.
    FramesUntil(server, 3);

    auto got = Seen(server);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].method, "POST");
    // The identity request has to come first, since both notifications carry the id from its
    // reply.
    EXPECT_EQ(got[0].path, "/players");
    const json reg = json::parse(got[0].body);
    EXPECT_EQ(reg["app_id"], nm->appId);
    EXPECT_EQ(nm->appId.size(), 36u);
    EXPECT_EQ(nm->OneSignalUserId, "player-42");
    EXPECT_EQ(nm->OneSignalPushToken, "tok.1");

    struct Want {
        const char* heading;
        const char* sendAfter;
    };
    // Condor is due one day after the fixed clock and Eagle two days after it, at the same time of
    // day.
    const Want want[] = {{"New helicopter unlocked: Condor", "Monday, 04 January 2027 12:00:00"},
                         {"New helicopter unlocked: Eagle", "Tuesday, 05 January 2027 12:00:00"}};
    // Both are posted at once, so they may reach the server in either order.
    std::vector<json> posted;
    for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_EQ(got[i].path, "/notifications");
        posted.push_back(json::parse(got[i].body));
    }
    // Sorting by the English heading puts Condor before Eagle, the order of `want`, whichever
    // arrived first.
    std::sort(posted.begin(), posted.end(),
              [](const json& a, const json& b) { return a["headings"]["en"] < b["headings"]["en"]; });
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const json& n = posted[size_t(i)];
        EXPECT_EQ(n["headings"], (json{{"en", want[i].heading}}));
        EXPECT_EQ(n["contents"], (json{{"en", "Come and fly it now!"}}));
        EXPECT_EQ(n["include_player_ids"], json::array({"player-42"}));
        EXPECT_EQ(n["send_after"], want[i].sendAfter);
        EXPECT_EQ(n["app_id"], nm->appId);
    }
    EXPECT_EQ(wf::Prefs::GetInt("firstlaunch", 0), 1);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text.
    EXPECT_EQ(nm->oneSignalDebugMessage.rfind("Notification posted successful!", 0), 0u) << nm->oneSignalDebugMessage;
    // The pattern has no space after the colon while the reply from Identity has one, so it
    // matches the reply as parsed and written out again, not its raw text.
    EXPECT_NE(nm->oneSignalDebugMessage.find("\"recipients\":1"), std::string::npos);

    // The next start refreshes the identity and schedules nothing more.
    Restart();
    // Restart emptied the store, so the mark left by the first run is put back by hand before the
    // scene loads.
    wf::Prefs::SetInt("firstlaunch", 1);
    ASSERT_NE(Start(), nullptr);
    // The server keeps its list across the restart: the three earlier requests plus one new
    // identity request make four. A notification scheduled again would make it five or more.
    FramesUntil(server, 4);
    got = Seen(server);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].path, "/players");
}

TEST_F(Notifications, WithoutAServerNothingIsSentAndNothingFails) {
    LoopbackServer server(Identity);  // running, but not configured
    NotificationManager* nm = Start();
    ASSERT_NE(nm, nullptr);
    FramesUntil(server, 0);
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_TRUE(nm->OneSignalUserId.empty());
    // No identity: the first launch stays unrecorded, so the menu's ping keeps saying "new".
    EXPECT_FALSE(wf::Prefs::HasKey("firstlaunch"));

    bool failed = false;
    // The error callback has to run inside this call: `failed` is checked straight afterwards,
    // with no frame in between.
    PushClient::Current().PostNotification(json::object(), [](const json&) { FAIL() << "posted without a server"; },
                                           [&](const json& r) { failed = r.contains("error"); });
    EXPECT_TRUE(failed);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(Notifications, AnUnusableIdentityReplySchedulesNothing) {
    const std::string huge = R"({"id": ")" + std::string(200 * 1024, 'a') + R"("})";
    // Each reply breaks one thing. The line break is a JSON escape, so the reply parses and it is
    // the decoded id that has to be refused. The 500 reply carries a perfectly good id, so there
    // the status alone must decide.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", JsonReply(200, "<html>hello</html>")},
        {"not an object", JsonReply(200, "[\"player-42\"]")},
        {"no id", JsonReply(200, R"({"token": "t"})")},
        {"id of the wrong type", JsonReply(200, R"({"id": 42})")},
        {"id with a line break", JsonReply(200, "{\"id\": \"a\\nb\"}")},
        {"id too long", JsonReply(200, R"({"id": ")" + std::string(300, 'a') + R"("})")},
        {"server error", JsonReply(500, R"({"id": "player-42"})")},
        {"body over the cap", JsonReply(200, huge)},
        {"empty reply", JsonReply(200, "")},
    };
    for (const auto& [what, reply] : cases) {
        SCOPED_TRACE(what);
        // Every case needs a fresh store and a reset client, or an identity or a launch mark from
        // the case before could decide the result.
        Restart();
        PushClient::ResetForTests();
        LoopbackServer server([&](const std::string&) { return reply; });
        ServiceSettings::SetPushServerForTests(server.base());
        NotificationManager* nm = Start();
        ASSERT_NE(nm, nullptr);
        FramesUntil(server, 1);
        EXPECT_EQ(server.requests().size(), 1u);  // the identity request only
        EXPECT_TRUE(nm->OneSignalUserId.empty());
        // The launch mark is what stops later starts from scheduling, so it must stay absent while
        // no identity was obtained.
        EXPECT_FALSE(wf::Prefs::HasKey("firstlaunch"));
    }
}

TEST_F(Notifications, AFailedPostIsRecordedAndNotRetried) {
    LoopbackServer server([](const std::string& path) {
        // This identity has no token, and the notifications are still posted: the id is enough.
        if (path == "/players") return JsonReply(200, R"({"id": "player-42"})");
        return JsonReply(400, R"({"errors": ["include_player_ids: unknown player"]})");
    });
    ServiceSettings::SetPushServerForTests(server.base());
    NotificationManager* nm = Start();
    ASSERT_NE(nm, nullptr);
    FramesUntil(server, 3);
    // One identity request and two posts, each sent once. A retry would show up as a fourth
    // request.
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(nm->oneSignalDebugMessage.rfind("Notification failed to post:\n", 0), 0u) << nm->oneSignalDebugMessage;
    EXPECT_NE(nm->oneSignalDebugMessage.find("unknown player"), std::string::npos);
    // The launch is recorded although both posts were refused, so the next start does not schedule
    // them again.
    EXPECT_EQ(wf::Prefs::GetInt("firstlaunch", 0), 1);
}

TEST_F(Notifications, AServerThatNeverAnswersDoesNotHoldTheGame) {
    LoopbackServer server([](const std::string&) { return LoopbackServer::kStall; });
    ServiceSettings::SetPushServerForTests(server.base());
    NotificationManager* nm = Start();
    ASSERT_NE(nm, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    FramesUntil(server, 1);
    Frames(120);
    // The limit covers the wait for the request, the half second after it and 120 more frames. A
    // frame that blocked on the reply would use it up.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(nm->OneSignalUserId.empty());
    EXPECT_FALSE(wf::Prefs::HasKey("firstlaunch"));
    // Shutting down with the request pending drops it at once.
}

TEST_F(Notifications, OpeningOneGoesToItsHelicopterInTheGarage) {
    ASSERT_NE(Start(), nullptr);
    struct Case {
        const char* title;
        int heli;  // 0: stays where it is
    };
    // The helicopter is found by its name inside the title: Condor gives 5 and Eagle gives 8. When
    // both names occur Eagle wins, and a title with neither leaves the menu alone.
    for (const Case& c : {Case{"New helicopter unlocked: Condor", 5}, Case{"New helicopter unlocked: Eagle", 8},
                          Case{"Condor or Eagle?", 8}, Case{"A new season of rescues", 0}, Case{"?", 0}}) {
        SCOPED_TRACE(c.title);
        // Cleared for each case, so that a value left by the previous title cannot pass for this
        // one's result.
        GarageAnalytics::heliName = 0;
        Menu46::GoGarage = false;
        GoogleAnalytics::ClearForTests();
        PushClient::DeliverOpened({c.title, "", json::object()});
        EXPECT_EQ(GarageAnalytics::heliName, c.heli);
        EXPECT_EQ(Menu46::GoGarage, c.heli != 0);
        ASSERT_FALSE(GoogleAnalytics::Recent().empty());
        const AnalyticsRecord& e = GoogleAnalytics::Recent().back().record;
        // Category, action and label are joined for one comparison. The label is the title
        // unchanged, even when it names no helicopter.
        EXPECT_EQ(e.field("ec") + "/" + e.field("ea") + "/" + e.field("el"), std::string("Notification/Opened/") + c.title);
    }
    GoogleAnalytics::ClearForTests();
    // A notification that arrives during play is only logged. The last case above left GoGarage
    // false, so it could be true below only through this call.
    PushClient::DeliverReceived({"New helicopter unlocked: Condor", "", json::object()});
    ASSERT_FALSE(GoogleAnalytics::Recent().empty());
    EXPECT_EQ(GoogleAnalytics::Recent().back().record.field("ea"), "Received While Playing");
    EXPECT_EQ(Menu46::GoGarage, false);
}

TEST_F(Notifications, ANotificationOpenedBeforeStartIsHandledOnceTheClientIsUp) {
    // No manager exists yet, so the opening has to be kept until Start brings one up. No push
    // server is set either, so handling it does not depend on an identity.
    PushClient::DeliverOpened({"New helicopter unlocked: Eagle", "", json::object()});
    EXPECT_EQ(GarageAnalytics::heliName, 0);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(GarageAnalytics::heliName, 8);
    EXPECT_TRUE(Menu46::GoGarage);
}

TEST(NotificationPayload, ParsedOrRefusedWithAReason) {
    struct Case {
        const char* text;
        bool ok;
        const char* why;
    };
    // A title is required and must be a string. Body and data may be missing, but when present
    // they must have the right type: an array as body or a string as data refuses the whole
    // payload.
    for (const Case& c : {Case{R"({"title": "New helicopter unlocked: Condor", "body": "Come", "data": {"heli": 6}})", true, ""},
                          Case{R"({"title": "x"})", true, ""},
                          Case{"not json", false, "not a JSON object"},
                          Case{"[1, 2]", false, "not a JSON object"},
                          Case{R"({"body": "no title"})", false, "\"title\""},
                          Case{R"({"title": 6})", false, "\"title\""},
                          Case{R"({"title": "x", "body": []})", false, "\"body\""},
                          Case{R"({"title": "x", "data": "heli"})", false, "\"data\""}}) {
        SCOPED_TRACE(c.text);
        std::string why;
        auto n = PushClient::ParsePayload(c.text, &why);
        EXPECT_EQ(n.has_value(), c.ok);
        if (!c.ok) {
            // Only a part of the reason is compared, enough to show that it names the offending
            // field.
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

TEST(NotificationIds, OnlyPlainIdentitiesAreAccepted) {
    // Letters, digits, hyphen, dot, colon and underscore are all accepted.
    for (const char* good : {"player-42", "5d1c7a52-9f0e-4b8e-a1c3-2f6b8d4e7a90", "a.b:c_d"}) EXPECT_TRUE(PushClient::ValidId(good)) << good;
    // Refused are the empty id, a space, a line break, a slash, a quote with a brace, and a length
    // of 129 even when every character is allowed.
    for (std::string bad : {std::string(), std::string("a b"), std::string("a\nb"), std::string("a/b"), std::string(129, 'x'),
                            std::string("\"}")})
        EXPECT_FALSE(PushClient::ValidId(bad)) << bad;
}
