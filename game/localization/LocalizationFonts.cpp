/*
 * Passes the text language to the shared font library and the chosen font to the shared GUI skin.
 */
#include "game/localization/LocalizationFonts.h"

#include "engine/gui/GUIStyle.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "game/core/Config.h"

namespace l10n {

void SetTextLanguage(const std::string& code) {
    // The key-name table reads as English.
    wf::FontLibrary::Instance().SetLanguage(code == "debug" ? "en" : code);
    // Layouts cached before the switch could still use the previous language's faces.
    wf::ClearTextLayoutCache();
}

void ApplySkinFont(const std::string& fontName) {
    wf::GUISkin* skin = Config::guiskin;
    // Without a skin nothing is loaded or changed.
    if (!skin) return;
    std::shared_ptr<wf::Font> font = wf::Font::Load(fontName);
    skin->font = font;
    skin->label.font = font;
    for (const char* style : {"GameLabelSpeed", "GameLabelDist", "GameLabelMission"})
        if (wf::GUIStyle* s = skin->FindStyle(style)) s->font = font;
}

}  // namespace l10n
