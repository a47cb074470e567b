// The controls through the game binary: a keyboard flight, and with --touch the on-screen
// stick, each read back from --trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {
// Each test writes timed input as JSON, runs the game binary headless on it, and asserts on values
// sampled from the trace the run leaves behind. RunGame launches and parses, At picks the sample
// for a moment, and F pulls one number out of it. Runs are kept apart by a directory named after
// each one. The tests check the sample count before they call At, which needs a non-empty list.
struct Sample {
    double t;
    nlohmann::json v;
};

std::vector<Sample> RunGame(const std::string& name, const nlohmann::json& script, const std::string& extra) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("wf_controls_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string scriptPath = (dir / "script.json").string(), tracePath = (dir / "trace.jsonl").string();
    std::ofstream(scriptPath) << script.dump();
    const std::string cmd = std::string(WF_BINARY) + " --headless --scene FlightTest --seconds " +
                            std::to_string(script.value("seconds", 10.0)) + " --script " + scriptPath + " --trace " +
                            tracePath + " --trace-every 0.1 --profile " + (dir / "profile").string() + " " + extra +
                            " --log-level warn > " + tracePath + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<Sample> out;
    std::ifstream in(tracePath);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("values") || !j["values"].contains("heli.EngineStatus")) continue;
        out.push_back({j["t"].get<double>(), j["values"]});
    }
    in.close();
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);  // kept for a look when the run failed
    return out;
}

// Relies on samples in ascending time: with 1.1, 1.2 and 1.3, asking for 1.15 gives 1.2. Past the
// end it returns the last sample. The reference points into the vector, which must outlive it.
const Sample& At(const std::vector<Sample>& s, double t) {
    for (auto& x : s)
        if (x.t >= t) return x;
    return s.back();
}
// A missing key gives NaN, and ordered comparisons with NaN are false, so the greater-than and
// less-than checks fail instead of passing on a default.
double F(const Sample& s, const char* k) { return s.v.value(k, NAN); }
}  // namespace

TEST(CliControls, KeyboardTakesOffClimbsFliesForwardAndTurns) {
    nlohmann::json script = {{"seconds", 16.0},
                             {"events",
                              {{{"t", 1.5}, {"press", "W"}, {"hold", 4.0}},
                               {{"t", 6.0}, {"press", "UpArrow"}, {"hold", 5.0}},
                               {{"t", 11.5}, {"press", "RightArrow"}, {"hold", 2.0}}}}};
    auto s = RunGame("keyboard", script, "");
    ASSERT_GT(s.size(), 100u);
    EXPECT_EQ(At(s, 1.2).v.value("game.Step", -1), 1) << "live once the controls are up";
    // The fallback is the opposite of the expected value, here and below, so a missing key fails
    // the check.
    EXPECT_TRUE(At(s, 1.4).v.value("heli.IsOnGround", false));
    EXPECT_FALSE(At(s, 4.0).v.value("heli.IsOnGround", true));
    EXPECT_GT(F(At(s, 5.5), "heli.height"), 15.0);
    EXPECT_GT(F(At(s, 10.5), "heli.SpeedForward"), 20.0);
    const double yaw0 = F(At(s, 11.4), "heli.yaw");
    const double yaw1 = F(At(s, 14.0), "heli.yaw");
    // Adding 720 keeps the dividend positive across the 0/360 seam: 350 to 40 gives -310 + 720 =
    // 410, then 50. A left turn of 50 would give 310 and break the upper bound.
    double turned = std::fmod(yaw1 - yaw0 + 720.0, 360.0);
    EXPECT_GT(turned, 30.0) << "right arrow turns right";
    EXPECT_LT(turned, 180.0);
}

TEST(CliControls, TouchStickLiftsTheHelicopterOnlyOnceTheControlsAreUp) {
    // Left pad centre on 800 x 480: (120, 350) from the top left. Push it up by 120 px.
    auto script = [](double t0) {
        return nlohmann::json{{"seconds", 7.0},
                              {"events",
                               {{{"t", t0}, {"touch", {{"id", 1}, {"phase", "began"}, {"pos", {120, 350}}}}},
                                {{"t", t0 + 0.1}, {"touch", {{"id", 1}, {"phase", "moved"}, {"pos", {120, 230}}}}},
                                {{"t", 6.5}, {"touch", {{"id", 1}, {"phase", "ended"}, {"pos", {120, 230}}}}}}}};
    };
    auto s = RunGame("touch", script(1.5), "--touch");
    ASSERT_GT(s.size(), 50u);
    EXPECT_FALSE(At(s, 5.0).v.value("heli.IsOnGround", true));
    EXPECT_GT(F(At(s, 6.0), "heli.height"), 5.0);
    // While the controls are hidden (the first second) the stick does not exist for the finger.
    auto early = RunGame("touch_early", script(0.3), "--touch");
    ASSERT_GT(early.size(), 50u);
    // The finger stays down long after the controls appear, yet the helicopter is still grounded,
    // so a touch that began too early is not picked up later.
    EXPECT_TRUE(At(early, 6.0).v.value("heli.IsOnGround", false));
}

TEST(CliControls, PauseButtonAndBackKeyPauseAndResume) {
    // The pause button sits in the top-left corner; Escape is the Back key.
    nlohmann::json script = {{"seconds", 5.0},
                             {"events",
                              {{{"t", 2.0}, {"tap", {25, 25}}},
                               {{"t", 3.0}, {"press", "Escape"}, {"hold", 0.05}},
                               {{"t", 4.0}, {"press", "Escape"}, {"hold", 0.05}}}}};
    auto s = RunGame("pause", script, "");
    ASSERT_GT(s.size(), 30u);
    EXPECT_EQ(At(s, 1.8).v.value("game.Step", -1), 1);
    EXPECT_EQ(At(s, 2.6).v.value("game.Step", -1), 3) << "pause button";
    EXPECT_EQ(At(s, 3.6).v.value("game.Step", -1), 1) << "Back resumes";
    // The same key as at 3.0 has the opposite effect, because this time it finds the game running.
    EXPECT_EQ(At(s, 4.6).v.value("game.Step", -1), 3) << "Back pauses";
}

// A finger belongs to what it first touched: pushing the left stick lifts the helicopter and
// leaves the view alone, even with the window's copy of the finger moving the mouse too;
// the same drag in the open middle of the screen swings the view.
TEST(CliControls, FingerOnAPadDoesNotSwingTheView) {
    auto script = [](double x0, double y0, double x1, double y1) {
        nlohmann::json ev = nlohmann::json::array();
        ev.push_back({{"t", 3.0}, {"touch", {{"id", 1}, {"phase", "began"}, {"pos", {x0, y0}}}}});
        ev.push_back({{"t", 3.0}, {"mouse", {{"pos", {x0, y0}}, {"button", 0}, {"down", true}}}});
        for (int i = 1; i <= 6; ++i) {
            const double k = i / 6.0, t = 3.0 + 0.05 * i, x = x0 + (x1 - x0) * k, y = y0 + (y1 - y0) * k;
            ev.push_back({{"t", t}, {"touch", {{"id", 1}, {"phase", "moved"}, {"pos", {x, y}}}}});
            ev.push_back({{"t", t}, {"mouse", {{"pos", {x, y}}}}});
        }
        ev.push_back({{"t", 6.0}, {"touch", {{"id", 1}, {"phase", "ended"}, {"pos", {x1, y1}}}}});
        ev.push_back({{"t", 6.0}, {"mouse", {{"pos", {x1, y1}}, {"button", 0}, {"down", false}}}});
        return nlohmann::json{{"seconds", 6.5}, {"events", ev}};
    };
    auto swing = [](const std::vector<Sample>& s) {
        double most = 0;
        for (auto& x : s)
            if (x.t > 3.0 && x.t < 6.0) most = std::max({most, std::fabs(F(x, "cam.dragYaw")), std::fabs(F(x, "cam.dragPitch"))});
        return most;
    };
    // Left pad centre (120, 350) pushed up and to the right, still inside the pad.
    auto pad = RunGame("pad_drag", script(120, 350, 170, 260), "--touch");
    ASSERT_GT(pad.size(), 50u);
    EXPECT_GT(F(At(pad, 5.9), "heli.height"), 2.0) << "the stick lifts the helicopter";
    EXPECT_LT(swing(pad), 1.0) << "the stick's finger swung the view";
    // The same drag in the middle of the screen is a look drag.
    auto look = RunGame("look_drag", script(350, 200, 400, 110), "--touch");
    ASSERT_GT(look.size(), 50u);
    EXPECT_GT(swing(look), 5.0) << "a drag on the open screen should swing the view";
}
