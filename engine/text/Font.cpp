/*
 * Finds font files through fontconfig, opens them with FreeType and picks a face for each
 * character. A Font is a list of family names. FontLibrary turns it plus a style into a cached
 * FontChain, and the chain searches its faces in order, opening fallbacks only when a character is
 * missing from those already loaded. FontLibrary owns the faces and shares them between chains by
 * raw pointer, so two chains that reach the same file use the same FontFace.
 */
#include "engine/text/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/text/TextLayout.h"

namespace wf {

namespace {
std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which plain char can give
    // for UTF-8 bytes.
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}
}  // namespace

// ---------------------------------------------------------------- FontFace

FontFace::FontFace(std::string path, int index, FT_Face face)
    : path_(std::move(path)), index_(index), ft_(face) {
    if (face->family_name) family_ = face->family_name;
    bold_ = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    italic_ = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    upem_ = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    // Typographic metrics when the font has them, else the hhea ones FreeType reports.
    ascender_ = face->ascender;
    descender_ = face->descender;
    // FreeType's height is the full line distance, so the gap is what remains after ascent and
    // descent. With height 1300, ascender 950 and descender -250 it is 1300 - 1200 = 100; a
    // negative remainder becomes 0.
    lineGap_ = std::max(0, int(face->height) - (face->ascender - face->descender));
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        // FreeType marks a missing OS/2 table with version 0xFFFF, so the other fields mean
        // nothing then.
        if (os2->version != 0xFFFF && (os2->fsSelection & (1 << 7))) {  // USE_TYPO_METRICS
            ascender_ = os2->sTypoAscender;
            descender_ = os2->sTypoDescender;
            lineGap_ = os2->sTypoLineGap;
        }
    }
    // Fallback for fonts with unusable metrics: 80% of the em above the baseline and 20% below.
    // For 2048 units per em that gives 1638 and -409.
    if (ascender_ <= 0) ascender_ = upem_ * 8 / 10;
    if (descender_ >= 0) descender_ = -upem_ * 2 / 10;
    // The HarfBuzz face takes its own reference on the FreeType face, and the font then takes one
    // on the HarfBuzz face, so destroying hf here only drops the local reference.
    hb_face_t* hf = hb_ft_face_create_referenced(face);
    hb_ = hb_font_create(hf);
    hb_face_destroy(hf);
    // With the scale equal to the em size, HarfBuzz reports positions in font units, the same
    // units as the metrics above.
    hb_font_set_scale(hb_, upem_, upem_);
}

FontFace::~FontFace() {
    if (hb_) hb_font_destroy(hb_);
    if (ft_) FT_Done_Face(ft_);
}

// Returns 0, the missing-glyph index, when the font has no mapping for the character.
uint32_t FontFace::GlyphFor(uint32_t cp) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(hb_, cp, &g) ? g : 0;
}

// ---------------------------------------------------------------- Font

std::shared_ptr<Font> Font::Default() {
    static auto def = std::make_shared<Font>("Default", std::vector<std::string>{"Noto Sans", "DejaVu Sans"});
    return def;
}

std::shared_ptr<Font> Font::Load(const std::string& name) {
    static std::mutex m;
    static std::unordered_map<std::string, std::shared_ptr<Font>> cache;
    // Held through the whole load, so two threads asking for the same name get one shared Font.
    std::lock_guard lk(m);
    if (name.empty() || name == "Default") return Default();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::vector<std::string> families;
    std::string rel = "gui/fonts/" + name + ".json";
    if (Resources::Exists(rel)) {
        if (auto text = Resources::LoadText(rel)) {
            // With exceptions off, malformed JSON yields a discarded value, which fails the
            // is_object test below instead of throwing.
            auto j = nlohmann::json::parse(*text, nullptr, false);
            if (j.is_object() && j.contains("families") && j["families"].is_array()) {
                for (auto& f : j["families"])
                    if (f.is_string()) families.push_back(f.get<std::string>());
            } else {
                Log::Error("Font '{}': {} is not a {{\"families\": [...]}} object; using the default font", name, rel);
            }
        }
    }
    if (families.empty()) families = {name};  // taken as a fontconfig family name
    auto font = std::make_shared<Font>(name, families);
    cache[name] = font;
    return font;
}

// ---------------------------------------------------------------- FontChain

bool FontChain::OpenNext() {
    // The caller must hold mutex_. next_ moves on even when an entry fails, so each pending entry
    // is tried once; a family that is not installed or a face already in the chain is skipped.
    while (next_ < pending_.size()) {
        const Pending& p = pending_[next_++];
        FontLibrary& lib = FontLibrary::Instance();
        FontFace* f = p.family.empty() ? lib.OpenFile(p.path, p.index) : lib.MatchFamily(p.family, p.style, true);
        if (!f || std::find(faces_.begin(), faces_.end(), f) != faces_.end()) continue;
        faces_.push_back(f);
        // Published only after the push, so a reader that acquires the new count also sees the new
        // element. FaceFor reads below this count without a lock.
        ready_.store(faces_.size(), std::memory_order_release);
        return true;
    }
    return false;
}

// Tries the published faces without locking, then takes the lock for the slower steps: faces added
// meanwhile, unopened fallbacks, and last a search of the installed fonts. Returns null when
// nothing has the character.
FontFace* FontChain::FaceFor(uint32_t cp) {
    const size_t ready = ready_.load(std::memory_order_acquire);
    for (size_t i = 0; i < ready; ++i)
        if (faces_[i]->Has(cp)) return faces_[i];
    std::lock_guard lk(mutex_);
    // Another thread may have appended faces between the load of ready_ and taking the lock;
    // without this pass they would be missed.
    for (size_t i = ready; i < faces_.size(); ++i)
        if (faces_[i]->Has(cp)) return faces_[i];
    while (OpenNext())
        if (faces_.back()->Has(cp)) return faces_.back();
    if (auto it = extra_.find(cp); it != extra_.end()) return it->second;
    FontFace* f = FontLibrary::Instance().MatchCodepoint(cp, wantBold ? FontStyle::Bold : FontStyle::Normal);
    // fontconfig's idea of a font's coverage can differ from the mapping HarfBuzz reads, so the
    // face itself has the last word.
    if (f && !f->Has(cp)) f = nullptr;
    // Misses are stored as null too, so the costly search runs once per character. These faces
    // stay out of faces_, whose reserved capacity covers only the chain's families and pending
    // entries.
    extra_[cp] = f;
    return f;
}

// ---------------------------------------------------------------- FontLibrary

FontLibrary& FontLibrary::Instance() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        Log::Error("FreeType could not be initialised; no text will be drawn");
    }
    ft_ = lib;
    fcReady_ = FcInit() == FcTrue;
    if (!fcReady_) Log::Error("fontconfig could not be initialised; no fonts can be found");
}

// Order matters: chains_ and patterns_ hold raw pointers into files_, and the faces must be
// released before FT_Done_FreeType tears down the library they belong to.
FontLibrary::~FontLibrary() {
    chains_.clear();
    patterns_.clear();
    files_.clear();
    if (ft_) FT_Done_FreeType(static_cast<FT_Library>(ft_));
}

void FontLibrary::AddFallbackFile(const std::string& path, int index) {
    std::lock_guard lk(mutex_);
    extraFiles_.emplace_back(path, index);
    chains_.clear();  // rebuilt with the new file on next use (faces stay loaded)
    ClearTextLayoutCache();
}

void FontLibrary::SetLanguage(const std::string& code) {
    std::lock_guard lk(mutex_);
    // Lower case lets the prefix and region tests in FallbackFamilies match codes such as "zh_TW".
    // Existing chains can stay, because the language is part of their key.
    language_ = Lower(code);
}

std::vector<std::string> FontLibrary::FallbackFamilies() const {
    std::vector<std::string> v = {"Noto Sans", "DejaVu Sans", "Noto Sans Arabic", "Noto Naskh Arabic",
                                  "Noto Sans Thai", "Noto Sans Thai UI", "Noto Sans Hebrew"};
    // Han characters differ in shape between the four CJK locales: the game's language picks
    // which one comes first.
    std::vector<std::string> cjk = {"Noto Sans CJK SC", "Noto Sans CJK TC", "Noto Sans CJK JP", "Noto Sans CJK KR"};
    auto front = [&](const std::string& fam) {
        auto it = std::find(cjk.begin(), cjk.end(), fam);
        // Moves one family to the front and keeps the order of the rest: for Japanese, SC TC JP KR
        // becomes JP SC TC KR. Other languages without a rule below keep SC first.
        if (it != cjk.end()) std::rotate(cjk.begin(), it, it + 1);
    };
    const std::string& l = language_;
    if (l.rfind("ja", 0) == 0) front("Noto Sans CJK JP");
    else if (l.rfind("ko", 0) == 0) front("Noto Sans CJK KR");
    else if (l.rfind("zh", 0) == 0 &&
             (l.find("tw") != std::string::npos || l.find("hk") != std::string::npos ||
              l.find("hant") != std::string::npos || l.find("traditional") != std::string::npos))
        front("Noto Sans CJK TC");
    v.insert(v.end(), cjk.begin(), cjk.end());
    return v;
}

FontFace* FontLibrary::OpenFile(const std::string& path, int index) {
    std::lock_guard lk(mutex_);
    // The index is part of the key because one collection file can hold several faces.
    std::string key = path + "#" + std::to_string(index);
    if (auto it = files_.find(key); it != files_.end()) return it->second.get();
    if (!ft_) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(ft_), path.c_str(), index, &face) != 0 || !face) {
        Log::Error("Font file {} (face {}) could not be opened", path, index);
        // The failure is remembered, so a broken file is opened and logged only once.
        files_[key] = nullptr;
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    auto ff = std::make_unique<FontFace>(path, index, face);
    FontFace* raw = ff.get();
    files_[key] = std::move(ff);
    return raw;
}

namespace {
void AddStyle(FcPattern* p, FontStyle style) {
    FcPatternAddInteger(p, FC_WEIGHT, IsBold(style) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, IsItalic(style) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
}
}  // namespace

// Called with exactFamily, it rejects fontconfig's substitutes. Results, null included, are cached
// per family, style and exactness. OpenFile locks mutex_ again while it is held here, so the mutex
// must be recursive.
FontFace* FontLibrary::MatchFamily(const std::string& family, FontStyle style, bool exactFamily) {
    std::lock_guard lk(mutex_);
    std::string key = "F|" + family + "|" + std::to_string(int(style)) + (exactFamily ? "|x" : "");
    if (auto it = patterns_.find(key); it != patterns_.end()) return it->second;
    FontFace* result = nullptr;
    if (fcReady_) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        AddStyle(pat, style);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult r;
        FcPattern* m = FcFontMatch(nullptr, pat, &r);
        if (m) {
            FcChar8* file = nullptr;
            FcChar8* fam = nullptr;
            int index = 0;
            FcPatternGetInteger(m, FC_INDEX, 0, &index);
            // fontconfig returns its nearest font even when the family is not installed. A font
            // may list several family names, so each is compared, ignoring case, until one fits.
            bool familyOk = !exactFamily;
            for (int i = 0; !familyOk && FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
                familyOk = Lower(reinterpret_cast<const char*>(fam)) == Lower(family);
            // The file string belongs to the matched pattern, so the face has to be opened before
            // that pattern is destroyed.
            if (familyOk && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
                result = OpenFile(reinterpret_cast<const char*>(file), index);
            FcPatternDestroy(m);
        }
        FcPatternDestroy(pat);
    }
    patterns_[key] = result;
    return result;
}

FontFace* FontLibrary::MatchCodepoint(uint32_t cp, FontStyle style) {
    std::lock_guard lk(mutex_);
    if (!fcReady_) return nullptr;
    FontFace* result = nullptr;
    FcPattern* pat = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, cp);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    AddStyle(pat, style);
    if (!language_.empty()) {
        std::string lang = language_;
        // fontconfig expects language tags with hyphens, so "zh_tw" is passed as "zh-tw".
        std::replace(lang.begin(), lang.end(), '_', '-');
        FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    }
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult r;
    // The requested character only influences the ranking, so the loop checks each font's own
    // character set and moves on if a file cannot be opened.
    FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &r);
    if (set) {
        for (int i = 0; i < set->nfont && !result; ++i) {
            FcCharSet* fcs = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fcs) != FcResultMatch || !FcCharSetHasChar(fcs, cp))
                continue;
            FcChar8* file = nullptr;
            int index = 0;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                result = OpenFile(reinterpret_cast<const char*>(file), index);
        }
        FcFontSetDestroy(set);
    }
    FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    return result;
}

FontChain* FontLibrary::Chain(const Font& font, FontStyle style) {
    std::lock_guard lk(mutex_);
    // Built from the families, not the font's name, so fonts with equal lists share a chain. The
    // language is included because it decides the fallback order.
    std::string key;
    for (auto& f : font.families()) key += f + ",";
    key += "|" + std::to_string(int(style)) + "|" + language_;
    if (auto it = chains_.find(key); it != chains_.end()) return it->second.get();
    auto chain = std::make_unique<FontChain>();
    auto add = [&](FontFace* f) {
        if (f && std::find(chain->faces_.begin(), chain->faces_.end(), f) == chain->faces_.end())
            chain->faces_.push_back(f);
    };
    // The font's own families; the first one may be a substitute so that a chain never
    // starts empty on a machine without it.
    for (auto& fam : FallbackFamilies()) chain->pending_.push_back({fam, {}, 0, style});
    // An empty family marks an entry as a file, which is how OpenNext tells the two kinds apart.
    // These files come after all the fallback families.
    for (auto& [path, index] : extraFiles_) chain->pending_.push_back({{}, path, index, style});
    // Room for every face the chain could ever gain. FaceFor reads faces_ without a lock, so a
    // later push_back must never reallocate it.
    chain->faces_.reserve(font.families().size() + chain->pending_.size());
    for (size_t i = 0; i < font.families().size(); ++i) add(MatchFamily(font.families()[i], style, i > 0));
    chain->ready_.store(chain->faces_.size(), std::memory_order_release);
    if (chain->faces_.empty()) {
        // OpenNext expects this lock. FaceFor takes the chain lock before the library lock, the
        // reverse of here, but no other thread can reach this chain until it is stored below.
        std::lock_guard clk(chain->mutex_);
        chain->OpenNext();  // the chain never starts empty while any fallback exists
    }
    if (chain->faces_.empty()) {
        // noFonts_ keeps this to one message, however many chains come out empty.
        if (!noFonts_) Log::Error("No font found for '{}' (is fontconfig set up and a font installed?)", font.name());
        noFonts_ = true;
    }
    if (FontFace* p = chain->primary()) {
        // Set when the style asks for something the first face does not provide itself; a real
        // bold or italic face leaves it false.
        chain->wantBold = IsBold(style) && !p->bold();
        chain->wantItalic = IsItalic(style) && !p->italic();
    }
    // chains_ keeps ownership, so the returned pointer is valid only until chains_ is cleared, as
    // AddFallbackFile does.
    FontChain* raw = chain.get();
    chains_[key] = std::move(chain);
    return raw;
}

}  // namespace wf
