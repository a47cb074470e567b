// Usage statistics: the records and their checks, the two trackers, error reports that only
// leave the machine with a configured report server, and the garage invitation's reports.
#include "engine/core/Prefs.h"
#include "engine/web/WebRequest.h"
#include "fixture.h"
#include "game/services/GarageAnalytics.h"

using nlohmann::json;

// A builder returns a record even for bad input; valid() tells whether it may be used and
// `problem` says why not. Each case checks that verdict and, where listed, single fields.
TEST(StatisticsRecords, BuiltAndCheckedLikeTheClientWould) {
    struct Case {
        const char* name;
        AnalyticsRecord r;
        bool valid;
        std::vector<std::pair<std::string, std::string>> fields;  // expected; "-" = absent
    };
    const std::string longText(501, 'x');
    // Null and empty differ: a null label is left out of a valid event, while an empty one is kept
    // as an empty field. A null category or an empty action makes the event invalid, and so does a
    // value below zero, though zero is fine. A label of 501 characters is dropped and the record
    // refused. The trailing blank in "Garage " is kept.
    const std::vector<Case> cases = {
        {"event", AnalyticsRecords::Event("Garage ", "Garage Visits 2", "", 0), true,
         {{"ec", "Garage "}, {"ea", "Garage Visits 2"}, {"el", ""}, {"ev", "0"}}},
        {"null label", AnalyticsRecords::Event("Rate", "Rate the game", std::nullopt, 3), true,
         {{"ec", "Rate"}, {"ea", "Rate the game"}, {"el", "-"}, {"ev", "3"}}},
        {"null category", AnalyticsRecords::Event(std::nullopt, "a", "l", 0), false, {{"ec", "-"}}},
        {"empty action", AnalyticsRecords::Event("c", "", "l", 0), false, {}},
        {"negative value", AnalyticsRecords::Event("c", "a", "l", -1), false, {}},
        {"label too long", AnalyticsRecords::Event("c", "a", longText, 0), false, {{"el", "-"}}},
        {"screen", AnalyticsRecords::Screen("Start"), true, {{"cd", "Start"}}},
        {"screen without a name", AnalyticsRecords::Screen(std::nullopt), false, {}},
        {"exception", AnalyticsRecords::Exception("JSON data invalid!", false), true, {{"exd", "JSON data invalid!"}, {"exf", "0"}}},
        {"fatal exception", AnalyticsRecords::Exception("boom", true), true, {{"exf", "1"}}},
        {"exception without text", AnalyticsRecords::Exception("", false), false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.r.valid(), c.valid) << c.name << ": " << c.r.problem;
        for (const auto& [k, v] : c.fields) {
            // A dash in the table asks that the field be absent, which is not the same as present
            // and empty.
            if (v == "-") {
                EXPECT_FALSE(c.r.has(k)) << c.name << " " << k;
            } else {
                EXPECT_EQ(c.r.field(k), v) << c.name << " " << k;
            }
        }
    }
    // A long description is cut to what the client takes, never inside a character.
    std::string desc = std::string(149, 'a') + "\xC3\xA9" + "tail";
    // The two-byte character takes bytes 150 and 151, so a cut at 150 would keep half of it. The
    // text therefore ends one byte earlier, at 149, and the record stays valid.
    AnalyticsRecord e = AnalyticsRecords::Exception(desc, false);
    EXPECT_TRUE(e.valid());
    EXPECT_EQ(e.field("exd"), std::string(149, 'a'));
}

using Statistics = ServicesFixture;

TEST_F(Statistics, OneInstanceTwoTrackersAndAStableDeviceId) {
    ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson(json::parse(R"({"objects": [
        {"name": "First", "components": [{"type": "GoogleAnalytics", "PropertyID": "UA-1", "RURPropertyID": "UA-2"}]},
        {"name": "Second", "components": [{"type": "GoogleAnalytics", "PropertyID": "UA-9"}]}]})"),
                                                    "test"));
    Frames(1);
    GoogleAnalytics* first = wf::GameObject::Find("First")->GetComponent<GoogleAnalytics>();
    // Both objects carry the component, and the first one loaded stays the instance; the second
    // does not replace it.
    ASSERT_EQ(GoogleAnalytics::Instance, first);
    EXPECT_EQ(first->MobileTracker.fields["tid"], "UA-1");
    EXPECT_EQ(first->RURMobileTracker.fields["tid"], "UA-2");
    EXPECT_EQ(first->MobileTracker.fields["aid"], Config::BundleID);

    // "DeviceID": seconds since 1970, then a 32-bit number, all digits (a sign at most).
    const std::string id = GoogleAnalytics::clientID();
    // Ten digits of seconds and at least one digit of the number make 11 the shortest possible id.
    ASSERT_GE(id.size(), 11u);
    EXPECT_EQ(id.find_first_not_of("0123456789-"), std::string::npos) << id;
    // The first ten characters are read as the seconds. The bound lies in September 2020, so a
    // zero or uninitialised time fails.
    EXPECT_GT(std::stoll(id.substr(0, 10)), 1600000000LL);
    EXPECT_EQ(first->MobileTracker.fields["cid"], id);
    // A second call has to return the same id, not build a new one.
    EXPECT_EQ(GoogleAnalytics::clientID(), id);

    // The screen logged at start, and events on the right tracker.
    bool startScreen = false;
    // All recent records are searched, since the screen need not be the last one logged at start.
    for (const auto& r : GoogleAnalytics::Recent()) startScreen |= r.record.field("cd") == "Start" && r.tracker == "game";
    EXPECT_TRUE(startScreen);
    GoogleAnalytics::RURLogEvent("RUR Views", "x (main)", "com.a", 0);
    EXPECT_EQ(GoogleAnalytics::Recent().back().tracker, "RUR");
    // One call sets the field on both trackers, the game's and the RUR one.
    GoogleAnalytics::SetOnTracker("cd1", "v");
    EXPECT_EQ(first->MobileTracker.fields["cd1"], "v");
    EXPECT_EQ(first->RURMobileTracker.fields["cd1"], "v");
}

TEST_F(Statistics, ErrorsLeaveOnlyForAConfiguredReportServerAndEventsNever) {
    const uint64_t before = wf::WebRequest::Started();
    // With no report server set, all four calls only add records: none starts a request and none
    // is marked as sent.
    GoogleAnalytics::LogEvent("OnClick", "More Games", "", 0);
    GoogleAnalytics::LogScreen("Start");
    GoogleAnalytics::LogError("Image download error! Empty result!", false);
    GoogleAnalytics::RURLogError("JSON data invalid!", false);
    EXPECT_EQ(wf::WebRequest::Started(), before);
    for (const auto& r : GoogleAnalytics::Recent()) EXPECT_FALSE(r.sent);

    LoopbackServer server([](const std::string&) { return Http(200, "ok"); }, 8);
    ServiceSettings::SetReportServerForTests(server.base());
    // The component is loaded so that the report has a tracker to take its "tid" from, here UA-7.
    ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson(
        json::parse(R"({"objects": [{"name": "S", "components": [{"type": "GoogleAnalytics", "PropertyID": "UA-7"}]}]})"), "test"));
    Frames(1);
    // The event is logged before the error on purpose: with a server configured it still must not
    // leave, so the only request that arrives is the error's.
    GoogleAnalytics::LogEvent("OnClick", "More Games", "", 0);
    GoogleAnalytics::LogError("Saved cached image was missing!", true);
    GoogleAnalytics::LogError("", false);  // not a valid record: nothing sent
    ASSERT_TRUE(FramesUntil([&] { return server.requests().size() == 1; }, 5));
    // Ten more frames, so that a request sent for the event or for the empty error would be
    // counted too.
    Frames(10);
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].rfind("POST /collect ", 0), 0u);
    // The body starts after the blank line that ends the HTTP headers; the 4 skips the two line
    // ends found there.
    const json body = json::parse(reqs[0].substr(reqs[0].find("\r\n\r\n") + 4));
    EXPECT_EQ(body["t"], "exception");
    EXPECT_EQ(body["exd"], "Saved cached image was missing!");
    EXPECT_EQ(body["exf"], "1");
    EXPECT_EQ(body["tid"], "UA-7");
    EXPECT_EQ(body["cid"], GoogleAnalytics::clientID());
}

TEST(GarageInvitation, ReportsWhatThePlayerDoesAfterAccepting) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;  // "buy", "color", "exit"
        std::vector<std::string> actions;
    };
    // Steps are numbered by how many were taken, not by kind: a colour change alone is Step1, but
    // after an unlock it is Step2. Leaving is reported only when nothing was done before, so the
    // last two cases add no record for the exit.
    const Case cases[] = {
        {"straight out", {"exit"}, {"Player Just Exit the garage without any actions"}},
        {"after a colour change", {"color", "exit"}, {"Action Number Step1"}},
        {"after an unlock and a colour", {"buy", "color", "exit"}, {"Action Number Step1", "Action Number Step2"}},
    };
    for (const Case& c : cases) {
        // The step counter is static, so without this reset the numbering would go on from the
        // previous case.
        GarageAnalytics::stepAction = 0;
        GoogleAnalytics::ClearForTests();
        for (const std::string& s : c.steps) {
            if (s == "buy") GarageAnalytics::buyCarAfterMessage(4);
            else if (s == "color") GarageAnalytics::ChangeColorAfterMessage(2);
            else GarageAnalytics::JustExitGarage();
        }
        std::vector<std::string> got;
        for (const auto& r : GoogleAnalytics::Recent()) {
            EXPECT_EQ(r.record.field("ec"), "Action After Garage Message");
            got.push_back(r.record.field("ea"));
        }
        // Compares the whole list, so a missing, additional or misplaced report fails.
        EXPECT_EQ(got, c.actions) << c.name;
    }
    GarageAnalytics::stepAction = 0;
    GoogleAnalytics::ClearForTests();
    GarageAnalytics::buyCarAfterMessage(4);
    // The labels count from one while the arguments count from zero: 4 is reported as 5, and
    // colour 0 below as 1. The leading blank is part of the label.
    EXPECT_EQ(GoogleAnalytics::Recent().back().record.field("el"), " Buy a new car for Stars Number 5");
    GarageAnalytics::ChangeColorAfterMessage(0);
    EXPECT_EQ(GoogleAnalytics::Recent().back().record.field("el"), " Change Color Car Number 1");
    GarageAnalytics::stepAction = 0;
}
