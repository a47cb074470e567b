#pragma once
// The 2D overlay of one frame: the textured, tinted, clipped quads that the immediate-mode
// GUI and the interface canvases produce. The renderer draws it over the 3D view, in order
// (back to front), with straight alpha blending.
//
// Coordinates are screen pixels with the origin at the top left, y down. A quad's four
// corners are `rect` mapped by its transform; the result is cut by `clip` (an axis-aligned
// scissor in screen pixels). Texture coordinates use the image as stored: (0,0) is its top-left
// texel and v grows downwards.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace wf {

class Texture;  // the renderer's texture resource

enum class QuadSource : uint8_t {
    Color,     // flat colour (no texture)
    Texture,   // `texture`, colour multiplies its texels
    FontPage,  // glyph-atlas page `fontPage` (GlyphAtlas::Page): coverage in the single channel
               // is the alpha; the colour is `color` with its alpha multiplied by the coverage
};

struct DrawQuad {
    QuadSource source = QuadSource::Color;
    const Texture* texture = nullptr;
    int fontPage = -1;
    Rect rect;                   // before the transform
    Vec4 uv{0, 0, 1, 1};         // u0, v0 (top-left corner), u1, v1 (bottom-right corner)
    Color color;                 // straight alpha
    Rect clip{0, 0, 1e9f, 1e9f}; // scissor in screen pixels
    uint16_t transform = 0;      // index into DrawList::transforms; 0 is the identity
};

struct DrawList {
    std::vector<DrawQuad> quads;   // in drawing order: first is at the back
    std::vector<Mat4> transforms{Mat4(1.f)};

    void Clear() {
        quads.clear();
        transforms.assign(1, Mat4(1.f));
    }
    // Index of a transform, reusing the last one when it is the same matrix.
    uint16_t AddTransform(const Mat4& m) {
        if (m == Mat4(1.f)) return 0;
        if (transforms.size() > 1 && transforms.back() == m) return uint16_t(transforms.size() - 1);
        if (transforms.size() >= 65535) return uint16_t(transforms.size() - 1);
        transforms.push_back(m);
        return uint16_t(transforms.size() - 1);
    }
    // Screen position of a point of a quad with transform index t.
    Vec2 Apply(uint16_t t, Vec2 p) const {
        if (t == 0) return p;
        Vec4 r = transforms[t] * Vec4(p.x, p.y, 0.f, 1.f);
        return {r.x, r.y};
    }
};

// The overlay of the current frame: rebuilt by the GUI pass (canvases first, then the
// immediate-mode GUI by depth), read by the renderer after the pass. Built in headless runs
// too, so tests can inspect what would be drawn.
DrawList& GuiDrawList();

}  // namespace wf
