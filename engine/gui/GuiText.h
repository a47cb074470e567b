#pragma once
// Shared by the immediate-mode GUI and the widgets: placing a laid-out text in a box and
// turning its glyphs into atlas quads.
#include <functional>

#include "engine/core/Math.h"
#include "engine/gui/GUIStyle.h"
#include "engine/text/TextLayout.h"

namespace wf {

// Top-left corner of a text block of `size` placed in `box` (y down) by `anchor`, rounded to
// whole pixels so glyphs stay sharp.
Vec2 AlignTextBlock(const Rect& box, Vec2 size, TextAnchor anchor);
// Horizontal alignment of the lines inside the block (0 left, 1 centre, 2 right).
int LineAlignment(TextAnchor anchor);

// Calls `out` for every visible glyph: its rectangle (block origin + glyph placement), atlas
// page, uv (top-left convention) and colour (glyph colour × tint). Rasterises as needed.
void ForEachGlyphQuad(const TextLayout& layout, Vec2 origin, Color tint,
                      const std::function<void(const Rect&, int page, Vec4 uv, Color)>& out);

}  // namespace wf
