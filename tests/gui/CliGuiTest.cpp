// The GUI through the game binary: --headless --script taps an immediate-mode button and the
// retained toggle and slider of the showcase scene; --trace reads the results back.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

TEST(CliGui, ScriptedTapsReachBothGuiKinds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("wf_cli_gui_" + std::to_string(::getpid()));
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

#include <stb/stb_image.h>

// The overlay as the renderer draws it (offscreen GL): the showcase scene's title, a line of
// Thai and the immediate-mode button show up where the layout put them.
TEST(CliGui, ScreenshotShowsTextInEveryLineAndTheButton) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("wf_cli_gui_shot_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string png = (dir / "gui.png").string();
    const std::string cmd = std::string(WF_BINARY) + " --headless --scene GuiTest --screen 800x480 --screenshot " + png +
                            " --at 0.2 --seconds 0.3 --profile " + (dir / "profile").string() +
                            " --log-level warn > " + png + ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << "see " << png << ".log";
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 480);
    auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
        int c = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
                if (pred(p[0], p[1], p[2])) ++c;
            }
        return c;
    };
    auto yellow = [](int r, int g, int b) { return r > 200 && g > 160 && g < 235 && b < 130; };
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    auto blue = [](int r, int g, int b) { return b > 170 && r < 120; };
    EXPECT_GT(count(10, 18, 430, 54, yellow), 60);    // "Retained widgets" title
    for (int line = 0; line < 7; ++line) {            // one line per script, all drawn
        SCOPED_TRACE(line);
        int y0 = 60 + 30 * line;
        EXPECT_GT(count(30, y0, 420, y0 + 28, white), 25);
    }
    EXPECT_GT(count(580, 45, 760, 80, blue), 500);   // the "Tap me" button background
    EXPECT_GT(count(580, 45, 760, 80, white), 20);   // and its label
    stbi_image_free(px);
}
