// Text: fonts for every script the game ships, shaping, measurement, wrapping, rich text
// and the glyph atlas the renderer uploads.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

using namespace wf;

namespace {

TextSettings Size(int px) {
    TextSettings s;
    s.fontSize = px;
    return s;
}

// Total coverage of the rasterised glyphs of a layout: proves something visible was drawn.
long Coverage(const TextLayout& L) {
    long sum = 0;
    auto& atlas = GlyphAtlas::Instance();
    for (auto& g : L.glyphs) {
        const AtlasGlyph& ag = atlas.Get(g.face, g.glyph, L.fontSize, g.bold, g.italic);
        if (ag.page < 0) continue;
        const AtlasPage& p = atlas.Page(ag.page);
        for (int y = 0; y < ag.height; ++y)
            for (int x = 0; x < ag.width; ++x) sum += p.pixels[size_t(ag.y + y) * size_t(p.width) + size_t(ag.x + x)];
    }
    return sum;
}

struct ScriptCase {
    const char* script;
    const char* text;
    const char* language;
};

}  // namespace

TEST(TextScripts, EveryShippedScriptDrawsWithoutMissingGlyphs) {
    const ScriptCase cases[] = {
        {"Latin", "Mission complete! Ça déjà vu, Größe, żółć, ğüşiö", "fr"},
        {"Cyrillic", "Миссия выполнена — ґанок, їжак", "ru"},
        // Arabic arrives from the game's shaper as presentation forms in display order,
        // with U+FEFF fillers after lam-alef ligatures.
        {"Arabic", "\xEF\xBB\xBB\xEF\xBB\xBF \xEF\xBA\x8E\xEF\xBA\xA4\xEF\xBA\xAE\xEF\xBB\xA3", "ar"},
        {"Thai", "ภารกิจสำเร็จ ยินดีด้วย", "th"},
        {"Chinese (simplified)", "任务完成，恭喜你", "zh"},
        {"Chinese (traditional)", "任務完成，恭喜你", "zh_TW"},
        {"Japanese", "ミッション完了、おめでとう", "ja"},
        {"Korean", "임무 완료 축하합니다", "ko"},
        {"Digits and signs", "0123456789 km/h 12.5 m — 100%", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FontLibrary::Instance().SetLanguage(c.language);
        auto L = LayoutText(c.text, Size(24));
        EXPECT_EQ(L->missingGlyphs, 0);
        ASSERT_FALSE(L->glyphs.empty());
        for (auto& g : L->glyphs) EXPECT_NE(g.glyph, 0u) << "missing-glyph box drawn in " << g.face->family();
        EXPECT_GT(Coverage(*L), 1000);
        EXPECT_GT(L->size.x, 24.f);
    }
    FontLibrary::Instance().SetLanguage("");
}

TEST(TextScripts, MissingGlyphDetectorSeesUncoveredCharacters) {
    // A private-use code point that no installed font covers.
    auto L = LayoutText("ok \xF4\x8F\xBF\xBD", Size(20));
    EXPECT_GT(L->missingGlyphs, 0);
}

TEST(TextScripts, CjkFacePicksTheGameLanguage) {
    const std::pair<const char*, int> cases[] = {{"ja", 0}, {"ko", 1}, {"zh", 2}, {"zh_TW", 3}};
    for (auto [lang, face] : cases) {
        SCOPED_TRACE(lang);
        FontLibrary::Instance().SetLanguage(lang);
        auto L = LayoutText("直", Size(20));  // a Han character drawn differently in each locale
        ASSERT_EQ(L->glyphs.size(), 1u);
        EXPECT_NE(L->glyphs[0].face->path().find("NotoSansCJK"), std::string::npos);
        EXPECT_EQ(L->glyphs[0].face->index(), face);
    }
    FontLibrary::Instance().SetLanguage("");
}

TEST(TextScripts, ArabicFillersAndControlCharactersTakeNoSpace) {
    // lam-alef ligature + filler, then the same without the filler
    auto with = LayoutText("\xEF\xBB\xBB\xEF\xBB\xBF\xEF\xBA\x8E", Size(20));
    auto without = LayoutText("\xEF\xBB\xBB\xEF\xBA\x8E", Size(20));
    EXPECT_EQ(with->glyphs.size(), without->glyphs.size());
    EXPECT_FLOAT_EQ(with->size.x, without->size.x);
    EXPECT_EQ(with->missingGlyphs, 0);
    // Presentation forms are never reordered: the first glyph is the first character's.
    ASSERT_EQ(without->glyphs.size(), 2u);
    EXPECT_LT(without->glyphs[0].x, without->glyphs[1].x);
}

TEST(TextScripts, ThaiMarksStayOnTheirBaseLetter) {
    // Mai taikhu (U+0E47) is a mark: shaped, it sits over its consonant and takes no room,
    // so the word is as wide as without it and the mark starts inside the consonant.
    auto marked = LayoutText("เร็จ", Size(30));
    auto bare = LayoutText("เรจ", Size(30));
    EXPECT_EQ(marked->missingGlyphs, 0);
    EXPECT_FLOAT_EQ(marked->size.x, bare->size.x);
    ASSERT_EQ(marked->glyphs.size(), 4u);
    const AtlasGlyph& mark = GlyphAtlas::Instance().Get(marked->glyphs[2].face, marked->glyphs[2].glyph, 30);
    float markLeft = marked->glyphs[2].x + float(mark.bearingX);
    EXPECT_LT(markLeft, marked->glyphs[3].x);  // drawn over ร, not after it
    EXPECT_GE(markLeft, marked->glyphs[1].x - 1.f);
}

TEST(TextMeasure, SizesFollowTextFontSizeAndLines) {
    auto a = MeasureText("Altitude", Size(20));
    auto b = MeasureText("Altitude", Size(40));
    EXPECT_GT(a.x, 40.f);
    EXPECT_NEAR(b.x, 2 * a.x, 3.f);
    EXPECT_NEAR(b.y, 2 * a.y, 1.f);

    auto one = LayoutText("Speed", Size(20));
    auto two = LayoutText("Speed\nHeight", Size(20));
    EXPECT_EQ(one->lines.size(), 1u);
    EXPECT_EQ(two->lines.size(), 2u);
    EXPECT_FLOAT_EQ(two->size.y, 2 * one->size.y);
    EXPECT_FLOAT_EQ(one->size.y, one->lineHeight);
    // The second line starts one line height lower.
    EXPECT_NEAR(two->glyphs.back().y - two->glyphs.front().y, one->lineHeight, 0.01f);

    // An empty text still takes one line (labels keep their height), and no width.
    auto empty = MeasureText("", Size(20));
    EXPECT_EQ(empty.x, 0.f);
    EXPECT_FLOAT_EQ(empty.y, one->lineHeight);

    // Longer text is wider; trailing spaces are not counted.
    EXPECT_GT(MeasureText("Speed 120", Size(20)).x, MeasureText("Speed", Size(20)).x);
    EXPECT_FLOAT_EQ(MeasureText("Speed   ", Size(20)).x, MeasureText("Speed", Size(20)).x);
}

TEST(TextMeasure, AlignmentOffsetsShorterLines) {
    TextSettings s = Size(20);
    s.hAlign = 1;
    auto c = LayoutText("ab\nabcdefgh", s);
    ASSERT_EQ(c->lines.size(), 2u);
    EXPECT_NEAR(c->lines[0].x, (c->lines[1].width - c->lines[0].width) / 2, 0.01f);
    s.hAlign = 2;
    auto r = LayoutText("ab\nabcdefgh", s);
    EXPECT_NEAR(r->lines[0].x + r->lines[0].width, r->lines[1].width, 0.01f);
}

TEST(TextWrap, LinesFitTheWidthAndBreakWhereAllowed) {
    struct Case {
        const char* name;
        const char* text;
        float width;
        int minLines;
    };
    const Case cases[] = {
        {"words", "Fly to the landing pad and wait for the passengers to board", 150, 3},
        {"one long word", "Hubschrauberlandeplatzbeleuchtungsanlage", 80, 3},
        {"Chinese without spaces", "请飞往停机坪并等待乘客登机然后起飞", 100, 3},
        {"Japanese", "ヘリポートに着陸して乗客を待ってください", 100, 3},
        {"Thai without spaces", "บินไปที่ลานจอดและรอผู้โดยสารขึ้นเครื่อง", 90, 2},
        {"Cyrillic", "Летите к посадочной площадке и ждите пассажиров", 120, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextSettings s = Size(18);
        s.wordWrap = true;
        s.wrapWidth = c.width;
        auto L = LayoutText(c.text, s);
        EXPECT_GE(int(L->lines.size()), c.minLines);
        EXPECT_EQ(L->missingGlyphs, 0);
        for (auto& ln : L->lines) EXPECT_LE(ln.width, c.width + 0.5f);
        EXPECT_LE(L->size.x, c.width + 0.5f);
        // Nothing is lost: every visible glyph of the unwrapped text is still there.
        TextSettings flat = Size(18);
        EXPECT_EQ(L->glyphs.size(), LayoutText(c.text, flat)->glyphs.size());
        EXPECT_FLOAT_EQ(L->size.y, float(L->lines.size()) * L->lineHeight);
    }
}

TEST(TextWrap, BreaksAtSpacesNotInsideWords) {
    TextSettings s = Size(20);
    s.wordWrap = true;
    float wordW = MeasureText("rescue", Size(20)).x;
    s.wrapWidth = wordW + 5;  // room for one word per line
    auto L = LayoutText("rescue rescue rescue", s);
    ASSERT_EQ(L->lines.size(), 3u);
    for (auto& ln : L->lines) EXPECT_NEAR(ln.width, wordW, 0.5f);  // no spaces counted
    for (auto& ln : L->lines) EXPECT_NEAR(L->glyphs[size_t(ln.firstGlyph)].x, L->glyphs[0].x, 0.5f);
    // Without wordWrap the width is ignored.
    s.wordWrap = false;
    EXPECT_EQ(LayoutText("rescue rescue rescue", s)->lines.size(), 1u);
}

TEST(TextRich, ColourTagsColourTheirGlyphsAndTakeNoSpace) {
    TextSettings s = Size(20);
    s.color = Color(1, 1, 1, 1);
    auto L = LayoutText("a<color=#ff0000>b<color=#00ff0080>c</color>d</color>e", s);
    ASSERT_EQ(L->glyphs.size(), 5u);
    EXPECT_EQ(L->glyphs[0].color, Color(1, 1, 1, 1));
    EXPECT_EQ(L->glyphs[1].color, Color(1, 0, 0, 1));
    EXPECT_NEAR(L->glyphs[2].color.g, 1.f, 1e-6);
    EXPECT_NEAR(L->glyphs[2].color.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(L->glyphs[3].color, Color(1, 0, 0, 1));
    EXPECT_EQ(L->glyphs[4].color, Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(L->size.x, MeasureText("abcde", s).x);

    // Text that only looks like a tag stays as it is; so does everything with richText off.
    const char* literal[] = {"<color=#zz0000>x", "a < b > c", "<colour=red>x</colour>", "<color=#ff0000 unclosed"};
    for (const char* t : literal) {
        SCOPED_TRACE(t);
        EXPECT_EQ(StripRichText(t), t);
    }
    EXPECT_EQ(StripRichText("<b>Go</b> <color=red>now</color>"), "Go now");
    TextSettings plain = s;
    plain.richText = false;
    EXPECT_GT(MeasureText("<b>x</b>", plain).x, MeasureText("x", plain).x * 3);
}

TEST(TextRich, BoldAndItalicUseStyledFaces) {
    auto L = LayoutText("a<b>b</b><i>c</i>", Size(20));
    ASSERT_EQ(L->glyphs.size(), 3u);
    // Either a real bold face or synthetic emboldening.
    EXPECT_TRUE(L->glyphs[1].face->bold() || L->glyphs[1].bold);
    EXPECT_TRUE(L->glyphs[2].face->italic() || L->glyphs[2].italic);
    EXPECT_FALSE(L->glyphs[0].face->bold() || L->glyphs[0].bold);
}

TEST(TextInput, BrokenUtf8BecomesReplacementCharacters) {
    std::string bad = "ok\xC3\x28\xFF\xE2\x82";
    auto cps = DecodeUtf8(bad);
    ASSERT_GE(cps.size(), 4u);
    EXPECT_EQ(cps[0], U'o');
    EXPECT_EQ(cps[2], U'\xFFFD');
    auto L = LayoutText(bad, Size(16));  // must not crash; replacement characters are drawable
    EXPECT_GE(L->glyphs.size(), 3u);
    EXPECT_EQ(EncodeUtf8(DecodeUtf8("Größe 任务 ภา")), "Größe 任务 ภา");
}

TEST(GlyphAtlasTest, NewGlyphsMarkTheirPageDirtyOnce) {
    auto& atlas = GlyphAtlas::Instance();
    auto L = LayoutText("Q", Size(57));  // a size no other test uses
    ASSERT_EQ(L->glyphs.size(), 1u);
    const AtlasGlyph& first = atlas.Get(L->glyphs[0].face, L->glyphs[0].glyph, 57);
    ASSERT_GE(first.page, 0);
    AtlasPage& page = atlas.Page(first.page);
    EXPECT_TRUE(page.dirty());
    page.ClearDirty();
    uint64_t v = page.version;
    const AtlasGlyph& again = atlas.Get(L->glyphs[0].face, L->glyphs[0].glyph, 57);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(page.version, v);
    EXPECT_FALSE(page.dirty());
    // A new glyph changes the page again, inside the dirty rectangle.
    const AtlasGlyph& other = atlas.Get(L->glyphs[0].face, L->glyphs[0].glyph, 58);
    AtlasPage& p2 = atlas.Page(other.page);
    EXPECT_GT(p2.version, other.page == first.page ? v : 0u);
    EXPECT_TRUE(p2.dirty());
    EXPECT_LE(p2.dirtyX, other.x);
    EXPECT_GE(p2.dirtyX + p2.dirtyW, other.x + other.width);
    // UVs address the glyph's texels.
    EXPECT_NEAR(other.u0 * float(p2.width), float(other.x), 1e-3);
    EXPECT_NEAR((other.v1 - other.v0) * float(p2.height), float(other.height), 1e-3);
}

TEST(FontResource, UnknownNamesFallBackToAFamilyAndStillDraw) {
    auto f = Font::Load("No Such Family 123");
    ASSERT_TRUE(f);
    TextSettings s = Size(20);
    s.font = f;
    auto L = LayoutText("Still readable", s);
    EXPECT_EQ(L->missingGlyphs, 0);
    EXPECT_GT(L->size.x, 50.f);
}

TEST(GlyphAtlasTest, AFullAtlasRefusesGlyphsUntilCleared) {
    auto& atlas = GlyphAtlas::Instance();
    // Big Han glyphs until every page is used.
    FontLibrary::Instance().SetLanguage("zh");
    auto L = LayoutText("的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明其种声全工己话儿者向情部正名定女问力机给等几很业最间新什打便位因重被走电四第门相次东政海口使教西再平真听世气信北少关并内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立马命张活难神数件安表原车白应路期叫死常提感金何更反合放做系计或司利受光王果亲界及今京务制解各任至清物台象记边共风战干接它许八特觉望直服毛林题建南度统色字请交爱让认算论百吃义科怎元社术结六功指思非流每青管夫连远资队跑", Size(160));
    for (auto& g : L->glyphs) {
        atlas.Get(g.face, g.glyph, 160);
        if (atlas.full()) break;
    }
    ASSERT_TRUE(atlas.full());
    EXPECT_EQ(atlas.PageCount(), GlyphAtlas::kMaxPages);
    auto big = LayoutText("龍", Size(170));
    EXPECT_LT(atlas.Get(big->glyphs[0].face, big->glyphs[0].glyph, 170).page, 0);  // no room: not drawn
    atlas.Clear();
    EXPECT_FALSE(atlas.full());
    const AtlasGlyph& g = atlas.Get(big->glyphs[0].face, big->glyphs[0].glyph, 170);
    EXPECT_GE(g.page, 0);  // the same glyph fits after clearing
    EXPECT_EQ(atlas.PageCount(), GlyphAtlas::kMaxPages);  // pages are reused, not added
    atlas.Clear();
    FontLibrary::Instance().SetLanguage("");
}

TEST(FontResource, BrokenFontFilesAreReportedAndStillDraw) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("wf_font_assets_" + std::to_string(::getpid()));
    fs::create_directories(root / "gui" / "fonts");
    {
        std::ofstream(root / "gui" / "fonts" / "BrokenFont.json") << "{ \"families\": 12 ";
        std::ofstream(root / "gui" / "fonts" / "Serif.json") << R"({"families": ["DejaVu Serif", 5, "Noto Sans"]})";
    }
    const fs::path saved = Resources::AssetRoot();
    Resources::SetAssetRoot(root);
    int errors = Log::ErrorCount();
    auto broken = Font::Load("BrokenFont");
    EXPECT_GT(Log::ErrorCount(), errors);
    auto serif = Font::Load("Serif");
    Resources::SetAssetRoot(saved);
    ASSERT_TRUE(broken && serif);
    EXPECT_EQ(serif->families(), (std::vector<std::string>{"DejaVu Serif", "Noto Sans"}));  // the bad entry is skipped
    for (auto& f : {broken, serif}) {
        TextSettings s = Size(20);
        s.font = f;
        auto L = LayoutText("Still readable", s);
        EXPECT_EQ(L->missingGlyphs, 0);
        EXPECT_GT(L->size.x, 50.f);
    }
    fs::remove_all(root);
}
