#pragma once
#include "game/localization/TextTables.h"
// The single text-table component. It picks the language once (the --lang option, else
// `forceLanguage`, else the device language), loads that language's text resource (or the
// fallback), shapes Arabic for display, sets the GUI fonts and localizes digits.
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Reflect.h"

class FPLocalization : public wf::Component {
public:
    static inline FPLocalization* Instance = nullptr;
    // The language is Arabic: the Arabic font replaces the normal one.
    static inline bool replaceFonts = false;
    // Arabic, Korean, Japanese or Chinese: instructions appear whole, not letter by letter.
    static inline bool laterByLater = false;

    std::string arabicFont = "Arabic";  // font resources for the immediate-mode GUI
    std::string normFont = "Normal";
    std::string LocalizationPath = "Localization/values";
    std::string LocalizationFile = "strings";
    std::string forceLanguage = "chinese";  // empty: follow the device

    std::unordered_map<std::string, std::string> TextStrings;
    std::unordered_map<std::string, std::vector<std::string>> ArrayStrings;
    std::string ISOLanguage;

    // The text under `key`, or "?" when there is none.
    std::string GetTS(const std::string& RequestedString) const;
    // Same length as `input`; each ASCII digit d becomes the first character of numbers[d].
    std::string NumberToLocalizedString(const std::string& input) const;

    // Shorthands for callers that may run without a localization object (tools, tests):
    // "?" and the plain digits then.
    static std::string TS(const std::string& key);
    static std::string Digits(const std::string& input);
    // List entry i of `key`, or "?" when the list or the entry is missing.
    static std::string Item(const std::string& key, size_t i);

    // Joins the pieces of a composed line (label, separator, number, unit...). Arabic texts
    // are stored in display order piece by piece, so for Arabic the pieces are laid out from
    // right to left: their order is reversed and pure separators (": ") are mirrored.
    static std::string Line(std::initializer_list<std::string> parts);

    // The font resource name the GUI should use for this language.
    const std::string& ChosenFont() const { return replaceFonts ? arabicFont : normFont; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reflect(wf::TypeBuilder<FPLocalization>& t);

    // Loads the tables of a language name ("French", "fr_FR", "debug"...) right away; used by
    // Awake and by tools that need the texts without a scene.
    void LoadLanguage(const std::string& languageName);
    // Reads one language folder ("Localization/values-fr"): `mainFile`.xml first, then every
    // other .xml of the folder by name, each adding its keys (a key already read is reported
    // in `out.problems` and the first text kept). False when the main file is missing or
    // unreadable; `error` says why.
    static bool LoadTableFolder(const std::string& folder, const std::string& mainFile,
                                const l10n::LoadOptions& opt, l10n::TextTables& out, std::string& error);

private:
    void ApplyFonts();
};
