/*
 * Turns one XML document into lookup tables of single texts and lists, and maps language names,
 * locales and option values to the code that picks a table. ParseTextTables drives the loading: it
 * parses, checks the nesting depth, then walks the elements, passing each text through
 * UnescapeText and, for Arabic, ShapeArabic. LanguageNameForOverride and LanguageNameForLocale
 * give a language name, and LanguageCodeForName turns that name into a code. Texts are held as
 * UTF-8; ToUtf32 and ToUtf8 convert for work on code points. The functions keep no changing state
 * between calls.
 */
#include "game/localization/TextTables.h"

#include <algorithm>
#include <cctype>
#include <pugixml.hpp>

#include "game/localization/ArabicShaping.h"

namespace l10n {

namespace {

// The cast matters: std::tolower is undefined for a negative char, and bytes of UTF-8 text above
// 0x7F are negative where char is signed.
std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Lead byte first, then six bits per following byte: U+00E9 is below 0x800, so it gives 0xC0 | 3 =
// 0xC3 and 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Deepest element nesting a text table may have (a <string> inside <resources> is 2).
constexpr int kMaxXmlDepth = 32;

// All text below a node, in document order (comments are not in the tree).
void CollectText(const pugi::xml_node& node, std::string& out) {
    // Markup inside a text adds its words but not its tags. The recursion is bounded because
    // ParseTextTables refuses documents deeper than kMaxXmlDepth before it asks for a text.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
        else if (c.type() == pugi::node_element)
            CollectText(c, out);
    }
}

std::string InnerText(const pugi::xml_node& node) {
    std::string s;
    CollectText(node, s);
    return s;
}

std::string Trim(std::string_view s) {
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    size_t b = 0, e = s.size();
    while (b < e && isSpace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && isSpace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

struct NameCode {
    const char* name;
    const char* code;
};
// Names must be in lower case here, since the lookups lower their input first. Both Chinese
// scripts lead to the one table zh.
constexpr NameCode kNameCodes[] = {
    {"arabic", "ar"},     {"chinese", "zh"},    {"chinesesimplified", "zh"}, {"chinesetraditional", "zh"},
    {"debug", "debug"},   {"english", "en"},    {"french", "fr"},            {"german", "de"},
    {"indonesian", "id"}, {"italian", "it"},    {"japanese", "ja"},          {"korean", "ko"},
    {"polish", "pl"},     {"portuguese", "pt"}, {"russian", "ru"},           {"spanish", "es"},
    {"thai", "th"},       {"turkish", "tr"},    {"ukrainian", "uk"},
};

// ISO 639 language -> the platform's language name.
struct IsoName {
    const char* iso;
    const char* name;
};
// Chinese is absent because LanguageNameForLocale settles it before searching here. A language
// listed here but not in kNameCodes, such as Dutch, ends up with the English table through
// LanguageCodeForName.
constexpr IsoName kIsoNames[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"ca", "Catalan"},
    {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},   {"et", "Estonian"},   {"eu", "Basque"},     {"fi", "Finnish"},   {"fo", "Faroese"},
    {"fr", "French"},    {"he", "Hebrew"},     {"hu", "Hungarian"},  {"id", "Indonesian"}, {"in", "Indonesian"},
    {"is", "Icelandic"}, {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},    {"lt", "Lithuanian"},
    {"lv", "Latvian"},   {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"}, {"no", "Norwegian"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},   {"sh", "SerboCroatian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sv", "Swedish"},    {"th", "Thai"},      {"tr", "Turkish"},
    {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"hr", "SerboCroatian"}, {"sr", "SerboCroatian"},
};

}  // namespace

std::u32string ToUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out += U'\uFFFD'; ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
            // Each continuation byte adds six bits: 0xC3 0xA9 starts with 3 and becomes 3 * 64 +
            // 0x29 = 0xE9.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only the lead byte is given up, so the bytes after it are read afresh: 0xE2 followed by
        // 'A' gives U+FFFD and then 'A'.
        if (!ok) { out += U'\uFFFD'; ++i; continue; }
        out += cp;
        i += size_t(extra) + 1;
    }
    return out;
}

std::string ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) AppendUtf8(out, cp);
    return out;
}

std::string UnescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash that ends the text has nothing to escape and is kept.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char n = text[++i];
        switch (n) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'a': out += '\a'; break;
            case 'e': out += '\x1B'; break;
            case 'u': {
                char32_t cp = 0;
                // Here i stands on the u, so the four hex digits must lie at i + 1 to i + 4.
                bool ok = i + 4 < text.size();
                for (int k = 1; ok && k <= 4; ++k) {
                    int h = HexValue(text[i + k]);
                    if (h < 0) ok = false;
                    else cp = cp * 16 + char32_t(h);
                }
                if (ok) {
                    AppendUtf8(out, cp);
                    i += 4;
                } else {
                    // Only the two characters read so far are put back; the loop then copies what
                    // follows them as ordinary text.
                    out += "\\u";
                }
                break;
            }
            default: out += n; break;  // \\ \" \' and escaped punctuation
        }
    }
    // Ampersands cannot stand bare in the XML: the tables write them as %26.
    std::string result;
    result.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // Only this one code is decoded: "Tom %26 Sam" becomes "Tom & Sam", while "%20" or a lone
        // percent sign stays.
        if (out[i] == '%' && i + 2 < out.size() && out[i + 1] == '2' && out[i + 2] == '6') {
            result += '&';
            i += 2;
        } else {
            result += out[i];
        }
    }
    return result;
}

bool ParseTextTables(std::string_view xml, const LoadOptions& opt, TextTables& out, std::string& error) {
    // Cleared before parsing, so a failed load leaves empty tables rather than those of an earlier
    // language.
    out.strings.clear();
    out.arrays.clear();
    out.problems.clear();
    pugi::xml_document doc;
    // Comments are not kept; white space inside texts is.
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!res) {
        error = std::string(res.description()) + " at offset " + std::to_string(res.offset);
        return false;
    }
    // A text table is a few levels deep; a deeper document is refused before anything walks it.
    struct DepthProbe : pugi::xml_tree_walker {
        int deepest = 0;
        // Returning false ends the traversal at the first node that is too deep, and deepest keeps
        // that depth for the check below.
        bool for_each(pugi::xml_node&) override {
            deepest = std::max(deepest, depth());
            return deepest <= kMaxXmlDepth;
        }
    } probe;
    doc.traverse(probe);
    if (probe.deepest > kMaxXmlDepth) {
        error = "elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels";
        return false;
    }
    // Walk every element of the document in order, whatever wraps them (<resources> usually).
    struct Walker : pugi::xml_tree_walker {
        const LoadOptions* opt;
        TextTables* out;
        // Returns true in every case, so a skipped element or a duplicate key does not stop the
        // rest from loading.
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element) return true;
            std::string_view name = node.name();
            if (name != "string" && name != "string-array") return true;
            // The first attribute is the key, whatever it is called.
            pugi::xml_attribute key = node.first_attribute();
            if (!key) {
                out->problems.push_back(std::string("A <") + node.name() + "> element has no key attribute - skipped");
                return true;
            }
            std::string k = key.value();
            if (name == "string") {
                std::string text = UnescapeText(InnerText(node));
                if (opt->arabic && k != "toastRate") text = ShapeArabic(text, true, true);
                // emplace does not overwrite, so the first text under a key stays and the repeat
                // is only reported.
                if (!out->strings.emplace(k, std::move(text)).second)
                    out->problems.push_back("An item with the same key has already been added - " + k);
            } else {
                std::vector<std::string> entries;
                for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
                    // Text and white space between the entries are not counted, so an entry's
                    // index is its place among the child elements.
                    if (c.type() != pugi::node_element) continue;
                    // Trimmed before unescaping, so layout white space goes but a written \n at
                    // either end survives.
                    std::string text = UnescapeText(Trim(InnerText(c)));
                    if (opt->arabic) text = ShapeArabic(text, false, true);
                    entries.push_back(std::move(text));
                }
                if (!out->arrays.emplace(k, std::move(entries)).second)
                    out->problems.push_back("A list with the same key has already been added - " + k);
            }
            return true;
        }
    } walker;
    walker.opt = &opt;
    walker.out = &out;
    doc.traverse(walker);
    return true;
}

std::string LanguageCodeForName(std::string_view name) {
    std::string l = Lower(name);
    for (const auto& nc : kNameCodes)
        if (l == nc.name) return nc.code;
    return "en";
}

std::string LanguageNameForLocale(std::string_view locale) {
    // For example "pt-BR" is lowered, becomes "pt_br", splits into "pt" and "br", and is found as
    // "Portuguese".
    std::string l = Lower(locale);
    // Strip the encoding and modifier ("fr_FR.UTF-8@euro").
    if (auto p = l.find_first_of(".@"); p != std::string::npos) l.resize(p);
    std::replace(l.begin(), l.end(), '-', '_');
    if (l.empty() || l == "c" || l == "posix") return "English";
    std::string lang = l.substr(0, l.find('_'));
    std::string rest = l.find('_') == std::string::npos ? "" : l.substr(l.find('_') + 1);
    if (lang == "zh") {
        // Traditional script: Taiwan, Hong Kong, Macao or an explicit Hant.
        if (rest.find("hant") != std::string::npos || rest == "tw" || rest == "hk" || rest == "mo" ||
            rest.rfind("tw", 0) == 0 || rest.rfind("hk", 0) == 0)
            return "ChineseTraditional";
        return "ChineseSimplified";
    }
    for (const auto& in : kIsoNames)
        if (lang == in.iso) return in.name;
    return "Unknown";
}

std::string LanguageNameForOverride(std::string_view value) {
    std::string l = Lower(value);
    // An empty value stays empty, so the caller can tell that no override was given.
    if (l.empty()) return "";
    for (const auto& nc : kNameCodes)
        if (l == nc.name) return std::string(value);
    // Codes and locales share this path: "fr" is no language name, so it is looked up as a locale
    // and gives "French".
    return LanguageNameForLocale(value);
}

std::string LocalizeDigits(std::string_view input, const std::vector<std::string>& numbers) {
    std::string out;
    out.reserve(input.size() * 2);
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
    // above, so none can be mistaken for a digit.
    for (char c : input) {
        if (c >= '0' && c <= '9') {
            size_t d = size_t(c - '0');
            if (d < numbers.size() && !numbers[d].empty()) {
                // The first character (code point) of the entry.
                const std::string& e = numbers[d];
                // The lead byte tells the character's length: an entry starting with U+0663 begins
                // with 0xD9, so two bytes are copied.
                unsigned char lead = static_cast<unsigned char>(e[0]);
                size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
                // An entry shorter than its lead byte promises is copied only as far as it goes.
                out.append(e, 0, std::min(len, e.size()));
                continue;
            }
        }
        out += c;
    }
    return out;
}

const std::vector<std::string>& ShippedLanguageCodes() {
    static const std::vector<std::string> codes = {"ar", "de", "en", "es", "fr", "id", "it", "ja",
                                                   "ko", "pl", "pt", "ru", "th", "tr", "uk", "zh"};
    return codes;
}

}  // namespace l10n
