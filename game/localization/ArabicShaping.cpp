/*
 * Turns logical-order Arabic text into a string that a plain left-to-right renderer can draw.
 * ShapeArabic decodes the UTF-8, filters marks and swaps digits while the text is still in logical
 * order, then passes each line to ShapeLine and encodes the joined result. ShapeLine fills
 * parallel FriBidi arrays, one entry per character, and its steps must keep their order because
 * later ones read what earlier ones wrote.
 */
#include "game/localization/ArabicShaping.h"

#include <fribidi.h>

#include <cstdint>
#include <vector>

#include "game/localization/TextTables.h"

namespace l10n {

namespace {

// The gaps between the ranges are deliberate: standalone signs such as U+06DD are not combining
// marks and stay in the text.
bool IsArabicDiacritic(char32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) ||
           (c >= 0x06EA && c <= 0x06ED);
}

std::u32string ShapeLine(std::u32string line) {
    const size_t n = line.size();
    // (Levels are filled explicitly: value-initialising a vector of signed char trips a false
    // overflow warning in GCC 12.)
    if (n == 0 || n > size_t(INT32_MAX)) return line;
    const FriBidiStrIndex len = FriBidiStrIndex(n);
    std::vector<FriBidiChar> str(line.begin(), line.end());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n, FriBidiLevel(0));
    std::vector<FriBidiArabicProp> joining(n);

    fribidi_get_bidi_types(str.data(), len, types.data());
    fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
    // The tables are Arabic: every line reads right to left, whatever its first letter.
    FriBidiParType base = FRIBIDI_PAR_RTL;
    // str is a working copy, so a failure here or in the reorder below returns the line as it came
    // in, unshaped and in logical order.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base, levels.data()))
        return line;
    // Joining depends on logical neighbours, so the letter forms are chosen and written into str
    // before the reorder changes which characters are adjacent.
    fribidi_get_joining_types(str.data(), len, joining.data());
    fribidi_join_arabic(types.data(), len, levels.data(), joining.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(flags, levels.data(), len, joining.data(), str.data());
    if (!fribidi_reorder_line(flags, types.data(), len, 0, base, levels.data(), str.data(), nullptr))
        return line;
    std::u32string out;
    out.reserve(str.size());
    for (FriBidiChar c : str)
        if (c != 0xFEFF) out += char32_t(c);  // lam-alef ligatures leave a filler behind
    return out;
}

}  // namespace

std::string ShapeArabic(std::string_view utf8, bool keepDiacritics, bool hinduDigits) {
    std::u32string text = ToUtf32(utf8);
    std::u32string prepared;
    prepared.reserve(text.size());
    for (char32_t c : text) {
        if (!keepDiacritics && IsArabicDiacritic(c)) continue;
        // For example '7' (U+0037) becomes U+0660 + 7 = U+0667.
        if (hinduDigits && c >= U'0' && c <= U'9') c = 0x0660 + (c - U'0');
        prepared += c;
    }
    std::u32string out;
    out.reserve(prepared.size());
    size_t start = 0;
    // Text ending in '\n' gets a last pass with an empty part, which ShapeLine returns unchanged,
    // so the final break survives.
    while (true) {
        size_t nl = prepared.find(U'\n', start);
        std::u32string_view part(prepared.data() + start, (nl == std::u32string::npos ? prepared.size() : nl) - start);
        out += ShapeLine(std::u32string(part));
        if (nl == std::u32string::npos) break;
        out += U'\n';
        start = nl + 1;
    }
    return ToUtf8(out);
}

}  // namespace l10n
