// The command-line automation, run as a user would: the real binary, headless.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

// Returns the program's exit code, or -1 if no process could be started, and hands its standard
// output to out. Error output is discarded, so tests can check only the code and the output.
static int RunWf(const std::string& args, std::string* out = nullptr) {
    std::string cmd = std::string(WF_BINARY) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) s.append(buf, n);
    // Reading to the end comes first, so the child can't block on a full pipe. pclose returns a
    // wait status, from which WEXITSTATUS takes the exit code.
    int rc = pclose(p);
    if (out) *out = s;
    return WEXITSTATUS(rc);
}

// A missing file reads as an empty string, so comparing two traces is not enough by itself to show
// that they were written.
static std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Cli : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Process id and test name together keep tests running in parallel out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("wf_cli_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const char* name) const { return (dir / name).string(); }
};

TEST_F(Cli, ListsScenes) {
    std::string out;
    EXPECT_EQ(RunWf("--list-scenes", &out), 0);
    EXPECT_NE(out.find("CoreTest\n"), std::string::npos);
}

TEST_F(Cli, HeadlessTraceIsDeterministicAndSeeded) {
    // Only the trace file and the seed differ between the three runs.
    std::string common = "--headless --scene coretest --seconds 5 --profile " + P("prof") + " --trace ";
    ASSERT_EQ(RunWf(common + P("a.jsonl") + " --seed 7"), 0);
    ASSERT_EQ(RunWf(common + P("b.jsonl") + " --seed 7"), 0);
    ASSERT_EQ(RunWf(common + P("c.jsonl") + " --seed 8"), 0);
    std::string a = Slurp(P("a.jsonl")), b = Slurp(P("b.jsonl")), c = Slurp(P("c.jsonl"));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // One line per 0.1 s, the last one at t = 5 with the probe 10 m further (2 m/s).
    std::istringstream lines(a);
    std::string line, last;
    int count = 0;
    while (std::getline(lines, line)) {
        last = line;
        ++count;
    }
    // Samples at 0, 0.1 and so on up to 5.0, both ends included. This also rules out two equal but
    // empty traces.
    EXPECT_EQ(count, 51);
    auto j = nlohmann::json::parse(last);
    EXPECT_DOUBLE_EQ(j["t"].get<double>(), 5.0);
    EXPECT_EQ(j["scene"], "CoreTest");
    EXPECT_NEAR(j["values"]["probe.pos"][2].get<double>(), 10.0, 0.5);
    // 5 s at the 0.02 s fixed step.
    EXPECT_EQ(j["values"]["probe.fixedSteps"], 250);
}

TEST_F(Cli, ScriptDrivesInput) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program reads it.
    std::ofstream(P("s.json")) << R"({"events":[
        {"t": 0.5, "press": "Space"}, {"t": 1.0, "press": "Space"},
        {"t": 1.5, "key": "Space", "down": true}, {"t": 2.0, "key": "Space", "down": false},
        {"t": 2.2, "tap": [400, 240]}, {"t": 3.0, "quit": true}]})";
    // At the usual 0.1 s spacing a short tap could fall between two trace lines.
    ASSERT_EQ(RunWf("--headless --scene CoreTest --script " + P("s.json") + " --trace " + P("t.jsonl") +
                  " --trace-every 0 --profile " + P("prof")), 0);
    std::istringstream lines(Slurp(P("t.jsonl")));
    std::string line;
    int maxTouches = 0, presses = 0;
    double lastT = 0;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line);
        // A running total, so the last line counts: two "press" events and one key down make 3.
        // Touches go back to zero, hence the maximum.
        presses = j["values"]["probe.presses"];
        maxTouches = std::max(maxTouches, j["values"]["probe.touches"].get<int>());
        lastT = j["t"];
    }
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(maxTouches, 1);
    EXPECT_NEAR(lastT, 3.0, 0.02);  // "quit" ends the run
}

TEST_F(Cli, BadInputFailsClearly) {
    // Exit code 2 stands for a bad command line or script, 3 for a scene that can't be found.
    EXPECT_EQ(RunWf("--headless --seconds"), 2);
    EXPECT_EQ(RunWf("--bogus"), 2);
    EXPECT_EQ(RunWf("--headless --scene NoSuchScene --seconds 1 --profile " + P("prof")), 3);
    std::ofstream(P("bad.json")) << R"({"events":[{"t": 1, "key": "NotAKey"}]})";
    EXPECT_EQ(RunWf("--headless --scene CoreTest --script " + P("bad.json")), 2);
}
