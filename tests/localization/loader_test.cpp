// Text tables: parsing, escapes, language choice, Arabic shaping and localized digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "fixture.h"
#include "game/localization/ArabicShaping.h"
#include "engine/gui/UI.h"
#include "game/localization/FPLocalization.h"
#include "game/localization/setLanguageString.h"
#include "game/localization/TextTables.h"

using l10n::ToUtf32;

namespace {

// Starts from a fresh table on each call and expects the parse to succeed, so malformed input has
// to call ParseTextTables directly. Problems that do not stop the parse stay in the returned table
// for the test to inspect.
l10n::TextTables Parse(const std::string& xml, bool arabic = false) {
    l10n::TextTables t;
    std::string err;
    l10n::LoadOptions o;
    o.arabic = arabic;
    EXPECT_TRUE(l10n::ParseTextTables(xml, o, t, err)) << err;
    return t;
}

// Lets expected texts be written as code points in display order, which avoids an editor
// reordering right-to-left literals.
std::u32string Cps(std::initializer_list<char32_t> l) { return std::u32string(l); }

}  // namespace

TEST(TextTableParse, EscapesListsCommentsAndDuplicates) {
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<resources>
  <!-- <string name="commented">no</string> -->
  <string name="esc">a\nb%26c</string>
  <string name="more">tab\there \\ \"q\" \u00e9 %2 %266</string>
  <string name="dup">first</string>
  <string name="dup">second</string>
  <string name="amp">x &amp; y &lt;3</string>
  <string-array name="help">
    <!-- comment between entries -->
    <item>   one   </item>
    <item>
        two lines
        here
    </item>
    <item>three\nescaped</item>
  </string-array>
  <string-array name="help">
    <item>replacement</item>
  </string-array>
</resources>)";
    // The XML is a raw string, so the parser receives a backslash followed by n, not a line break.
    auto t = Parse(xml);
    EXPECT_EQ(t.strings.count("commented"), 0u);
    // The backslash pair becomes a line break and %26 becomes an ampersand.
    EXPECT_EQ(t.strings["esc"], "a\nb&c");
    EXPECT_EQ(t.strings["more"], "tab\there \\ \"q\" \xC3\xA9 %2 &6");
    EXPECT_EQ(t.strings["dup"], "first");
    EXPECT_EQ(t.strings["amp"], "x & y <3");
    // A repeated list is dropped whole, neither merged nor swapped in: three entries remain, not
    // one or four.
    ASSERT_EQ(t.arrays["help"].size(), 3u);
    EXPECT_EQ(t.arrays["help"][0], "one");
    // Trimming touches only the two ends of an entry. The line break inside it and the eight
    // spaces of indentation after it are kept.
    EXPECT_EQ(t.arrays["help"][1], "two lines\n        here");
    EXPECT_EQ(t.arrays["help"][2], "three\nescaped");
    // One problem for each repeated name, the string and the list, in document order.
    ASSERT_EQ(t.problems.size(), 2u);
    EXPECT_EQ(t.problems[0], "An item with the same key has already been added - dup");
    EXPECT_NE(t.problems[1].find("help"), std::string::npos);
}

TEST(TextTableParse, MalformedInputIsReportedNotCrashing) {
    l10n::TextTables t;
    std::string err;
    // The string element is never closed, which is an XML error and not a tolerated oddity: the
    // parse returns false and fills the error text.
    EXPECT_FALSE(l10n::ParseTextTables("<resources><string name=\"a\">x</resources>", {}, t, err));
    EXPECT_FALSE(err.empty());
    // Keyless elements and bad \u sequences are tolerated.
    t = Parse("<resources><string>lost</string><string name=\"u\">\\u12 \\uXYZW</string></resources>");
    // The string without a name is dropped and accounts for the single problem expected below. The
    // bad escapes are not counted as problems.
    EXPECT_EQ(t.strings.size(), 1u);
    // An escape needs four hex digits. With too few, or with other letters, the backslash and all
    // that follows stay in the text.
    EXPECT_EQ(t.strings["u"], "\\u12 \\uXYZW");
    EXPECT_EQ(t.problems.size(), 1u);
}

TEST(LanguageChoice, NamesLocalesAndOverrides) {
    struct Case { const char* name; const char* code; };
    // Names match whatever their case, and the Chinese names share one table. Dutch and the empty
    // name have no table and give English.
    for (auto c : {Case{"ChineseTraditional", "zh"}, Case{"chinesesimplified", "zh"}, Case{"Chinese", "zh"},
                   Case{"French", "fr"}, Case{"ARABIC", "ar"}, Case{"Dutch", "en"}, Case{"", "en"},
                   Case{"debug", "debug"}, Case{"Ukrainian", "uk"}, Case{"Indonesian", "id"}})
        EXPECT_EQ(l10n::LanguageCodeForName(c.name), c.code) << c.name;
    struct Loc { const char* locale; const char* name; };
    // This step yields a language name, not a table code. So nl_NL stays Dutch here, and only
    // LanguageCodeForName turns it into English. Region or script decides between the two Chinese
    // names, and in is the older code for Indonesian.
    for (auto c : {Loc{"fr_FR.UTF-8", "French"}, Loc{"zh_TW", "ChineseTraditional"}, Loc{"zh_CN", "ChineseSimplified"},
                   Loc{"zh-Hant-HK", "ChineseTraditional"}, Loc{"pt-BR", "Portuguese"}, Loc{"C", "English"},
                   Loc{"nl_NL", "Dutch"}, Loc{"xx", "Unknown"}, Loc{"in_ID", "Indonesian"}})
        EXPECT_EQ(l10n::LanguageNameForLocale(c.locale), c.name) << c.locale;
    // An override may be a code, a name or a locale. Each is first turned into a name and then
    // into a code, which is the chain these lines run.
    EXPECT_EQ(l10n::LanguageCodeForName(l10n::LanguageNameForOverride("ja")), "ja");
    EXPECT_EQ(l10n::LanguageCodeForName(l10n::LanguageNameForOverride("Thai")), "th");
    EXPECT_EQ(l10n::LanguageCodeForName(l10n::LanguageNameForOverride("ru_RU")), "ru");
    EXPECT_EQ(l10n::LanguageCodeForName(l10n::LanguageNameForOverride("debug")), "debug");
}

TEST(LocalizedDigits, OnlyDigitsAreReplaced) {
    const std::vector<std::string> hindu = {"٠", "١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩"};
    // Each digit's value is its index in the list, so 1 takes entry 1. The point, the space and
    // the unit pass through, and nothing is reordered.
    const std::string out = l10n::LocalizeDigits("12.5 km/h", hindu);
    EXPECT_EQ(ToUtf32(out), Cps({0x0661, 0x0662, U'.', 0x0665, U' ', U'k', U'm', U'/', U'h'}));
    // Counted in characters. In bytes the text grows from 9 to 12, since each of the three digits
    // now takes two.
    EXPECT_EQ(ToUtf32(out).size(), 9u);  // same length in characters
    // Entries longer than one character give their first character; missing entries keep the digit.
    EXPECT_EQ(l10n::LocalizeDigits("0 / 9", {"zero", "one"}), "z / 9");
    EXPECT_EQ(l10n::LocalizeDigits("-- m", hindu), "-- m");
}

// The second argument of ShapeArabic keeps or drops diacritics, and the third turns plain digits
// into Arabic ones. The result is in display order, so the first letter of a word stands last in
// the expected lists.
TEST(ArabicShaping, KnownWordsDigitsDiacriticsAndLines) {
    // مرحبا: display order is reversed, every letter in its contextual form.
    EXPECT_EQ(ToUtf32(l10n::ShapeArabic("مرحبا", true, true)), Cps({0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}));
    // سلام: lam + alef become one ligature and leave no filler behind.
    EXPECT_EQ(ToUtf32(l10n::ShapeArabic("سلام", true, true)), Cps({0xFEE1, 0xFEFC, 0xFEB3}));
    // Numbers keep their left-to-right order inside the right-to-left line.
    EXPECT_EQ(ToUtf32(l10n::ShapeArabic("كم 12", true, true)), Cps({0x0661, 0x0662, U' ', 0xFEE2, 0xFEDB}));
    EXPECT_EQ(ToUtf32(l10n::ShapeArabic("كم 12", true, false)), Cps({U'1', U'2', U' ', 0xFEE2, 0xFEDB}));
    // Diacritics: kept (fatha U+064E stays as a mark) or removed.
    const std::u32string kept = ToUtf32(l10n::ShapeArabic("مَ", true, false));
    const std::u32string dropped = ToUtf32(l10n::ShapeArabic("مَ", false, false));
    EXPECT_NE(kept.find(char32_t(0x064E)), std::u32string::npos);
    // With the mark gone a single meem is left, in its isolated form.
    EXPECT_EQ(dropped, Cps({0xFEE1}));
    // Lines keep their order; each is reordered on its own.
    EXPECT_EQ(ToUtf32(l10n::ShapeArabic("مرحبا\nسلام", true, true)),
              Cps({0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3, U'\n', 0xFEE1, 0xFEFC, 0xFEB3}));
}

TEST(ArabicShaping, TableShapesTextsButNotTheRatingToast) {
    auto t = Parse(R"(<resources>
        <string name="hello">مرحبا 3</string>
        <string name="toastRate">مرحبا 3</string>
        <string-array name="l"><item>  مَرحبا  </item></string-array>
    </resources>)",
                   true);
    // The number was written after the word, so in display order it comes first, converted to
    // U+0663.
    EXPECT_EQ(ToUtf32(t.strings["hello"]), Cps({0x0663, U' ', 0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}));
    // This key is exempt from shaping, so both its letter order and its plain digit stay as in the
    // XML.
    EXPECT_EQ(t.strings["toastRate"], "مرحبا 3");
    // List entries are trimmed and lose their diacritics.
    EXPECT_EQ(ToUtf32(t.arrays["l"][0]), Cps({0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}));
}

// The component, with the shipped tables.
struct LocalizationComponent : LocalizationFixture {
    // The forced language is static and would otherwise carry over into the next test. It is
    // cleared before the base fixture takes the engine down.
    void TearDown() override {
        wf::Application::SetForcedLanguage("");
        LocalizationFixture::TearDown();
    }
};

TEST_F(LocalizationComponent, ForcedLanguagesPickTheirTablesAndFlags) {
    struct Case { const char* lang; const char* code; bool fonts; bool whole; };
    // The fonts flag is expected for Arabic alone. The whole flag is expected for Chinese, Arabic
    // and Korean, but not for Thai, French or the English fallback.
    for (auto c : {Case{"ChineseTraditional", "zh", false, true}, Case{"Dutch", "en", false, false},
                   Case{"arabic", "ar", true, true}, Case{"ko", "ko", false, true}, Case{"fr_FR", "fr", false, false},
                   Case{"th", "th", false, false}}) {
        // Must come before AddComponent, because the component picks its language and loads its
        // table as soon as it is added to an active object.
        wf::Application::SetForcedLanguage(c.lang);
        wf::GameObject* go = wf::GameObject::Create("Localization");
        auto* l = go->AddComponent<FPLocalization>();
        // An ASSERT, because if an earlier instance were still registered this component would not
        // be the one in charge and the checks below would mean nothing.
        ASSERT_EQ(FPLocalization::Instance, l) << c.lang;
        EXPECT_EQ(l->ISOLanguage, c.code) << c.lang;
        EXPECT_EQ(FPLocalization::replaceFonts, c.fonts) << c.lang;
        EXPECT_EQ(FPLocalization::laterByLater, c.whole) << c.lang;
        // GetTS answers a question mark for an unknown key, so any other text proves that the
        // table was loaded.
        EXPECT_NE(l->GetTS("msg_land_pad"), "?") << c.lang;
        EXPECT_EQ(l->GetTS("no_such_key_anywhere"), "?");
        EXPECT_EQ(l->ArrayStrings["numbers"].size(), 10u);
        // Destroyed at once, not at the end of the frame, so that the next case does not start as
        // a second instance.
        wf::DestroyImmediate(go);
        EXPECT_EQ(FPLocalization::Instance, nullptr);
    }
}

TEST_F(LocalizationComponent, EveryShippedLanguageLoadsItsOwnTable) {
    std::string english;
    for (const std::string& code : l10n::ShippedLanguageCodes()) {
        wf::Application::SetForcedLanguage(code);
        wf::GameObject* go = wf::GameObject::Create("Localization");
        auto* l = go->AddComponent<FPLocalization>();
        EXPECT_EQ(l->ISOLanguage, code);
        const std::string t = l->GetTS("mission_complete");
        if (code == "en") english = t;
        else EXPECT_NE(t, "Mission complete!") << code << " fell back to English";
        EXPECT_EQ(l->ArrayStrings["level_titles"].size(), 41u) << code;
        wf::DestroyImmediate(go);
    }
    // Fails as well if English is not among the shipped codes, because the variable is then never
    // filled.
    EXPECT_EQ(english, "Mission complete!");
}

TEST_F(LocalizationComponent, DeviceLanguageWhenNothingIsForced) {
    // The locale asks for Dutch, which neither result below could be mistaken for: Chinese comes
    // from the component's default, and English is the fallback for Dutch.
    setenv("LC_ALL", "nl_NL.UTF-8", 1);
    wf::GameObject* go = wf::GameObject::Create("Localization");
    auto* l = go->AddComponent<FPLocalization>();
    (void)l;
    // The component's own default forces Chinese; scenes leave it empty to follow the device.
    EXPECT_EQ(FPLocalization::Instance->ISOLanguage, "zh");
    // The first component has to go before the second is created, or the second would remove
    // itself as a duplicate.
    wf::DestroyImmediate(go);

    wf::GameObject* go2 = wf::GameObject::Create("Localization");
    // While the object is inactive the added component does not start, which leaves time to clear
    // forceLanguage. Activating it then runs the language choice with the cleared field.
    go2->SetActive(false);
    auto* l2 = go2->AddComponent<FPLocalization>();
    l2->forceLanguage = "";
    go2->SetActive(true);
    // nl_NL gives the name Dutch, which has no table, and so the code en.
    EXPECT_EQ(l2->ISOLanguage, "en");
    EXPECT_EQ(l2->GetTS("yes"), "Yes");
    // The environment belongs to the whole process, so it is reset for the tests that follow.
    unsetenv("LC_ALL");
}

TEST_F(LocalizationComponent, SecondInstanceRemovesItself) {
    wf::Application::SetForcedLanguage("fr");
    wf::GameObject* a = wf::GameObject::Create("L1");
    auto* first = a->AddComponent<FPLocalization>();
    wf::GameObject* b = wf::GameObject::Create("L2");
    b->AddComponent<FPLocalization>();
    // The check for removal waits one frame for the duplicate to be gone.
    Frames(1);
    EXPECT_EQ(FPLocalization::Instance, first);
    // The whole object has disappeared, not just its component, so nothing else should be placed
    // on an object that may turn out to be the duplicate.
    EXPECT_EQ(wf::GameObject::Find("L2"), nullptr);
    // The static lookup still answers in French, so the duplicate's removal did not clear the
    // instance or its texts.
    EXPECT_EQ(FPLocalization::TS("yes"), "Oui");
}

TEST_F(LocalizationComponent, ArabicDigitsAndShapedTexts) {
    wf::Application::SetForcedLanguage("ar");
    wf::GameObject* go = wf::GameObject::Create("Localization");
    auto* l = go->AddComponent<FPLocalization>();
    // Only the digits change. The order stays left to right, unlike the texts shaped when the
    // table is loaded.
    EXPECT_EQ(ToUtf32(l->NumberToLocalizedString("12.5 km/h")),
              Cps({0x0661, 0x0662, U'.', 0x0665, U' ', U'k', U'm', U'/', U'h'}));
    // Shaped texts hold presentation forms, never the bare joining letters (the lone hamza
    // has no contextual forms); the rating toast is left as written.
    for (auto& [k, v] : l->TextStrings) {
        if (k == "toastRate") {
            // U+0642 is the bare letter qaf. Finding it proves that this text was not turned into
            // presentation forms.
            EXPECT_NE(ToUtf32(v).find(char32_t(0x0642)), std::u32string::npos);
            continue;
        }
        // The range starts at U+0622, just above the lone hamza at U+0621, and ends at U+064A, the
        // last basic letter.
        for (char32_t c : ToUtf32(v)) EXPECT_FALSE(c >= 0x0622 && c <= 0x064A) << k;
    }
}

TEST_F(LocalizationComponent, ComposedArabicLinesReadFromTheRight) {
    wf::Application::SetForcedLanguage("ar");
    wf::GameObject::Create("Localization")->AddComponent<FPLocalization>();
    const std::string label = FPLocalization::TS("found_stars");
    // The parts are passed in reading order. Line places them from right to left for display, and
    // the brackets come out swapped so that they still enclose the number.
    const std::string line =
        FPLocalization::Line({label, " (", FPLocalization::Digits("4 / 10"), ")"});
    // Display order, left to right: "(١٠ / ٤) " then the label; read from the right:
    // label, opening bracket, 4, /, 10, closing bracket.
    const std::u32string u = ToUtf32(line);
    const std::u32string head = Cps({U'(', 0x0661, 0x0660, U' ', U'/', U' ', 0x0664, U')', U' '});
    ASSERT_GE(u.size(), head.size());
    EXPECT_EQ(u.substr(0, head.size()), head);
    // The label was shaped when the table was loaded, so it must appear byte for byte. Shaping or
    // reversing it a second time would break this.
    EXPECT_EQ(line.substr(line.size() - label.size()), label);
    wf::Application::SetForcedLanguage("en");
}

TEST_F(LocalizationComponent, WidgetTextsFromTheTables) {
    wf::Application::SetForcedLanguage("tr");
    wf::GameObject::Create("Localization")->AddComponent<FPLocalization>();
    // The list flag makes the component read entry index of a list instead of a single text. The
    // authored text is what the label holds before the component runs.
    struct Case { const char* key; bool list; int index; bool upper; const char* authored; std::string expected; };
    const Case cases[] = {
        {"yes", false, 0, false, "x", "Evet"},
        {"play", false, 0, true, "x", "OYNA"},
        {"missions", false, 0, true, "x", "GÖREVLER"},
        {"selected", false, 0, true, "x", "SEÇİLDİ"},  // Turkish dotted capital I
        {"level_titles", true, 1, false, "x", "Yamaçta Kurtarma"},
        {"level_titles", true, 99, false, "authored", "authored"},
        {"no_such_key", false, 0, false, "authored", "authored"},
    };
    for (const Case& c : cases) {
        wf::GameObject* go = wf::GameObject::Create("Label");
        // Inactive while it is built, so that the component starts only after its key, index and
        // flags have been set.
        go->SetActive(false);
        auto* text = go->AddComponent<wf::UIText>();
        text->text = c.authored;
        auto* s = go->AddComponent<setLanguageString>();
        s->LocalizationName = c.key;
        s->isArrayString = c.list;
        s->ArrayKey = c.index;
        s->forceUpper = c.upper;
        go->SetActive(true);
        Frames(1);
        // Title index 99 is past the 41 entries and no_such_key is unknown. In both cases the
        // label keeps its authored text and does not show the question mark that GetTS returns.
        EXPECT_EQ(text->text, c.expected) << c.key;
    }
    wf::Log::ClearLastError();
    // This object has no text component to write to, so the test passes if the frame below runs
    // without crashing.
    wf::GameObject::Create("NoText")->AddComponent<setLanguageString>()->LocalizationName = "yes";
    Frames(1);  // logs a warning and does nothing
}

// A language's texts may be split in several files, one per area of the game: the main file
// comes first, the others add their keys in name order, and a key given twice keeps its first text.
TEST(TextTableFolder, AreaFilesAddTheirKeysAndDuplicatesAreReported) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("wf_l10n_folder_" + std::to_string(::getpid()));
    fs::create_directories(root / "Localization/values");
    auto write = [&](const std::string& name, const std::string& body) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader reads it.
        std::ofstream(root / "Localization/values" / name) << "<resources>" << body << "</resources>";
    };
    write("strings.xml", R"(<string name="a">main</string><string name="shared">from main</string>)");
    write("b_area.xml", R"(<string name="b">area b</string><string name="shared">from b</string>)");
    write("c_area.xml", R"(<string-array name="list"><item>x</item></string-array>)");
    // Never closed, so this file cannot be parsed. The folder must still load, with the broken
    // file named among the problems.
    write("d_broken.xml", R"(<string name="d">unclosed)");
    const fs::path saved = wf::Resources::AssetRoot();
    wf::Resources::SetAssetRoot(root);
    l10n::TextTables t;
    std::string err;
    // The empty braces stand for default options, so no Arabic shaping is applied.
    const bool ok = FPLocalization::LoadTableFolder("Localization/values", "strings", {}, t, err);
    l10n::TextTables none;
    std::string noneErr;
    const bool missing = FPLocalization::LoadTableFolder("Localization/values-xx", "strings", {}, none, noneErr);
    // The root is put back and the folder removed before the first check, since a failed ASSERT
    // leaves the test at once and would keep later tests on the temporary root.
    wf::Resources::SetAssetRoot(saved);
    fs::remove_all(root);

    ASSERT_TRUE(ok) << err;
    EXPECT_EQ(t.strings["a"], "main");
    EXPECT_EQ(t.strings["b"], "area b");
    // The main file is read first, so its text wins over the one in b_area.xml.
    EXPECT_EQ(t.strings["shared"], "from main");
    ASSERT_EQ(t.arrays["list"].size(), 1u);
    bool dupReported = false, brokenReported = false;
    // Searches all the problems, so the test depends neither on their order nor on their exact
    // wording around the key or file name.
    for (const std::string& p : t.problems) {
        dupReported |= p.find("duplicate key shared") != std::string::npos;
        brokenReported |= p.find("d_broken.xml") != std::string::npos;
    }
    EXPECT_TRUE(dupReported);
    EXPECT_TRUE(brokenReported);
    EXPECT_FALSE(missing);
    // The error names the missing folder, so a wrong path can be told from a broken file.
    EXPECT_NE(noneErr.find("values-xx"), std::string::npos);
}

// A hostile table nested a hundred thousand levels deep is refused, not walked into a stack overflow.
TEST(TextTableParse, DeepNestingIsRefused) {
    std::string xml = "<resources><string name=\"deep\">";
    for (int i = 0; i < 100000; ++i) xml += "<b>";
    xml += "x";
    // Closes each tag again, so the XML is well formed and its depth is the only reason to refuse
    // it.
    for (int i = 0; i < 100000; ++i) xml += "</b>";
    xml += "</string></resources>";
    l10n::TextTables t;
    std::string err;
    l10n::LoadOptions o;
    EXPECT_FALSE(l10n::ParseTextTables(xml, o, t, err));
    // Checks the reason too, so a refusal for some other error does not pass as the depth limit at
    // work.
    EXPECT_NE(err.find("nested deeper"), std::string::npos) << err;
    // Ordinary markup inside a text still reads.
    EXPECT_TRUE(l10n::ParseTextTables("<resources><string name=\"a\">x<b>y</b></string></resources>", o, t, err)) << err;
    // The tags are dropped and the text on either side of them is joined. The same table serves
    // again after the refused parse.
    EXPECT_EQ(t.strings["a"], "xy");
}
