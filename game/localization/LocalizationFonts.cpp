#include "game/localization/LocalizationFonts.h"

namespace l10n {
void SetTextLanguage(const std::string&) {}
void ApplySkinFont(const std::string&) {}
}  // namespace l10n
