/*
 * Fills the object's text widget once, at start, from the localization tables. Awake finds the
 * widget, then Start looks up either a list entry or a single text. When the localization object,
 * key or entry is missing, the widget keeps the text it had.
 */
#include "game/localization/setLanguageString.h"

#include "engine/core/Log.h"
#include "engine/gui/UI.h"
#include "game/localization/FPLocalization.h"
#include "game/localization/TextTables.h"

void setLanguageString::Reflect(wf::TypeBuilder<setLanguageString>& t) {
    t.Field("LocalizationName", &setLanguageString::LocalizationName);
    t.Field("isArrayString", &setLanguageString::isArrayString);
    t.Field("ArrayKey", &setLanguageString::ArrayKey);
    t.Field("forceUpper", &setLanguageString::forceUpper);
}
WF_COMPONENT(setLanguageString)

namespace {
// Upper case for the scripts that have it (Latin, Greek, Cyrillic); others stay as they are.
// Turkish keeps its dotted and dotless i apart.
std::string ToUpper(const std::string& s, bool turkish) {
    // The case ranges below are code points; shifting single UTF-8 bytes would break characters.
    std::u32string u = l10n::ToUtf32(s);
    for (char32_t& c : u) {
        if (turkish && c == U'i') c = 0x130;
        else if (turkish && c == 0x131) c = U'I';
        else if (c >= U'a' && c <= U'z') c -= 32;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 32;
        else if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && (c & 1)) c -= 1;
        else if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !(c & 1)) c -= 1;
        else if (c >= 0x430 && c <= 0x44F) c -= 32;
        else if (c >= 0x450 && c <= 0x45F) c -= 80;
        else if (c >= 0x490 && c <= 0x4BF && (c & 1)) c -= 1;
        else if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) c -= 32;
    }
    return l10n::ToUtf8(u);
}
}  // namespace

void setLanguageString::Awake() { text = GetComponent<wf::UIText>(); }

void setLanguageString::Start() {
    // Start relies on Awake having looked for the widget.
    if (!text) {
        wf::Log::Warn("Text object was not found!");
        return;
    }
    FPLocalization* loc = FPLocalization::Instance;
    if (!loc) return;
    if (isArrayString) {
        // A missing list or an index outside it changes nothing. List entries are shown as stored,
        // without forceUpper.
        auto it = loc->ArrayStrings.find(LocalizationName);
        if (it != loc->ArrayStrings.end() && ArrayKey >= 0 && size_t(ArrayKey) < it->second.size())
            text->text = it->second[size_t(ArrayKey)];
    } else if (loc->TextStrings.count(LocalizationName)) {
        // The key is known to exist here, so the "?" of GetTS cannot reach the widget.
        std::string s = loc->GetTS(LocalizationName);
        text->text = forceUpper ? ToUpper(s, loc->ISOLanguage == "tr") : s;
    }
}
