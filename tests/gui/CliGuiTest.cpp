// The GUI through the game binary: --headless --script taps an immediate-mode button and the
// retained toggle and slider of the showcase scene; --trace reads the results back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

TEST(CliGui, ScriptedTapsReachBothGuiKinds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "wf_cli_gui";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string trace = (dir / "trace.jsonl").string();
    const std::string cmd = std::string(WF_BINARY) + " --headless --scene GuiTest --script " WF_TEST_DIR
                            "/gui_script.json --trace " + trace + " --trace-every 0.1 --profile " +
                            (dir / "profile").string() + " --log-level warn > " + trace + ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    std::string line;
    nlohmann::json first, last;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("values") || !j["values"].contains("gui.soundToggle")) continue;
        if (first.is_null()) first = j["values"];
        last = j["values"];
    }
    ASSERT_FALSE(last.is_null()) << "see " << trace << ".log";
    // Two presses on "Tap me" (a touch, then the mouse); the tap on the panel hits nothing.
    EXPECT_EQ(last.value("gui.showcaseClicks", 0), 2);
    // The toggle was on and was tapped once; the slider was dragged to its right end.
    EXPECT_TRUE(first["gui.soundToggle"].get<bool>());
    EXPECT_FALSE(last["gui.soundToggle"].get<bool>());
    EXPECT_NEAR(first["gui.quality"].get<float>(), 0.6f, 1e-4);
    EXPECT_GT(last["gui.quality"].get<float>(), 0.95f);
}
