// The publisher and notification services through the real binary, headless, with a profile
// folder: opening a notification with --notification, the first-run notifications posted to
// a push server on the loopback address, and the consent answered on the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/Prefs.h"
#include "PushRequests.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// std::system returns a wait status, not the exit code: an exit with 2 arrives as 512 on Linux,
// and WEXITSTATUS turns it back into 2. The program's output is dropped, so a failing test shows
// only the code.
int RunWf(const std::string& args) {
    const std::string cmd = std::string(WF_BINARY) + " " + args + " >/dev/null 2>&1";
    return WEXITSTATUS(std::system(cmd.c_str()));
}

// Gives each test a folder named after the process and the test, with the game's profile inside
// it. Runs within one test share that profile, which is how a second run sees what the first one
// stored.
struct CliServices : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wf_cliservices_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(P(name)) << text; }
    // The language is fixed because the tests compare English notification titles.
    std::string Base() const { return "--headless --lang en --profile " + P("profile") + " "; }
    // Garage helicopters shown over a run (1-based), from the trace.
    std::vector<int> GarageShown() {
        std::vector<int> out;
        std::ifstream in(P("t.jsonl"));
        std::string line;
        while (std::getline(in, line)) {
            const json j = json::parse(line, nullptr, false);
            if (j.is_object() && j["scene"] == "Garage" && j["values"].contains("garage.shown"))
                out.push_back(j["values"]["garage.shown"].get<int>());
        }
        return out;
    }
    // Opens the game's store in the test process, so call it only after RunWf has returned. It
    // closes the store again before the next run needs the file; -1 means the key is absent.
    int StoredInt(const std::string& key) {
        wf::Prefs::Open(P("profile/progress.db"));
        const int v = wf::Prefs::GetInt(key, -1);
        wf::Prefs::Close();
        return v;
    }
};
}  // namespace

TEST_F(CliServices, AnOpenedNotificationLandsOnItsHelicopterInTheGarage) {
    struct Case {
        const char* title;
        int shown;
    };
    for (const Case& c : {Case{"New helicopter unlocked: Condor", 6}, Case{"New helicopter unlocked: Eagle", 9}}) {
        SCOPED_TRACE(c.title);
        Write("n.json", json{{"title", c.title}, {"body", "Come and fly it now!"}}.dump());
        ASSERT_EQ(RunWf(Base() + "--notification " + P("n.json") + " --seconds 3 --trace " + P("t.jsonl")), 0);
        const auto shown = GarageShown();
        ASSERT_FALSE(shown.empty()) << "the garage never opened";
        // The first garage sample has to match already, so the garage must open on that helicopter
        // and not move to it later.
        EXPECT_EQ(shown.front(), c.shown);
    }
    // A notification about something else leaves the player on the menu.
    Write("n.json", R"({"title": "Storm season is here"})");
    ASSERT_EQ(RunWf(Base() + "--notification " + P("n.json") + " --seconds 2 --trace " + P("t.jsonl")), 0);
    // The trace path is the one used by the cases above, so this also needs the run to have
    // replaced their file.
    EXPECT_TRUE(GarageShown().empty());
}

TEST_F(CliServices, ABadNotificationFileIsRefusedWithExitCode2) {
    Write("bad.json", "{\"title\": ");
    Write("notitle.json", R"({"body": "x"})");
    // Leading blanks are legal JSON and the title is there, so this file can be refused only for
    // its size, 71680 blanks before the object.
    Write("big.json", std::string(70 * 1024, ' ') + R"({"title": "x"})");
    for (const char* f : {"missing.json", "bad.json", "notitle.json", "big.json"})
        EXPECT_EQ(RunWf(Base() + "--notification " + P(f) + " --seconds 1"), 2) << f;
}

TEST_F(CliServices, FirstRunPostsTheTwoNotificationsToTheConfiguredServerOnce) {
    // The id handed out for "/players" is the one both notifications must carry, which shows that
    // the game used the reply.
    LoopbackServer server([](const std::string& path) {
        if (path == "/players") return JsonReply(200, R"({"id": "desk-7"})");
        return JsonReply(200, R"({"id": "n"})");
    });
    Write("profile/settings.json", json{{"pushServer", server.base()}}.dump());
    // Headless menu frames run far faster than the clock: enough game time for the replies.
    ASSERT_EQ(RunWf(Base() + "--seconds 300"), 0);
    auto got = Seen(server);
    // One registration and two notifications. Stopping here on another count keeps the indexes
    // below within the list.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].path, "/players");
    // A set, because the order in which the two notifications arrive does not matter.
    std::set<std::string> headings;
    for (size_t i : {1u, 2u}) {
        const json n = json::parse(got[i].body);
        EXPECT_EQ(got[i].path, "/notifications");
        EXPECT_EQ(n["include_player_ids"], json::array({"desk-7"}));
        headings.insert(n["headings"]["en"].get<std::string>());
    }
    EXPECT_EQ(headings, (std::set<std::string>{"New helicopter unlocked: Condor", "New helicopter unlocked: Eagle"}));
    EXPECT_EQ(StoredInt("firstlaunch"), 1);

    // Runs again on the same profile, where firstlaunch is now stored. The server keeps its
    // earlier requests, so a single new one brings the total from 3 to 4.
    ASSERT_EQ(RunWf(Base() + "--seconds 300"), 0);
    got = Seen(server);
    ASSERT_EQ(got.size(), 4u);  // the identity again, nothing scheduled
    EXPECT_EQ(got[3].path, "/players");
}

TEST_F(CliServices, TheConsentAnsweredOnTheMenuIsKept) {
    // Manage reveals the toggle, the toggle turns consent off and Continue stores the answer; the
    // order matters, and all three clicks fall well inside the 2 second run.
    Write("s.json", json{{"events", {{{"t", 0.5}, {"click", "BtConsentManage"}},
                                     {{"t", 0.7}, {"click", "BtConsentToggle"}},
                                     {{"t", 0.9}, {"click", "BtConsentContinue"}}}}}
                        .dump());
    ASSERT_EQ(RunWf(Base() + "--script " + P("s.json") + " --seconds 2"), 0);
    EXPECT_EQ(StoredInt("person"), 1);
    EXPECT_EQ(StoredInt("person_decline_count"), 1);
    // Not asked again: the same script finds no consent panel to answer.
    ASSERT_EQ(RunWf(Base() + "--script " + P("s.json") + " --seconds 2"), 0);
    // Had the panel come up again, the repeated clicks would have raised the count to 2.
    EXPECT_EQ(StoredInt("person_decline_count"), 1);
}
