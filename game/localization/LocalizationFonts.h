#pragma once
// The bridge between the text tables and the GUI's fonts: the language decides which
// Chinese/Japanese/Korean faces come first, and the chosen font becomes the skin's font.
#include <string>

namespace l10n {
// Tells the text renderer the language of the texts ("zh", "ja", "ko", "fr"...).
void SetTextLanguage(const std::string& code);
// Makes `fontName` the font of the shared GUI skin, of its label style and of the styles
// "GameLabelSpeed", "GameLabelDist" and "GameLabelMission".
void ApplySkinFont(const std::string& fontName);
}  // namespace l10n
