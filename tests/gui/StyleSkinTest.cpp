// Styles and skins: measurement with padding, alignment and clipping of contents,
// backgrounds cut in nine, texture scale modes, and skins read from (possibly broken) JSON.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiPass.h"
#include "engine/render/Texture.h"
#include "engine/text/TextLayout.h"

using namespace wf;

namespace {

// Textures with known sizes.
std::shared_ptr<Texture> MakeTex(int w, int h) {
    return std::make_shared<Texture>(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255));
}
std::shared_ptr<Texture> g_square, g_wide;
const Texture* Tex(const std::shared_ptr<Texture>& t) { return t.get(); }
std::shared_ptr<Texture> FakeLoad(const std::string& name) { return name == "square" ? g_square : nullptr; }

class StyleSkin : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_square) g_square = MakeTex(64, 64), g_wide = MakeTex(200, 100);
        GuiTextures::SetLoadFunction(&FakeLoad);
        GuiDrawList().Clear();
        GuiPass::BeginFrame({}, {800, 480});
        GuiPass::BeginComponent(1);
    }
    void TearDown() override {
        GuiPass::EndComponent();
        GuiPass::EndFrame();
        GuiTextures::SetLoadFunction(nullptr);
    }
    // Ends the frame and returns its quads.
    const std::vector<DrawQuad>& Flush() {
        GuiPass::EndComponent();
        GuiDrawList().Clear();
        GuiPass::EndFrame();
        GuiPass::BeginFrame({}, {800, 480});
        GuiPass::BeginComponent(1);
        return GuiDrawList().quads;
    }
};

Rect Bounds(const std::vector<DrawQuad>& qs, QuadSource src) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& q : qs)
        if (q.source == src) {
            x0 = std::min(x0, q.rect.x), y0 = std::min(y0, q.rect.y);
            x1 = std::max(x1, q.rect.xMax()), y1 = std::max(y1, q.rect.yMax());
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

TEST_F(StyleSkin, CalcSizeAndHeightIncludePaddingAndWrap) {
    GUIStyle s;
    s.fontSize = 20;
    s.padding = {5, 10, 3, 7};
    TextSettings ts;
    ts.fontSize = 20;
    Vec2 text = MeasureText("Speed 120 km/h", ts);
    Vec2 sz = s.CalcSize(GUIContent("Speed 120 km/h"));
    EXPECT_FLOAT_EQ(sz.x, text.x + 15);
    EXPECT_FLOAT_EQ(sz.y, text.y + 10);
    // A bigger font size in the style gives a bigger size (the HUD resizes styles at run time).
    s.fontSize = 40;
    EXPECT_GT(s.CalcSize(GUIContent("Speed 120 km/h")).x, 2 * text.x);
    s.fontSize = 20;
    // CalcHeight wraps at the width minus padding when the style wraps.
    s.wordWrap = true;
    float h1 = s.CalcHeight(GUIContent("Speed 120 km/h"), 1000);
    float h3 = s.CalcHeight(GUIContent("Speed 120 km/h"), text.x / 2.5f + 15);
    EXPECT_FLOAT_EQ(h1, text.y + 10);
    EXPECT_GE(h3, 3 * text.y + 10 - 0.01f);
    s.wordWrap = false;
    EXPECT_FLOAT_EQ(s.CalcHeight(GUIContent("Speed 120 km/h"), 50), text.y + 10);
    // Fixed sizes win.
    s.fixedWidth = 123;
    EXPECT_FLOAT_EQ(s.CalcSize(GUIContent("x")).x, 123);
}

TEST_F(StyleSkin, TextIsPlacedByAlignmentAndClippedWhenAsked) {
    const Rect r(100, 100, 300, 100);
    struct Case {
        TextAnchor anchor;
        int h, v;  // 0 start, 1 centre, 2 end
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2},
                          {TextAnchor::UpperRight, 2, 0}, {TextAnchor::MiddleLeft, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        GUIStyle s;
        s.fontSize = 20;
        s.alignment = c.anchor;
        s.normal.textColor = Color::White();
        GUI::Label(r, GUIContent("Wg"), s);
        Rect ink = Bounds(Flush(), QuadSource::FontPage);
        ASSERT_GT(ink.width, 0);
        float cx = ink.x + ink.width / 2, cy = ink.y + ink.height / 2;
        if (c.h == 0) {
            EXPECT_LT(cx, 150);
        }
        if (c.h == 1) {
            EXPECT_NEAR(cx, 250, 6);
        }
        if (c.h == 2) {
            EXPECT_GT(cx, 350);
        }
        if (c.v == 0) {
            EXPECT_LT(cy, 125);
        }
        if (c.v == 1) {
            EXPECT_NEAR(cy, 150, 8);
        }
        if (c.v == 2) {
            EXPECT_GT(cy, 175);
        }
    }
    GUIStyle clip;
    clip.fontSize = 20;
    clip.clipping = TextClipping::Clip;
    clip.padding = {4, 4, 4, 4};
    GUI::Label(Rect(10, 10, 40, 30), GUIContent("A long text that overflows"), clip);
    for (auto& q : Flush()) {
        EXPECT_FLOAT_EQ(q.clip.x, 14);
        EXPECT_FLOAT_EQ(q.clip.width, 32);
    }
    // A drop shadow is drawn first, offset, in its own colour faded by the text's alpha.
    GUIStyle shadowed;
    shadowed.fontSize = 20;
    shadowed.normal.textColor = Color::White();
    shadowed.shadowOffset = {2, 3};
    shadowed.shadowColor = Color(0, 0, 0, 0.5f);
    GUI::Label(Rect(0, 0, 100, 30), GUIContent("i"), shadowed);
    {
        auto qs = Flush();
        ASSERT_EQ(qs.size(), 2u);
        EXPECT_EQ(qs[0].color, Color(0, 0, 0, 0.5f));
        EXPECT_FLOAT_EQ(qs[0].rect.x - qs[1].rect.x, 2);
        EXPECT_FLOAT_EQ(qs[0].rect.y - qs[1].rect.y, 3);
        EXPECT_EQ(qs[1].color, Color::White());
    }

    // Text colour = state colour × content colour × GUI colour.
    GUIStyle tinted;
    tinted.normal.textColor = Color(1, 0.5f, 1, 1);
    GUI::color = Color(1, 1, 1, 0.5f);
    GUI::contentColor = Color(0.5f, 1, 1, 1);
    GUI::Label(Rect(0, 0, 100, 30), GUIContent("x"), tinted);
    auto& qs = Flush();
    ASSERT_FALSE(qs.empty());
    EXPECT_EQ(qs[0].color, Color(0.5f, 0.5f, 1, 0.5f));
}

TEST_F(StyleSkin, BackgroundsKeepTheirCornersWhenStretched) {
    GUIStyle s;
    s.normal.background.ptr = FakeLoad("square");
    s.border = {16, 16, 16, 16};
    GUI::Box(Rect(10, 20, 200, 50), GUIContent::none(), s);
    auto qs = Flush();
    ASSERT_EQ(qs.size(), 9u);
    // Corner quads keep 16 px and 16 texels; the middle stretches.
    EXPECT_EQ(qs[0].rect, Rect(10, 20, 16, 16));
    EXPECT_NEAR(qs[0].uv.z, 0.25f, 1e-6);
    EXPECT_EQ(qs[4].rect, Rect(26, 36, 168, 18));
    EXPECT_EQ(qs[8].rect, Rect(194, 54, 16, 16));
    EXPECT_NEAR(qs[8].uv.x, 0.75f, 1e-6);
    // Smaller than its borders: the borders shrink, nothing turns inside out.
    GUI::Box(Rect(0, 0, 20, 10), GUIContent::none(), s);
    for (auto& q : Flush()) {
        EXPECT_GE(q.rect.width, 0);
        EXPECT_GE(q.rect.height, 0);
        EXPECT_LE(q.rect.xMax(), 20.001f);
        EXPECT_LE(q.rect.yMax(), 10.001f);
    }
    // No borders: one quad.
    s.border = {};
    GUI::Box(Rect(0, 0, 20, 10), GUIContent::none(), s);
    EXPECT_EQ(Flush().size(), 1u);
}

TEST_F(StyleSkin, TextureScaleModesAndTexCoords) {
    const Rect r(0, 0, 100, 100);
    GUI::DrawTexture(r, Tex(g_wide), ScaleMode::StretchToFill);
    GUI::DrawTexture(r, Tex(g_wide), ScaleMode::ScaleToFit);
    GUI::DrawTexture(r, Tex(g_wide), ScaleMode::ScaleAndCrop);
    GUI::DrawTexture(r, Tex(g_wide), ScaleMode::ScaleToFit, true, 0.5f);  // aspect given: tall
    GUI::DrawTextureWithTexCoords(r, Tex(g_wide), Rect(0, 0, 0.5f, 0.25f));
    GUI::DrawTexture(r, nullptr);  // nothing to draw, no crash
    auto qs = Flush();
    ASSERT_EQ(qs.size(), 5u);
    EXPECT_EQ(qs[0].rect, r);
    EXPECT_EQ(qs[1].rect, Rect(0, 25, 100, 50));
    EXPECT_EQ(qs[2].rect, r);
    EXPECT_NEAR(qs[2].uv.x, 0.25f, 1e-6);
    EXPECT_NEAR(qs[2].uv.z, 0.75f, 1e-6);
    EXPECT_EQ(qs[3].rect, Rect(25, 0, 50, 100));
    // Bottom-left texture coordinates become the draw list's top-left ones.
    EXPECT_NEAR(qs[4].uv.y, 0.75f, 1e-6);
    EXPECT_NEAR(qs[4].uv.w, 1.f, 1e-6);
    EXPECT_NEAR(qs[4].uv.z, 0.5f, 1e-6);
}

TEST_F(StyleSkin, SkinJsonWithBasesAndErrors) {
    const char* json = R"({
      "fontSize": 18,
      "styles": {
        "GameLabelLeft2": { "base": "GameLabelLeft", "fontSize": 13 },
        "GameLabelLeft":  { "base": "label", "alignment": "UpperRight", "padding": [0, 10, 0, 0],
                            "textColor": "#ff8000", "fontStyle": "bold" },
        "PauseBT":        { "normal": { "background": "square" }, "border": 4 },
        "Broken":         { "alignment": "Sideways", "fontSize": "big", "wordWrap": true, "nonsense": 1 },
        "Loop":           { "base": "Loop" }
      }
    })";
    Log::ClearLastError();
    int errors = Log::ErrorCount();
    auto skin = GUISkin::FromJson(json, "test");
    EXPECT_GT(Log::ErrorCount(), errors);  // bad values and the loop are reported
    EXPECT_EQ(skin->defaultFontSize, 18);
    GUIStyle* l2 = skin->FindStyle("GameLabelLeft2");
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l2->fontSize, 13);
    EXPECT_EQ(l2->alignment, TextAnchor::UpperRight);  // inherited although defined later
    EXPECT_EQ(l2->padding, RectOffset(0, 10, 0, 0));
    EXPECT_EQ(l2->fontStyle, FontStyle::Bold);
    EXPECT_NEAR(l2->normal.textColor.g, 128 / 255.f, 1e-6);
    EXPECT_TRUE(skin->GetStyle("pausebt").normal.background);  // names are case-insensitive
    EXPECT_EQ(skin->GetStyle("PauseBT").border, RectOffset(4, 4, 4, 4));
    GUIStyle* broken = skin->FindStyle("Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->wordWrap);  // good fields are kept
    EXPECT_EQ(broken->alignment, TextAnchor::UpperLeft);
    EXPECT_EQ(broken->fontSize, 0);
    // A missing style is reported and drawn as a label instead of failing.
    GUIStyle& missing = skin->GetStyle("NoSuchStyle");
    EXPECT_EQ(missing.name, "NoSuchStyle");
    EXPECT_EQ(&missing, &skin->GetStyle("NoSuchStyle"));

    // A skin resource that does not exist: reported, and the built-in skin draws.
    errors = Log::ErrorCount();
    auto none = GUISkin::Load("NoSuchSkin");
    ASSERT_TRUE(none);
    EXPECT_GT(Log::ErrorCount(), errors);
    EXPECT_EQ(none->button.alignment, TextAnchor::MiddleCenter);

    // Not JSON at all: the built-in skin.
    auto fallback = GUISkin::FromJson("{ not json", "broken");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->button.alignment, TextAnchor::MiddleCenter);
}

TEST_F(StyleSkin, ShippedMainGuiHasTheGameStyles) {
    GuiTextures::SetLoadFunction(nullptr);  // the real texture loader
    RegisterTextureLoader();
    auto skin = GUISkin::Load("MainGui");
    ASSERT_TRUE(skin);
    for (const char* n : {"PauseBT", "GameLabelTopLeft", "GameLabelLimit", "GameLabelLeft", "GameLabelLeft2",
                          "GameLabelSpeed", "GameLabelSpeed2", "GameLabelDist", "GameLabelMission", "CreditTitre",
                          "CreditText"}) {
        SCOPED_TRACE(n);
        EXPECT_NE(skin->FindStyle(n), nullptr);
    }
    ASSERT_TRUE(skin->font);
    EXPECT_EQ(skin->font->name(), "Normal");
    EXPECT_EQ(skin->FindStyle("GameLabelLeft2")->alignment, skin->FindStyle("GameLabelLeft")->alignment);
    EXPECT_NE(skin->FindStyle("GameLabelLeft2")->shadowOffset, Vec2(0, 0));  // HUD texts read over the sky
    // The generated backgrounds load and are big enough for their 9-slice borders.
    for (const char* n : {"button", "box", "PauseBT"}) {
        SCOPED_TRACE(n);
        GUIStyle& st = skin->GetStyle(n);
        ASSERT_TRUE(st.normal.background);
        Vec2 sz = GuiTextures::Size(st.normal.background.get());
        EXPECT_GE(sz.x, float(st.border.horizontal()) + 2);
        EXPECT_GE(sz.y, float(st.border.vertical()) + 2);
    }
    EXPECT_TRUE(skin->button.active.background);
}

// A skin with a field of the wrong type falls back to the built-in skin with an error naming it.
TEST(GuiSkinBadTypes, WrongTypedFieldGivesTheBuiltInSkin) {
    wf::Log::ClearLastError();
    auto skin = wf::GUISkin::FromJson(R"({"styles": {"Box": {"padding": {"left": "wide"}}}})", "gui/Broken");
    ASSERT_NE(skin, nullptr);
    EXPECT_NE(wf::Log::LastError().find("gui/Broken"), std::string::npos) << wf::Log::LastError();
}

// Numbers no int holds (found by fuzzing the skin: converting them was undefined) are clamped
// to what a screen can use.
TEST(GuiSkinBadTypes, HugeNumbersAreClampedNotConverted) {
    auto skin = wf::GUISkin::FromJson(
        R"({"fontSize": 1e42, "styles": {"Box": {"border": 1.4e42, "padding": [1e300, -1e300, 3.7, 4],
            "margin": {"left": 9e99}, "fontSize": -5e20}}})",
        "gui/Huge");
    ASSERT_NE(skin, nullptr);
    const wf::GUIStyle& box = skin->box;
    EXPECT_EQ(box.border.left, 16384);
    EXPECT_EQ(box.padding.left, 16384);
    EXPECT_EQ(box.padding.right, -16384);
    EXPECT_EQ(box.padding.top, 3);
    EXPECT_EQ(box.margin.left, 16384);
    EXPECT_EQ(box.fontSize, 0);
    EXPECT_EQ(skin->defaultFontSize, 1024);
}
