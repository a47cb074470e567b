/*
 * Places a laid-out text block in a box and turns its glyphs into rectangles on the atlas pages.
 * The anchor's column gives x and its row gives y, and the resulting corner is the origin added to
 * each glyph's own offset. Quads go to a callback, so the caller decides how they are drawn.
 */
#include "engine/gui/GuiText.h"

#include <cmath>

#include "engine/text/GlyphAtlas.h"

namespace wf {

int LineAlignment(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 1;
        case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 2;
        default: return 0;
    }
}

Vec2 AlignTextBlock(const Rect& box, Vec2 size, TextAnchor a) {
    float x = box.x, y = box.y;
    int h = LineAlignment(a);
    if (h == 1) x = box.x + (box.width - size.x) * 0.5f;
    if (h == 2) x = box.xMax() - size.x;
    switch (a) {
        case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight:
            y = box.y + (box.height - size.y) * 0.5f; break;
        case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight:
            y = box.yMax() - size.y; break;
        default: break;
    }
    // Halves round away from zero: a text 31 wide, centred in a box 100 wide at x 0, gives 34.5
    // and so 35.
    return {std::round(x), std::round(y)};
}

void ForEachGlyphQuad(const TextLayout& L, Vec2 origin, Color tint,
                      const std::function<void(const Rect&, int, Vec4, Color)>& out) {
    auto& atlas = GlyphAtlas::Instance();
    for (const LaidGlyph& g : L.glyphs) {
        const AtlasGlyph& ag = atlas.Get(g.face, g.glyph, L.fontSize, g.bold, g.italic);
        if (ag.page < 0) continue;
        Rect q{std::round(origin.x + g.x) + float(ag.bearingX), std::round(origin.y + g.y) - float(ag.bearingY),
               float(ag.width), float(ag.height)};
        out(q, ag.page, {ag.u0, ag.v0, ag.u1, ag.v1}, g.color * tint);
    }
}

}  // namespace wf
