// The command-line automation, run as a user would: the real binary, headless.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <nlohmann/json.hpp>
#include "engine/app/App.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

// Runs the game binary through a shell and judges it by exit code, standard output and the files
// it writes; the CliOptions and ScriptEvents tests call the argument parser and script player
// in-process instead. RunWf discards stderr, collects stdout for callers that ask, and returns the
// exit code, or -1 when the command could not be started. The Cli fixture gives each test a
// scratch directory for profiles, scripts, traces and images. The exit codes checked are 0 for
// success, 2 for bad arguments or scripts, 3 for an unknown scene, 4 for a failed screenshot and 5
// for a failed trace.
static int RunWf(const std::string& args, std::string* out = nullptr) {
    std::string cmd = std::string(WF_BINARY) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string s;
    char buf[4096];
    // fread adds no terminating zero, so the count decides how much of the buffer is appended.
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) s.append(buf, n);
    // pclose waits for the command and returns a wait status, not the exit code; on Linux exit
    // code 2 arrives as 512, hence WEXITSTATUS below.
    int rc = pclose(p);
    if (out) *out = s;
    return WEXITSTATUS(rc);
}

using wf::test::Slurp;

// Scratch directory per test, created before the body and deleted afterwards, also when an
// assertion failed.
struct Cli : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id and the test name keep test processes running in parallel out of each
        // other's files.
        dir = fs::temp_directory_path() / ("wf_cli_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Only builds the path; the file need not exist.
    std::string P(const char* name) const { return (dir / name).string(); }
};

TEST_F(Cli, ListsScenes) {
    std::string out;
    EXPECT_EQ(RunWf("--list-scenes", &out), 0);
    // The newline in the pattern makes the name end its line, so a longer name that starts with
    // CoreTest does not match.
    EXPECT_NE(out.find("CoreTest\n"), std::string::npos);
}

TEST_F(Cli, HeadlessTraceIsDeterministicAndSeeded) {
    // The scene name is in lower case on purpose; the trace must still report it as CoreTest. The
    // three runs share one profile directory, so later runs start with whatever the first one left
    // there.
    std::string common = "--headless --scene coretest --seconds 5 --profile " + P("prof") + " --trace ";
    ASSERT_EQ(RunWf(common + P("a.jsonl") + " --seed 7"), 0);
    ASSERT_EQ(RunWf(common + P("b.jsonl") + " --seed 7"), 0);
    ASSERT_EQ(RunWf(common + P("c.jsonl") + " --seed 8"), 0);
    std::string a = Slurp(P("a.jsonl")), b = Slurp(P("b.jsonl")), c = Slurp(P("c.jsonl"));
    // Compares whole files, so a difference in a single digit counts.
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
    // 5 s at 0.1 s makes 50 intervals, plus the line at t = 0.
    EXPECT_EQ(count, 51);
    auto j = nlohmann::json::parse(last);
    EXPECT_DOUBLE_EQ(j["t"].get<double>(), 5.0);
    EXPECT_EQ(j["scene"], "CoreTest");
    EXPECT_NEAR(j["values"]["probe.pos"][2].get<double>(), 10.0, 0.5);
    // 5 s divided by the fixed step of 0.02 s.
    EXPECT_EQ(j["values"]["probe.fixedSteps"], 250);
}

TEST_F(Cli, ScriptDrivesInput) {
    std::ofstream(P("s.json")) << R"({"events":[
        {"t": 0.5, "press": "Space"}, {"t": 1.0, "press": "Space"},
        {"t": 1.5, "key": "Space", "down": true}, {"t": 2.0, "key": "Space", "down": false},
        {"t": 2.2, "tap": [400, 240]}, {"t": 3.0, "quit": true}]})";
    // No --seconds is given: the quit event has to end the run. The trace interval of 0 replaces
    // the usual 0.1 s, so that the brief tap shows up in the trace and the last line lies close to
    // the quit.
    ASSERT_EQ(RunWf("--headless --scene CoreTest --script " + P("s.json") + " --trace " + P("t.jsonl") +
                  " --trace-every 0 --profile " + P("prof")), 0);
    std::istringstream lines(Slurp(P("t.jsonl")));
    std::string line;
    int maxTouches = 0, presses = 0;
    double lastT = 0;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line);
        // Overwritten on each line, so the final count remains. Touches need the maximum instead,
        // because the tap is over long before the last line.
        presses = j["values"]["probe.presses"];
        maxTouches = std::max(maxTouches, j["values"]["probe.touches"].get<int>());
        lastT = j["t"];
    }
    // Two "press" events plus one explicit key down and up.
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(maxTouches, 1);
    EXPECT_NEAR(lastT, 3.0, 0.02);  // "quit" ends the run
}

TEST_F(Cli, BadInputFailsClearly) {
    // An option that lacks its value.
    EXPECT_EQ(RunWf("--headless --seconds"), 2);
    EXPECT_EQ(RunWf("--bogus"), 2);
    EXPECT_EQ(RunWf("--headless --scene NoSuchScene --seconds 1 --profile " + P("prof")), 3);
    std::ofstream(P("bad.json")) << R"({"events":[{"t": 1, "key": "NotAKey"}]})";
    // The script is valid JSON with an unknown key name, and that counts as a usage error too.
    EXPECT_EQ(RunWf("--headless --scene CoreTest --script " + P("bad.json")), 2);
}

// Numbers on the command line are finite and within their documented range; anything else is
// refused with exit 2 before the game starts (NaN used to make a run that never ends).
TEST(CliOptions, NumbersOutsideTheirRangeAreRefused) {
    struct Case { std::vector<std::string> args; bool ok; };
    // The large integers probe for wrap-around: 4294967295 is the highest 32-bit value and passes
    // as a seed, while 4294967312 is 2^32 + 16 and would become a width of 16 if cut to 32 bits.
    const Case cases[] = {
        {{"--seconds", "nan"}, false},        {{"--seconds", "inf"}, false},
        {{"--seconds", "-1"}, false},         {{"--seconds", "1e9"}, false},
        {{"--seconds", "120"}, true},         {{"--dt", "nan"}, false},
        {{"--dt", "0"}, false},               {{"--dt", "0.02"}, true},
        {{"--at", "infinity"}, false},        {{"--at", "30"}, true},
        {{"--trace-every", "nan"}, false},    {{"--dpi", "0"}, false},
        {{"--seed", "1e20"}, false},          {{"--seed", "1.5"}, false},
        {{"--seed", "4294967295"}, true},     {{"--seed", "4294967296"}, false},
        {{"--screen", "4294967312x480"}, false}, {{"--screen", "800x480"}, true},
        {{"--screen", "-800x480"}, false},    {{"--screen", "800x480x3"}, false},
        {{"--screen", "16384x16384"}, false}, {{"--screen", "4096x2048"}, true},
    };
    for (const Case& c : cases) {
        std::string err;
        auto o = wf::ParseArgs(c.args, &err);
        EXPECT_EQ(o.has_value(), c.ok) << c.args[0] << " " << c.args[1] << ": " << err;
        // A refusal must also name the offending option in its message.
        if (!c.ok) { EXPECT_NE(err.find(c.args[0]), std::string::npos) << err; }
    }
}

// A script field of the wrong type is an error naming the event and the field, never an abort;
// huge holds are refused and many presses at one instant are cheap.
TEST(ScriptEvents, WrongTypesAndHugeValuesAreClearErrors) {
    // "mentions" is text that the error message has to contain.
    struct Case { const char* event; const char* mentions; };
    const Case cases[] = {
        {R"({"t": 1, "key": "Space", "down": "yes"})", "\"down\""},
        {R"({"t": 1, "press": "Space", "hold": "long"})", "\"hold\""},
        {R"({"t": 1, "tap": [10, 10], "finger": "one"})", "\"finger\""},
        {R"({"t": 1, "tap": [10, 10], "finger": 1000000})", "\"finger\""},
        {R"({"t": 1, "tilt": ["a", 0, 1]})", "tilt"},
        {R"({"t": 1, "touch": {"id": 0, "phase": 3, "pos": [1, 1]}})", "\"phase\""},
        {R"({"t": 1, "mouse": {"pos": [1, 1], "button": "left"}})", "\"button\""},
        {R"({"t": 1, "button": "Fire", "down": 1})", "\"down\""},
        {R"({"t": 1, "drag": {"from": [0, 0], "to": [9, 9], "seconds": 1e7}})", "drag"},
    };
    for (const Case& c : cases) {
        wf::ScriptPlayer sp;
        std::string err;
        // A valid event is placed in front, so the faulty one has index 1, counted from 0; the
        // message must give that index.
        EXPECT_FALSE(sp.LoadJson(std::string(R"({"events": [{"t": 0, "quit": true}, )") + c.event + "]}", &err)) << c.event;
        EXPECT_NE(err.find("script event 1"), std::string::npos) << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    }
}

TEST(ScriptEvents, ManyPressesAtOneInstantAllRelease) {
    nlohmann::json events = nlohmann::json::array();
    // Holds run from 0.5 to 0.5 + 6 * 0.1 = 1.1 s, so the releases are spread from 1.5 to 2.1 s.
    for (int i = 0; i < 50000; ++i) events.push_back({{"t", 1}, {"press", "Space"}, {"hold", 0.5 + (i % 7) * 0.1}});
    wf::ScriptPlayer sp;
    std::string err;
    ASSERT_TRUE(sp.LoadJson(nlohmann::json{{"events", events}}.dump(), &err)) << err;
    sp.Apply(1.0);
    // The presses have been made, but their releases are still pending, and those count as
    // unfinished work.
    EXPECT_FALSE(sp.finished());
    sp.Apply(2.5);  // the longest hold ends at 2.1 s
    EXPECT_TRUE(sp.finished());
}

// The same kinds of error as in the in-process tests, here checked up to the exit code of the real
// program.
TEST_F(Cli, HostileScriptExitsWithUsageError) {
    std::ofstream(P("typed.json")) << R"({"events":[{"t": 1, "tilt": [0, "x", 1]}]})";
    EXPECT_EQ(RunWf("--headless --scene CoreTest --script " + P("typed.json")), 2);
    EXPECT_EQ(RunWf("--headless --scene CoreTest --seconds nan"), 2);
}

// Failed writes are failures: a screenshot or trace that could not be written changes the exit
// code instead of being reported as done.
TEST_F(Cli, FailedWritesAreReported) {
    // On Linux /dev/full can be opened, but writes to it fail with "no space left", so this
    // reaches the write error and not the open error.
    EXPECT_EQ(RunWf("--headless --scene CoreTest --screenshot /dev/full --at 0.1 --profile " + P("prof")), 4);
    EXPECT_EQ(RunWf("--headless --scene CoreTest --seconds 2 --trace-every 0 --trace /dev/full --profile " + P("prof")), 5);
    EXPECT_EQ(RunWf("--headless --scene CoreTest --screenshot " + P("ok.png") + " --at 0.1 --profile " + P("prof")), 0);
    // Guards against a success code paired with an empty or truncated image.
    EXPECT_GT(fs::file_size(P("ok.png")), 100u);
}

// Headless screenshots draw only the written frame; what is simulated does not change.
TEST_F(Cli, ScreenshotRunsSimulateTheSame) {
    const std::string common = "--headless --scene FreeFlight1 --no-tutorial --seconds 3 --profile ";
    // The two runs use separate profile directories, so neither can pick up what the other saved.
    ASSERT_EQ(RunWf(common + P("a") + " --trace " + P("plain.jsonl")), 0);
    // The screenshot at 2.5 s falls inside the 3 s run, so the trace comparison also covers the
    // time after it was taken.
    ASSERT_EQ(RunWf(common + P("b") + " --trace " + P("shot.jsonl") + " --screenshot " + P("s.png") + " --at 2.5"), 0);
    EXPECT_EQ(Slurp(P("plain.jsonl")), Slurp(P("shot.jsonl")));
    EXPECT_TRUE(fs::exists(P("s.png")));
}
