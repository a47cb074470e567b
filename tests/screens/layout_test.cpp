// The four screens laid out in every language on the 800 x 480 virtual screen: each text fits
// its box at the size it is drawn (nothing clipped), every character has a glyph, and every
// widget stays on its panel. Arabic reads right to left.
#include "fixture.h"

#include <fmt/format.h>

#include "engine/core/Transform.h"
#include "engine/text/TextLayout.h"
#include "game/localization/FPLocalization.h"

using namespace wf;

namespace {

struct Layout : ScreensFixture, ::testing::WithParamInterface<std::string> {
    std::vector<std::string> problems;

    static bool Inside(const Rect& in, const Rect& out) {
        const float e = 0.5f;
        return in.x >= out.x - e && in.y >= out.y - e && in.x + in.width <= out.x + out.width + e &&
               in.y + in.height <= out.y + out.height + e;
    }
    // Every visible text of the shown panel fits its box, has its glyphs and stays on the panel.
    void Check(const std::string& situation) {
        GameObject* panel = dialogs->ShownPanel();
        if (!panel) {
            problems.push_back(situation + ": no panel shown");
            return;
        }
        auto* frame = panel->transform()->Find("Frame");
        const Rect frameRect = frame ? frame->gameObject()->GetComponent<RectTransform>()->screenRect() : Rect{};
        const Rect screen{0, 0, 800, 480};
        for (UIText* t : panel->GetComponentsInChildren<UIText>()) {
            if (t->text.empty()) continue;
            auto* rt = t->GetComponent<RectTransform>();
            const std::string where = fmt::format("{} / {} \"{}\"", situation, t->gameObject()->name(), t->text);
            const float k = rt->canvasScale();
            TextSettings s;
            s.font = t->font.ptr;
            s.fontSize = int(std::lround(float(t->effectiveFontSize()) * k));
            s.style = FontStyle(t->fontStyle);
            s.richText = t->richText;
            auto lay = LayoutText(t->text, s);
            const Rect box = rt->rect();
            if (lay->size.x > box.width * k + 0.5f || lay->size.y > box.height * k + 0.5f)
                problems.push_back(fmt::format("{}: {}x{} px in a {}x{} box", where, lay->size.x, lay->size.y,
                                               box.width * k, box.height * k));
            if (lay->missingGlyphs) problems.push_back(fmt::format("{}: {} characters without glyph", where, lay->missingGlyphs));
            if (t->effectiveFontSize() < 10) problems.push_back(fmt::format("{}: shrunk to {}", where, t->effectiveFontSize()));
            if (!Inside(rt->screenRect(), screen)) problems.push_back(where + ": off the screen");
            if (frame && !Inside(rt->screenRect(), frameRect)) problems.push_back(where + ": off its panel");
        }
    }
};

}  // namespace

TEST_P(Layout, EveryScreenFitsInEveryLanguage) {
    Open(GetParam());
    ASSERT_EQ(FPLocalization::Instance->ISOLanguage, GetParam());
    // Pause, in free flight and during a mission (the two sets of buttons).
    for (int step : {Config::mstepNone, Config::mstepInGame}) {
        Mission(4, step);
        Config::Step = Config::stepInGame;
        for (int mode : {0, 1, 2}) {
            Config::PadMode = mode;
            pause->askForPause();
            Frames(1);
            Check(fmt::format("pause (mission step {}, scheme {})", step, mode));
            pause->askForPause();
        }
    }
    // Lose screen, after a crash and in a mission.
    for (int step : {Config::mstepNone, Config::mstepInGame}) {
        Mission(4, step);
        lost->ShowLostDialog();
        Frames(1);
        Check(fmt::format("lose (mission step {})", step));
        lost->showLost(false);
    }
    // Loading and win screens of every mission.
    for (const OneMission& m : Config::AllMissions) {
        Mission(m.Id, Config::mstepLoading);
        loading->showLoadingMission(true, 0);
        Frames(1);
        Check(fmt::format("loading {}", m.Id));
        Config::winNbStar = 3;
        Config::winScore = "1234.5";
        win->ShowWinDialog();
        Frames(1);
        Check(fmt::format("win {}", m.Id));
        win->showWin(false);
    }
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

INSTANTIATE_TEST_SUITE_P(Languages, Layout,
                         ::testing::Values("en", "ar", "de", "es", "fr", "id", "it", "ja", "ko", "pl", "pt", "ru", "th",
                                           "tr", "uk", "zh"),
                         [](const auto& info) { return info.param; });

TEST_F(ScreensFixture, ArabicPanelsReadRightToLeft) {
    Open("ar");
    Config::Step = Config::stepInGame;
    Mission(4, Config::mstepNone);
    pause->askForPause();
    Frames(1);
    const std::string p = "Dialogs/DialogCanvas/PauseUI/Frame/";
    const Rect resume = Get<RectTransform>(p + "Resume")->screenRect();
    const Rect home = Get<RectTransform>(p + "Home")->screenRect();
    EXPECT_GT(resume.x, home.x) << "the first button is on the right";
    // The slider still grows to the right.
    auto* slider = Get<Slider>(p + "SliderQuality");
    slider->SetValue(1.f, false);
    Frames(1);
    const Rect handle = Get<RectTransform>(p + "SliderQuality/Handle")->screenRect();
    const Rect bar = Get<RectTransform>(p + "SliderQuality")->screenRect();
    EXPECT_GT(handle.x + handle.width * 0.5f, bar.x + bar.width * 0.75f);
    pause->askForPause();
    // Goal lines start from the right.
    Mission(4, Config::mstepLoading);
    loading->showLoadingMission(true, 0);
    Frames(1);
    EXPECT_EQ(Get<UIText>("Dialogs/DialogCanvas/LoadingUI/Frame/Mission/Goal1/Text")->alignment % 3, 2);
}
