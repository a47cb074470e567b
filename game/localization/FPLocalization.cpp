/*
 * Loads the text tables of one language and serves strings, list items and localized digits from
 * them. Awake picks the language and fills the tables, and Start then applies the font, both on
 * behalf of the single Instance that survives scene changes. The static helpers go through that
 * Instance and fall back to "?" or to the unchanged input when there is none. Line assembles a
 * text from pieces, reversing their order for Arabic because table strings are already stored in
 * display order.
 */
#include "game/localization/FPLocalization.h"

#include <cctype>
#include <optional>
#include <iterator>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Trace.h"
#include "game/localization/ArabicShaping.h"
#include "game/localization/LocalizationFonts.h"
#include "game/localization/TextTables.h"

void FPLocalization::Reflect(wf::TypeBuilder<FPLocalization>& t) {
    t.Field("arabicFont", &FPLocalization::arabicFont);
    t.Field("normFont", &FPLocalization::normFont);
    t.Field("LocalizationPath", &FPLocalization::LocalizationPath);
    t.Field("LocalizationFile", &FPLocalization::LocalizationFile);
    t.Field("forceLanguage", &FPLocalization::forceLanguage);
}
WF_COMPONENT(FPLocalization)

void FPLocalization::Awake() {
    // A second copy destroys itself before loading anything, so the tables of the first one stay
    // in use.
    if (Instance && Instance != this) {
        wf::Destroy(gameObject());
        return;
    }
    Instance = this;
    wf::DontDestroyOnLoad(gameObject());

    std::string name;
    const std::string& forced = wf::Application::ForcedLanguage();
    // The application's forced language wins over the component's forceLanguage field, and the
    // system language counts only when both are empty.
    if (!forced.empty())
        name = l10n::LanguageNameForOverride(forced);
    else if (!forceLanguage.empty())
        name = forceLanguage;
    else
        name = l10n::LanguageNameForLocale(wf::Application::SystemLanguage());
    LoadLanguage(name);
}

bool FPLocalization::LoadTableFolder(const std::string& folder, const std::string& mainFile,
                                     const l10n::LoadOptions& opt, l10n::TextTables& out, std::string& error) {
    out = {};
    const std::string mainPath = folder + "/" + mainFile + ".xml";
    std::optional<std::string> xml = wf::Resources::LoadText(mainPath, false);
    if (!xml) {
        error = "no text resource " + mainPath;
        return false;
    }
    if (!l10n::ParseTextTables(*xml, opt, out, error)) {
        error = mainPath + " cannot be read: " + error;
        return false;
    }
    // Further tables of the same language, one per area of the game, add their keys.
    for (const std::string& path : wf::Resources::ListFiles(folder, ".xml")) {
        // The main table is already in out; reading it again would report every one of its keys as
        // a duplicate.
        if (path == mainPath) continue;
        std::optional<std::string> more = wf::Resources::LoadText(path);
        if (!more) continue;
        l10n::TextTables part;
        std::string partError;
        if (!l10n::ParseTextTables(*more, opt, part, partError)) {
            // A broken extra table is only noted as a problem. The load still succeeds with the
            // other tables, whereas a missing or unreadable main table fails the whole folder.
            out.problems.push_back(path + " cannot be read: " + partError);
            continue;
        }
        for (std::string& p : part.problems) out.problems.push_back(path + ": " + p);
        // emplace keeps the entry that is already there, so the main table wins over the extra
        // ones, and an earlier extra table over a later one.
        for (auto& [k, v] : part.strings)
            if (!out.strings.emplace(k, std::move(v)).second) out.problems.push_back(path + ": duplicate key " + k);
        for (auto& [k, v] : part.arrays)
            if (!out.arrays.emplace(k, std::move(v)).second) out.problems.push_back(path + ": duplicate list " + k);
    }
    return true;
}

// Can be called again to switch language: both tables are replaced as a whole, not merged. Fonts
// are not touched here; ApplyFonts does that.
void FPLocalization::LoadLanguage(const std::string& languageName) {
    ISOLanguage = l10n::LanguageCodeForName(languageName);
    replaceFonts = ISOLanguage == "ar";
    laterByLater = ISOLanguage == "ar" || ISOLanguage == "ko" || ISOLanguage == "ja" || ISOLanguage == "zh";
    wf::Trace::Set("l10n.language", ISOLanguage);

    l10n::LoadOptions opt;
    opt.arabic = ISOLanguage == "ar";
    l10n::TextTables tables;
    const std::string ownFolder = LocalizationPath + "-" + ISOLanguage;
    const std::string fallbackFolder = LocalizationPath;
    bool loaded = false;
    // The language's own folder, such as LocalizationPath + "-ar", is tried first, then the plain
    // LocalizationPath. The first folder whose main table loads ends the search, so the two are
    // never mixed.
    for (const std::string& folder : {ownFolder, fallbackFolder}) {
        // Only the Arabic table itself is shaped; a fallback in another language is not.
        l10n::LoadOptions o = opt;
        if (folder != ownFolder) o.arabic = false;
        std::string error;
        if (!LoadTableFolder(folder, LocalizationFile, o, tables, error)) {
            wf::Log::Warn("Localization: {}", error);
            continue;
        }
        wf::Log::Info("Localization: {} + {} ({})", LocalizationPath, LocalizationFile, folder);
        for (const std::string& p : tables.problems) wf::Log::Error("Localization: {}", p);
        loaded = true;
        break;
    }
    if (!loaded) wf::Log::Error("Localization: no usable text table; every text shows \"?\"");
    TextStrings = std::move(tables.strings);
    ArrayStrings = std::move(tables.arrays);
    l10n::SetTextLanguage(ISOLanguage);
}

void FPLocalization::Start() {
    // A duplicate rejected in Awake must not apply its own font settings.
    if (Instance != this) return;
    ApplyFonts();
}

void FPLocalization::ApplyFonts() { l10n::ApplySkinFont(ChosenFont()); }

void FPLocalization::OnDestroy() {
    // Only the registered instance clears the pointer; otherwise destroying a duplicate would cut
    // every static helper off from the live tables.
    if (Instance == this) Instance = nullptr;
}

std::string FPLocalization::GetTS(const std::string& RequestedString) const {
    auto it = TextStrings.find(RequestedString);
    return it == TextStrings.end() ? std::string("?") : it->second;
}

// Without a "numbers" list in the tables the input comes back with its digits unchanged.
std::string FPLocalization::NumberToLocalizedString(const std::string& input) const {
    auto it = ArrayStrings.find("numbers");
    if (it == ArrayStrings.end()) return input;
    return l10n::LocalizeDigits(input, it->second);
}

std::string FPLocalization::TS(const std::string& key) { return Instance ? Instance->GetTS(key) : std::string("?"); }

std::string FPLocalization::Digits(const std::string& input) {
    return Instance ? Instance->NumberToLocalizedString(input) : input;
}

// A missing instance, an unknown list and an index past its end all give "?", so callers may probe
// without checking the size.
std::string FPLocalization::Item(const std::string& key, size_t i) {
    if (!Instance) return "?";
    auto it = Instance->ArrayStrings.find(key);
    if (it == Instance->ArrayStrings.end() || i >= it->second.size()) return "?";
    return it->second[i];
}

// Pass the parts in reading order. For Arabic, {label, "4 / 10"} comes out as "10 / 4" followed by
// the label, which reads label, 4, 10 from the right. For other languages the parts are simply
// concatenated.
std::string FPLocalization::Line(std::initializer_list<std::string> parts) {
    std::string out;
    if (!Instance || Instance->ISOLanguage != "ar") {
        for (const std::string& p : parts) out += p;
        return out;
    }
    // Arabic pieces are already in display order; numbers and separators are not. Lay the
    // pieces out from right to left and put each non-Arabic piece into right-to-left display
    // order too (so "4 / 10" reads 4 first from the right, and brackets are mirrored).
    auto hasArabicLetters = [](const std::string& p) {
        // Arabic-Indic digits and their separators don't count as letters, since a piece made only
        // of them has not been reordered yet and still has to go through ShapeArabic.
        for (char32_t c : l10n::ToUtf32(p)) {
            if ((c >= 0x0660 && c <= 0x066C) || (c >= 0x06F0 && c <= 0x06F9)) continue;  // digits
            if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
                (c >= 0xFE70 && c <= 0xFEFF))
                return true;
        }
        return false;
    };
    // Pieces with Arabic letters are copied as they are, because shaping them a second time would
    // reverse them back. The others keep their marks and their digits; converting digits is left
    // to NumberToLocalizedString.
    for (auto it = std::rbegin(parts); it != std::rend(parts); ++it)
        out += hasArabicLetters(*it) ? *it : l10n::ShapeArabic(*it, true, false);
    return out;
}
