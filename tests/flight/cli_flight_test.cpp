// A whole flight through the game binary: --headless --script on the flat test scene, read
// back from --trace. Cold take-off, climb past 30 m, 10 s forward, a turn, a hover, a landing.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {
struct Sample {
    double t;
    nlohmann::json v;
};

std::vector<Sample> RunFlight(const std::string& tracePath, const std::string& scene = "FlightTest",
                              const std::string& script = "flight_script.json") {
    namespace fs = std::filesystem;
    const fs::path profile = fs::temp_directory_path() / ("wf_cli_profile_" + scene + "_" + std::to_string(::getpid()));
    fs::remove_all(profile);
    const std::string cmd = std::string(WF_BINARY) + " --headless --no-tutorial --scene " + scene + " --dt 0.02 --script " +
                            WF_TEST_DIR "/" + script + " --trace " + tracePath + " --trace-every 0.1 --profile " +
                            profile.string() + " --log-level warn > " + tracePath + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<Sample> out;
    std::ifstream in(tracePath);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("values")) continue;
        if (!j["values"].contains("heli.EngineStatus")) continue;
        out.push_back({j["t"].get<double>(), j["values"]});
    }
    return out;
}

float F(const Sample& s, const char* k) { return s.v.value(k, NAN); }
}  // namespace

TEST(CliFlight, TakeOffClimbCruiseTurnHoverLand) {
    const std::string trace = (std::filesystem::temp_directory_path() / ("wf_cli_flight_" + std::to_string(::getpid()) + ".jsonl")).string();
    auto samples = RunFlight(trace);
    ASSERT_GT(samples.size(), 300u) << "see " << trace << ".log";

    auto at = [&](double t) -> const Sample& {
        for (auto& s : samples)
            if (s.t >= t) return s;
        return samples.back();
    };
    // Engine states in the order a cold take-off and a landing go through them.
    std::vector<int> seq;
    for (auto& s : samples) {
        int e = s.v["heli.EngineStatus"].get<int>();
        if (seq.empty() || seq.back() != e) seq.push_back(e);
    }
    EXPECT_EQ(seq, (std::vector<int>{-3, 1, 2, 3, -1}));

    EXPECT_TRUE(at(0.3).v["heli.IsOnGround"].get<bool>());
    EXPECT_FALSE(at(4.0).v["heli.IsOnGround"].get<bool>());
    float maxH = 0;
    for (auto& s : samples) maxH = std::max(maxH, F(s, "heli.height"));
    EXPECT_GE(maxH, 30.f);

    // Cruise: near top speed, height held.
    EXPECT_GT(F(at(17.5), "heli.SpeedForward"), 30.f);
    EXPECT_NEAR(F(at(17.5), "heli.height"), F(at(8.0), "heli.height"), 8.f);
    // Turn: more than a quarter turn to the right.
    float turned = F(at(22.0), "heli.yaw") - F(at(18.0), "heli.yaw");
    turned = std::fmod(turned + 540.f, 360.f) - 180.f;
    EXPECT_GT(std::fabs(turned), 90.f);
    // Hover: slow and steady.
    EXPECT_LT(F(at(29.5), "heli.SpeedTotal"), 3.f);
    EXPECT_NEAR(F(at(29.5), "heli.height"), F(at(27.0), "heli.height"), 2.f);
    // Landed, engine settling to idle.
    const Sample& end = samples.back();
    EXPECT_TRUE(end.v["heli.IsOnGround"].get<bool>());
    EXPECT_EQ(end.v["heli.EngineStatus"].get<int>(), -1);
    EXPECT_FLOAT_EQ(F(end, "heli.GroundDistance"), 0.f);
}

// The desktop route on the real map: keys through the keyboard adapter and the response
// curves. Take off from the helipad, fly forward, turn right, descend and land.
TEST(CliFlight, KeyboardFlightOverTheFirstMap) {
    const std::string trace = (std::filesystem::temp_directory_path() / ("wf_cli_keyboard_" + std::to_string(::getpid()) + ".jsonl")).string();
    auto samples = RunFlight(trace, "FreeFlight1", "keyboard_script.json");
    ASSERT_GT(samples.size(), 200u) << "see " << trace << ".log";
    auto at = [&](double t) -> const Sample& {
        for (auto& s : samples)
            if (s.t >= t) return s;
        return samples.back();
    };
    const float pad = F(at(1.0), "heli.height");
    EXPECT_TRUE(at(1.0).v["heli.IsOnGround"].get<bool>());
    EXPECT_GT(F(at(6.0), "heli.height"), pad + 20.f) << "W climbs";
    EXPECT_GT(F(at(11.5), "heli.SpeedForward"), 25.f) << "the up arrow flies forward";
    float turned = F(at(15.5), "heli.yaw") - F(at(12.0), "heli.yaw");
    turned = std::fmod(turned + 540.f, 360.f) - 180.f;
    EXPECT_GT(turned, 45.f) << "the right arrow turns right";
    const Sample& end = samples.back();
    EXPECT_TRUE(end.v["heli.IsOnGround"].get<bool>()) << "S brings it down to a landing";
    EXPECT_EQ(end.v["heli.EngineStatus"].get<int>(), -1);
    EXPECT_FALSE(end.v["heli.IsCrashing"].get<bool>());
}

// A fast touchdown (S held all the way down, about 15 m/s, under the crash limit) on the
// first map's terrain, then W again: the helicopter must leave the ground and climb, and
// while it sits there it reads as sitting (no leftover descent speed).
TEST(CliFlight, TakesOffAgainAfterAFastTouchdown) {
    const std::string trace = (std::filesystem::temp_directory_path() / ("wf_cli_fastland_" + std::to_string(::getpid()) + ".jsonl")).string();
    auto samples = RunFlight(trace, "FreeFlight1", "fast_landing_script.json");
    ASSERT_GT(samples.size(), 250u) << "see " << trace << ".log";
    auto at = [&](double t) -> const Sample& {
        for (auto& s : samples)
            if (s.t >= t) return s;
        return samples.back();
    };
    float fastest = 0.f;
    for (auto& s : samples)
        if (s.t > 10 && s.t < 17) fastest = std::min(fastest, F(s, "heli.SpeedAltitude"));
    EXPECT_LT(fastest, -12.f) << "the descent is a fast one";
    const Sample& sitting = at(20.0);
    ASSERT_TRUE(sitting.v["heli.IsOnGround"].get<bool>());
    EXPECT_FALSE(sitting.v["heli.IsCrashing"].get<bool>()) << "15 m/s is not a crash";
    EXPECT_NEAR(F(sitting, "heli.SpeedAltitude"), 0.f, 0.5f);
    EXPECT_GT(F(at(30.0), "heli.height"), F(sitting, "heli.height") + 20.f) << "W lifts it off again";
}
