// Every text of every shipped language draws with real glyphs: the fonts the game picks
// for a language cover all of its characters.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "game/localization/FPLocalization.h"
#include "game/localization/TextTables.h"

// Lays out each string and list entry of a language with the font chosen for it and counts the
// characters that found no glyph. The order matters: the library's language is set and the layout
// cache emptied before anything is laid out, so no layout from the previous language is reused. A
// text that produced no glyphs would also report none missing, hence the second check. The font
// library is shared, so English is put back at the end.
TEST(TextTableGlyphs, EveryTextOfEveryLanguageHasItsGlyphs) {
    std::vector<std::string> codes = l10n::ShippedLanguageCodes();
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        l10n::TextTables t;
        std::string err;
        l10n::LoadOptions o;
        o.arabic = code == "ar";
        ASSERT_TRUE(FPLocalization::LoadTableFolder("Localization/values-" + code, "strings", o, t, err)) << err;
        wf::FontLibrary::Instance().SetLanguage(code);
        wf::ClearTextLayoutCache();
        wf::TextSettings s;
        s.font = wf::Font::Load(code == "ar" ? "Arabic" : "Normal");
        s.fontSize = 16;
        s.richText = false;
        auto check = [&](const std::string& key, const std::string& text) {
            auto layout = wf::LayoutText(text, s);
            EXPECT_EQ(layout->missingGlyphs, 0) << key << ": " << text;
            EXPECT_FALSE(layout->glyphs.empty()) << key;
        };
        for (const auto& [k, v] : t.strings) check(k, v);
        for (const auto& [k, list] : t.arrays)
            for (size_t i = 0; i < list.size(); ++i) check(k + "[" + std::to_string(i) + "]", list[i]);
    }
    wf::FontLibrary::Instance().SetLanguage("en");
    wf::ClearTextLayoutCache();
}
