#pragma once
// Arabic display shaping: joins the letters into their contextual presentation forms and
// puts every line into left-to-right display order, so that a plain left-to-right text
// renderer shows it correctly. Built on FriBidi.
#include <string>
#include <string_view>

namespace l10n {

// keepDiacritics: keep the short-vowel marks (otherwise they are removed before shaping).
// hinduDigits: write 0-9 as Arabic-Indic digits (U+0660..U+0669).
// Lines (separated by '\n') are shaped and reordered one by one and keep their order.
// Lam-alef ligatures leave no filler characters behind.
std::string ShapeArabic(std::string_view utf8, bool keepDiacritics, bool hinduDigits);

}  // namespace l10n
