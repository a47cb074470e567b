#pragma once
// Glyph atlas: rasterised glyphs packed into single-channel (coverage) CPU pages.
//
// The renderer uploads the pages: each page carries a version that grows whenever pixels
// change, and the rectangle changed since the last ClearDirty(). Glyphs are rasterised on
// first use and stay until Clear().
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace wf {

class FontFace;

struct AtlasPage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height bytes, coverage 0..255, row 0 at the top
    uint64_t version = 0;         // grows on every change
    // Changed area since ClearDirty() (empty when dirtyW == 0).
    int dirtyX = 0, dirtyY = 0, dirtyW = 0, dirtyH = 0;
    bool dirty() const { return dirtyW > 0 && dirtyH > 0; }
    void ClearDirty() { dirtyX = dirtyY = dirtyW = dirtyH = 0; }
    void MarkDirty(int x, int y, int w, int h);
};

// Where one glyph lives in the atlas and how to place it relative to its pen position.
struct AtlasGlyph {
    int page = -1;       // -1: nothing to draw (space, or rasterising failed)
    int x = 0, y = 0;    // top-left texel in the page
    int width = 0, height = 0;
    int bearingX = 0;    // pixels right of the pen to the bitmap's left edge
    int bearingY = 0;    // pixels above the baseline to the bitmap's top edge
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class GlyphAtlas {
public:
    static GlyphAtlas& Instance();
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 6;

    // Rasterises (once) and returns the glyph at a pixel size. `bold` / `italic` ask for
    // synthetic emboldening / slanting (used when the face itself is regular).
    const AtlasGlyph& Get(FontFace* face, uint32_t glyph, int pixelSize, bool bold = false, bool italic = false);

    int PageCount() const { return int(pages_.size()); }
    AtlasPage& Page(int i) { return pages_.at(size_t(i)); }
    const AtlasPage& Page(int i) const { return pages_.at(size_t(i)); }
    // Drops every glyph (pages stay allocated, blank, and are marked dirty).
    void Clear();
    // True when a glyph found every page full; the owner of the frame then calls Clear()
    // at a point where no glyph is in use (the GUI does so before building the overlay).
    bool full() const { return full_; }
    std::mutex& mutex() { return mutex_; }

private:
    GlyphAtlas() = default;
    bool Allocate(int w, int h, int& page, int& x, int& y);

    struct Key {
        const FontFace* face;
        uint32_t glyph;
        int size;
        int flags;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<const void*>()(k.face);
            h ^= (size_t(k.glyph) * 0x9E3779B97F4A7C15ull) + (size_t(k.size) << 20) + size_t(k.flags);
            return h;
        }
    };
    struct Shelf {
        int y, height, x;
    };
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
    std::vector<AtlasPage> pages_;
    std::vector<std::vector<Shelf>> shelves_;
    std::vector<int> pageBottom_;
    bool full_ = false;
    std::mutex mutex_;
};

}  // namespace wf
