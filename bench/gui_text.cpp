// Cost of the text and GUI layers: shaping a HUD line (fresh and cached), wrapping a
// paragraph, one immediate-mode GUI frame of a flight HUD (labels, a few buttons, a turned
// needle) and one frame of a canvas with N widgets (layout, hit test, quads).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiPass.h"
#include "engine/gui/UI.h"
#include "engine/render/Texture.h"
#include "engine/text/TextLayout.h"
#include "tests/support/HeadlessEngine.h"

using namespace wf;

// Each pass is meant to pay for full shaping: the counter goes up every call, so no string comes
// back within a run. The string building is timed along with the layout.
static void BM_ShapeHudLineUncached(benchmark::State& state) {
    TextSettings s;
    s.fontSize = 19;
    int i = 0;
    for (auto _ : state) {
        // A number that changes every call defeats the layout cache, like a speed readout.
        auto L = LayoutText("Speed " + std::to_string(i++) + " km/h", s);
        benchmark::DoNotOptimize(L.get());
    }
}
BENCHMARK(BM_ShapeHudLineUncached);

// The text and settings stay the same, so after the first pass the time is that of a cache lookup.
static void BM_ShapeHudLineCached(benchmark::State& state) {
    TextSettings s;
    s.fontSize = 19;
    for (auto _ : state) benchmark::DoNotOptimize(LayoutText("Land on the pad", s).get());
}
BENCHMARK(BM_ShapeHudLineCached);

// The argument is an index into texts, so the registered values must stay within 0 to 2. English
// breaks at spaces, while the Chinese and Thai lines have few or none, so finding break points
// there is different work.
static void BM_WrapParagraph(benchmark::State& state) {
    const char* texts[] = {
        "Fly to the burning forest, fill the bucket at the lake and drop the water on the fire.",
        "请飞往燃烧的森林，在湖中装满水桶，然后把水洒在火上。",
        "บินไปที่ป่าที่กำลังลุกไหม้ เติมน้ำในถังที่ทะเลสาบแล้วทิ้งน้ำลงบนไฟ",
    };
    const char* t = texts[state.range(0)];
    TextSettings s;
    s.fontSize = 18;
    s.wordWrap = true;
    s.wrapWidth = 300;
    int i = 0;
    for (auto _ : state) {
        // The step is small enough to keep the wrapping nearly alike: after 1000 passes the width
        // is 301.
        s.wrapWidth = 300.f + float(i++) * 0.001f;  // a new width each time: no cache hit
        benchmark::DoNotOptimize(LayoutText(t, s).get());
    }
}
BENCHMARK(BM_WrapParagraph)->Arg(0)->Arg(1)->Arg(2);

static void BM_ImmediateHudFrame(benchmark::State& state) {
    auto tex = Texture::White();
    auto skin = GUISkin::Load("MainGui");
    int frame = 0;
    for (auto _ : state) {
        // Without this the quads of earlier frames would pile up, and both the timing and the
        // counter would grow with the run.
        GuiDrawList().Clear();
        GuiPass::BeginFrame({}, {800, 480});
        for (int c = 0; c < 6; ++c) {  // six HUD components
            GuiPass::BeginComponent(uint64_t(c + 1));
            GUI::skin = skin.get();
            GUI::depth = c % 3;
            // The text repeats after 100 frames, so this line cycles through 100 strings while the
            // speed label below stays constant.
            GUI::Label(Rect(500, 12 + 20 * float(c), 290, 24), "Goal: land on the pad " + std::to_string(frame % 100),
                       "GameLabelTopLeft");
            GUI::Label(Rect(10, 10 + 20 * float(c), 200, 24), "Speed 120 km/h", "GameLabelSpeed");
            GUI::Button(Rect(10, 400, 48, 48), "", "PauseBT");
            // The pivot (400, 420) is the centre of the 40 x 40 needle rect. The matrix is put
            // back so that the turn does not carry over to what is drawn next.
            Mat4 saved = GUI::matrix;
            GUIUtility::RotateAroundPivot(float(frame % 360), {400, 420});
            GUI::DrawTexture(Rect(380, 400, 40, 40), tex.get());
            GUI::matrix = saved;
            GuiPass::EndComponent();
        }
        GuiPass::EndFrame();
        ++frame;
        benchmark::DoNotOptimize(GuiDrawList().quads.size());
    }
    state.counters["quads"] = double(GuiDrawList().quads.size());
}
BENCHMARK(BM_ImmediateHudFrame);

static void BM_CanvasFrame(benchmark::State& state) {
    wf::test::HeadlessEngine engine;
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* g = GameObject::Create("W" + std::to_string(i));
        g->transform()->SetParent(root->transform(), false);
        auto* rt = g->AddComponent<RectTransform>();
        // Widgets fill a 10 x 10 grid by anchor: number 57 sits at (0.7, 0.5). From 100 on the
        // places repeat, so with 200 widgets each spot holds two.
        rt->anchorMin = rt->anchorMax = {float(i % 10) / 10.f, float(i / 10 % 10) / 10.f};
        rt->sizeDelta = {70, 40};
        g->AddComponent<UIImage>();
        if (i % 2 == 0) {
            g->AddComponent<UIButton>();
        } else {
            auto* t = g->AddComponent<UIText>();
            t->text = "Label " + std::to_string(i);
        }
    }
    // One whole frame runs before the timed loop, keeping first-frame work out of the result.
    Engine::Frame(1.f / 60.f);
    std::vector<GuiPointer> ptrs{GuiPointer{-1, {400, 240}, false, false, false, false}};
    for (auto _ : state) {
        GuiDrawList().Clear();
        // The order matters: the pointer test and the drawing both need the rectangles that the
        // layout works out.
        UI::Layout({800, 480});
        UI::ProcessPointers(ptrs);
        UI::Draw();
        benchmark::DoNotOptimize(GuiDrawList().quads.size());
    }
    state.counters["quads"] = double(GuiDrawList().quads.size());
}
BENCHMARK(BM_CanvasFrame)->Arg(50)->Arg(200);
