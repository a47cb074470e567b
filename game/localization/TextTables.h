#pragma once
// The game's text tables: one XML document per language with <string name="key">text</string>
// and <string-array name="key"><item>entry</item>...</string-array>, plus the helpers that
// pick the language and turn plain digits into the language's own digit glyphs.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace l10n {

struct TextTables {
    std::unordered_map<std::string, std::string> strings;               // single texts
    std::unordered_map<std::string, std::vector<std::string>> arrays;    // lists, file order
    std::vector<std::string> problems;  // duplicate keys and other issues found while loading
};

// Undoes backslash escapes the way a regular-expression unescape does (\n, \t, \r, \\, \",
// \uXXXX, and a backslash before any other character stands for that character), then
// replaces every "%26" by "&". A malformed \u sequence is kept as written.
std::string UnescapeText(std::string_view text);

// Options for the Arabic table: every text is shaped (single texts keep their diacritics,
// list entries lose them); "toastRate" is left as written.
struct LoadOptions {
    bool arabic = false;
};

// Parses one text document into `out` (which is cleared first). Returns false with `error`
// set when the XML cannot be read at all; duplicate keys only add to `out.problems`.
bool ParseTextTables(std::string_view xml, const LoadOptions& opt, TextTables& out, std::string& error);

// Platform language name ("French", "ChineseTraditional", "debug"...) -> table code.
// Case-insensitive; any unknown name gives "en".
std::string LanguageCodeForName(std::string_view name);

// A locale ("fr_FR.UTF-8", "zh_TW", "pt-BR", "C") -> the platform's language name
// ("French", "ChineseTraditional", "Portuguese", "English"); "Unknown" when not recognised.
std::string LanguageNameForLocale(std::string_view locale);

// A --lang value may be a language name ("french"), a code ("fr"), a locale ("fr_FR") or
// "debug": this returns the language name to use.
std::string LanguageNameForOverride(std::string_view value);

// Every character that is an ASCII decimal digit d is replaced by the first character of
// numbers[d]; everything else is kept. Digits whose entry is missing or empty stay as they are.
std::string LocalizeDigits(std::string_view input, const std::vector<std::string>& numbers);

// The sixteen table codes the game ships, in alphabetical order.
const std::vector<std::string>& ShippedLanguageCodes();

// UTF-8 <-> UTF-32 (invalid bytes become U+FFFD).
std::u32string ToUtf32(std::string_view s);
std::string ToUtf8(std::u32string_view s);

}  // namespace l10n
