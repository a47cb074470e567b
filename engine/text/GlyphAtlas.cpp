/*
 * Rasterises glyphs with FreeType on first use and packs them into shared coverage pages. Get()
 * looks up a key of face, glyph, size and style; on a miss it renders under the face's lock, asks
 * Allocate() for room, copies the pixels and marks the rectangle dirty so that the renderer can
 * upload it. When the pages run out, full_ stays set until Clear(), which also ends the validity
 * of references returned by Get().
 */
#include "engine/text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/text/Font.h"

namespace wf {

void AtlasPage::MarkDirty(int x, int y, int w, int h) {
    ++version;
    if (!dirty()) {
        dirtyX = x, dirtyY = y, dirtyW = w, dirtyH = h;
        return;
    }
    // Grows to the box around both areas: 0,0 size 10x10 joined with 20,5 size 5x5 gives 0,0 size
    // 25x10.
    int x0 = std::min(dirtyX, x), y0 = std::min(dirtyY, y);
    int x1 = std::max(dirtyX + dirtyW, x + w), y1 = std::max(dirtyY + dirtyH, y + h);
    dirtyX = x0, dirtyY = y0, dirtyW = x1 - x0, dirtyH = y1 - y0;
}

GlyphAtlas& GlyphAtlas::Instance() {
    static GlyphAtlas atlas;
    return atlas;
}

void GlyphAtlas::Clear() {
    std::lock_guard lk(mutex_);
    glyphs_.clear();
    for (auto& p : pages_) {
        std::fill(p.pixels.begin(), p.pixels.end(), 0);
        p.MarkDirty(0, 0, p.width, p.height);
    }
    for (auto& s : shelves_) s.clear();
    std::fill(pageBottom_.begin(), pageBottom_.end(), 0);
    full_ = false;
}

bool GlyphAtlas::Allocate(int w, int h, int& page, int& x, int& y) {
    // One empty texel right of and below each glyph keeps filtered sampling from picking up its
    // neighbour; a 20x30 glyph occupies 21x31.
    const int pad = 1;
    w += pad, h += pad;
    if (w > kPageSize || h > kPageSize) return false;
    // The extra step past the last page adds a new one. pages_, shelves_ and pageBottom_ are
    // indexed alike and must grow together.
    for (size_t p = 0; p <= pages_.size(); ++p) {
        if (p == pages_.size()) {
            if (pages_.size() >= size_t(kMaxPages)) {
                full_ = true;
                return false;
            }
            AtlasPage np;
            np.width = np.height = kPageSize;
            np.pixels.assign(size_t(kPageSize) * kPageSize, 0);
            np.MarkDirty(0, 0, kPageSize, kPageSize);
            pages_.push_back(std::move(np));
            shelves_.emplace_back();
            pageBottom_.push_back(0);
        }
        auto& shelves = shelves_[p];
        // Best shelf: tall enough, not much taller, with room left.
        Shelf* best = nullptr;
        // A height of 20 accepts shelves from 20 to 32, and the lowest one wins to waste the
        // least.
        for (auto& s : shelves)
            if (s.height >= h && s.height <= h + h / 2 + 2 && s.x + w <= kPageSize && (!best || s.height < best->height))
                best = &s;
        if (!best && pageBottom_[p] + h <= kPageSize) {
            shelves.push_back({pageBottom_[p], h, 0});
            pageBottom_[p] += h;
            best = &shelves.back();
        }
        if (best) {
            page = int(p);
            x = best->x;
            y = best->y;
            best->x += w;
            return true;
        }
    }
    return false;
}

const AtlasGlyph& GlyphAtlas::Get(FontFace* face, uint32_t glyph, int pixelSize, bool bold, bool italic) {
    static const AtlasGlyph kNone{};
    if (!face || pixelSize <= 0) return kNone;
    pixelSize = std::min(pixelSize, 512);
    std::lock_guard lk(mutex_);
    Key key{face, glyph, pixelSize, (bold ? 1 : 0) | (italic ? 2 : 0)};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    AtlasGlyph g;
    {
        // Size and transform are state of the shared face, so its lock is held until the bitmap
        // has been copied.
        std::lock_guard flk(face->mutex());
        FT_Face ft = face->ft();
        FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixelSize));
        if (italic) {
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
            FT_Set_Transform(ft, &shear, nullptr);
        }
        FT_Error err = FT_Load_Glyph(ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        // Strength is 1/24 of the size in 1/64 pixel units: size 48 gives 128, or 2 pixels. Done
        // between loading and rendering because it works on the outline.
        if (!err && bold && ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&ft->glyph->outline, FT_Pos(pixelSize * 64 / 24));
        if (!err) err = FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL);
        // Must run on the error path too, or the slant would stay on the face for later upright
        // glyphs.
        if (italic) FT_Set_Transform(ft, nullptr, nullptr);
        if (err) {
            Log::Warn("Glyph {} of {} could not be rasterised (FreeType error {})", glyph, face->family(), int(err));
        } else {
            const FT_Bitmap& bm = ft->glyph->bitmap;
            g.bearingX = ft->glyph->bitmap_left;
            g.bearingY = ft->glyph->bitmap_top;
            g.width = int(bm.width);
            g.height = int(bm.rows);
            if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                int page, x, y;
                if (!Allocate(g.width, g.height, page, x, y)) {
                    if (!full_) Log::Warn("Glyph {}x{} px is larger than an atlas page", g.width, g.height);
                    // Not remembered: drawn once the atlas has been cleared.
                    return kNone;
                } else {
                    AtlasPage& pg = pages_[size_t(page)];
                    // Copied row by row, since the bitmap's pitch can differ from the page width.
                    for (int row = 0; row < g.height; ++row)
                        std::memcpy(&pg.pixels[size_t(y + row) * size_t(pg.width) + size_t(x)],
                                    bm.buffer + ptrdiff_t(row) * bm.pitch, size_t(g.width));
                    pg.MarkDirty(x, y, g.width, g.height);
                    g.page = page;
                    g.x = x;
                    g.y = y;
                    g.u0 = float(x) / float(pg.width);
                    g.v0 = float(y) / float(pg.height);
                    g.u1 = float(x + g.width) / float(pg.width);
                    g.v1 = float(y + g.height) / float(pg.height);
                }
            }
        }
    }
    // Failures and blank glyphs are remembered with page -1, so they are not rendered again. Map
    // nodes do not move on growth, which keeps returned references valid.
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace wf
