#pragma once
// Fonts: font faces found through fontconfig, and the fallback chain that lets one
// font draw every script the game ships texts for (Latin, Cyrillic, Arabic presentation
// forms, Thai, Chinese, Japanese, Korean).
//
// A `Font` is a resource ("Normal", "Arabic", or any fontconfig family name). It names
// the families tried first; after them every chain continues with the script fallbacks,
// and a code point that none of them covers is looked up in fontconfig by character set.
#include <cstdint>
#include <memory>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

namespace wf {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

inline bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
inline bool IsItalic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }

// One face of one font file, shared by every chain that uses it.
class FontFace {
public:
    FontFace(std::string path, int index, FT_Face face);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    int index() const { return index_; }
    const std::string& family() const { return family_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    int unitsPerEm() const { return upem_; }
    // Vertical metrics in font units (descender is negative).
    int ascender() const { return ascender_; }
    int descender() const { return descender_; }
    int lineGap() const { return lineGap_; }

    // Glyph index of a code point in this face, 0 when the face lacks it.
    uint32_t GlyphFor(uint32_t codepoint) const;
    bool Has(uint32_t codepoint) const { return GlyphFor(codepoint) != 0; }

    hb_font_t* hb() const { return hb_; }
    FT_Face ft() const { return ft_; }
    // Serialises FreeType use of this face (size changes + rasterising).
    std::mutex& mutex() { return mutex_; }

private:
    std::string path_;
    int index_ = 0;
    std::string family_;
    bool bold_ = false, italic_ = false;
    int upem_ = 1000, ascender_ = 800, descender_ = -200, lineGap_ = 0;
    FT_Face ft_ = nullptr;
    hb_font_t* hb_ = nullptr;
    std::mutex mutex_;
};

// A resource: the families tried first, in order. Loaded by name: assets/gui/fonts/<name>.json
// ({"families": ["Noto Sans", "DejaVu Sans"]}); a name without a file is taken as a family.
class Font {
public:
    Font() = default;
    Font(std::string name, std::vector<std::string> families)
        : name_(std::move(name)), families_(std::move(families)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::string>& families() const { return families_; }

    // The built-in UI font ("Noto Sans" then "DejaVu Sans").
    static std::shared_ptr<Font> Default();
    // Loads a font resource by name (cached; never null: unknown names become a family).
    static std::shared_ptr<Font> Load(const std::string& name);

private:
    std::string name_ = "Default";
    std::vector<std::string> families_;
};

// An ordered list of faces for one font and style: the first face that has a code point
// draws it.
class FontChain {
public:
    // The faces opened so far: the fallbacks open one by one, in order, the first time a
    // code point is not found in the faces before them (a large CJK face costs megabytes).
    const std::vector<FontFace*>& faces() const { return faces_; }
    FontFace* primary() const { return faces_.empty() ? nullptr : faces_.front(); }
    // Face that draws `codepoint`: the first of the chain that has it, then a face found by
    // fontconfig for that character (remembered), else nullptr.
    FontFace* FaceFor(uint32_t codepoint);
    // True when the style asked for bold (italic) but the chosen face is regular, so the
    // rasteriser has to embolden (slant) it.
    bool wantBold = false, wantItalic = false;

private:
    friend class FontLibrary;
    struct Pending {
        std::string family;  // empty: the file below
        std::string path;
        int index = 0;
        FontStyle style{};
    };
    // Opens the next fallback (under mutex_); false when none is left.
    bool OpenNext();
    // Reserved up front so that readers never see the vector move: faces_[0, ready_) may be
    // read without the lock.
    std::vector<FontFace*> faces_;
    std::atomic<size_t> ready_{0};
    std::vector<Pending> pending_;
    size_t next_ = 0;
    std::unordered_map<uint32_t, FontFace*> extra_;
    std::mutex mutex_;
};

// Process-wide font state: the FreeType library, fontconfig and the face cache.
class FontLibrary {
public:
    static FontLibrary& Instance();

    // Language of the texts ("ja", "ko", "zh", "zh_TW", "fr"...): picks which Chinese,
    // Japanese or Korean face comes first. Default: the system language.
    void SetLanguage(const std::string& code);
    const std::string& language() const { return language_; }

    FontChain* Chain(const Font& font, FontStyle style);
    FontChain* Chain(const std::shared_ptr<Font>& font, FontStyle style) {
        return Chain(font ? *font : *Font::Default(), style);
    }

    // A face by fontconfig pattern ("Noto Sans:bold", "Noto Sans CJK JP"); nullptr when
    // nothing matches. Faces stay loaded for the life of the process.
    FontFace* MatchFamily(const std::string& family, FontStyle style, bool exactFamily);
    // A face that has `codepoint`, found through fontconfig.
    FontFace* MatchCodepoint(uint32_t codepoint, FontStyle style);
    FontFace* OpenFile(const std::string& path, int index);

    // Font files tried after the standard fallbacks, for platforms without fontconfig
    // (fonts shipped with a mobile build). Chains made afterwards include them.
    void AddFallbackFile(const std::string& path, int index = 0);

    // True once fontconfig found no face at all (the error is logged once).
    bool noFonts() const { return noFonts_; }

    ~FontLibrary();

private:
    FontLibrary();
    std::vector<std::string> FallbackFamilies() const;

    void* ft_ = nullptr;  // FT_Library
    bool fcReady_ = false;
    bool noFonts_ = false;
    std::string language_;
    std::vector<std::pair<std::string, int>> extraFiles_;
    std::recursive_mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<FontFace>> files_;   // "path#index"
    std::unordered_map<std::string, FontFace*> patterns_;                 // pattern -> face
    std::unordered_map<std::string, std::unique_ptr<FontChain>> chains_;  // font|style|lang
};

}  // namespace wf
