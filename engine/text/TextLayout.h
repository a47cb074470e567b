#pragma once
// Text layout: rich-text parsing, font fallback, HarfBuzz shaping, word wrap and
// measurement. The result is a list of positioned glyphs that the GUI turns into quads.
//
// Rich text (when enabled): <color=#rrggbb>..</color>, <color=#rrggbbaa>, <color=red>,
// <b>..</b> and <i>..</i>. Anything else in angle brackets is ordinary text.
// Texts arrive in display order: Arabic is already in presentation forms (the game's own
// shaping), so every line is laid out left to right; U+FEFF fillers are skipped.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/text/Font.h"

namespace wf {

struct TextSettings {
    std::shared_ptr<Font> font;  // null: Font::Default()
    int fontSize = 16;           // pixels per em
    FontStyle style = FontStyle::Normal;
    bool richText = true;
    bool wordWrap = false;
    float wrapWidth = 0;     // pixels; wrapping needs wordWrap and wrapWidth > 0
    int hAlign = 0;          // lines inside the block: 0 left, 1 centre, 2 right
    float lineSpacing = 1;   // multiplies the font's line height
    Color color = Color::White();  // colour of text outside colour tags
};

struct LaidGlyph {
    FontFace* face = nullptr;
    uint32_t glyph = 0;   // 0 is the face's missing-glyph box
    float x = 0, y = 0;   // pen position on the baseline, from the block's top-left, pixels
    Color color;
    bool bold = false, italic = false;  // synthetic styling to apply when rasterising
    int line = 0;
};

struct TextLine {
    float x = 0;      // offset of the line inside the block (alignment)
    float y = 0;      // top of the line
    float width = 0;  // without trailing spaces
    int firstGlyph = 0, glyphCount = 0;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    std::vector<TextLine> lines;
    Vec2 size{0, 0};       // block size: widest line by lines × line height
    float lineHeight = 0;  // pixels
    float ascent = 0;      // baseline below the top of a line, pixels
    int fontSize = 0;
    int missingGlyphs = 0;  // characters drawn as the missing-glyph box (no font has them)
};

// Lays out a UTF-8 string. Results are cached; the returned layout stays valid while held.
std::shared_ptr<const TextLayout> LayoutText(std::string_view utf8, const TextSettings& s);
// The size the string takes (same as LayoutText(...)->size).
Vec2 MeasureText(std::string_view utf8, const TextSettings& s);
// Removes the rich-text tags that LayoutText understands.
std::string StripRichText(std::string_view utf8);
// Drops cached layouts (after fonts or the language changed).
void ClearTextLayoutCache();

// UTF-8 helpers shared with the GUI.
std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);

}  // namespace wf
