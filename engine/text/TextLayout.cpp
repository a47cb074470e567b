/*
 * Turns UTF-8 text into positioned glyphs, lines and a total size. LayoutText() answers from a
 * cache or calls DoLayout(), which decodes the text, lets ParseRich() attach colour and style to
 * each character, and splits at line feeds. ShapeParagraph() then picks faces and runs HarfBuzz on
 * each paragraph, after which lines are broken, glyphs placed and alignment applied. Character
 * indices into the paragraph, carried as HarfBuzz clusters, tie glyphs back to their advance,
 * colour and style.
 */
#include "engine/text/TextLayout.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

namespace wf {

// ---------------------------------------------------------------- UTF-8

std::u32string DecodeUtf8(std::string_view s) {
    // A malformed sequence yields U+FFFD for its first byte only and decoding resumes at the next
    // byte, so a bad lead cannot swallow valid text. A truncated E3 81 at the end gives two
    // U+FFFD, while C3 A9 gives 0x03 << 6 | 0x29 = U+00E9.
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = (unsigned char)s[i];
        uint32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c >> 4) == 0xE) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = (unsigned char)s[i + size_t(k)];
            if ((cc >> 6) != 0x2) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        uint32_t cp = uint32_t(c);
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// ---------------------------------------------------------------- rich text

namespace {

struct StyledChar {
    uint32_t cp;
    Color color;
    bool bold, italic;
};

int Hex(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

bool ParseColor(std::u32string_view v, Color& out) {
    // The size test keeps a lone quote from being taken as both the opening and the closing one.
    if (!v.empty() && v.front() == '"' && v.back() == '"' && v.size() >= 2) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        std::vector<int> d;
        for (char32_t c : v) {
            int h = Hex(c);
            if (h < 0) return false;
            d.push_back(h);
        }
        auto byte = [&](size_t i) { return float(d[i] * 16 + d[i + 1]) / 255.f; };
        // Short notation repeats the digit: 8 stands for 88, and 8 * 17 = 136 = 0x88.
        auto nib = [&](size_t i) { return float(d[i] * 17) / 255.f; };
        if (d.size() == 6 || d.size() == 8) {
            out = {byte(0), byte(2), byte(4), d.size() == 8 ? byte(6) : 1.f};
            return true;
        }
        if (d.size() == 3 || d.size() == 4) {
            out = {nib(0), nib(1), nib(2), d.size() == 4 ? nib(3) : 1.f};
            return true;
        }
        return false;
    }
    static const std::pair<const char*, Color> named[] = {
        {"black", {0, 0, 0, 1}},       {"white", {1, 1, 1, 1}},      {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},       {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},      {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
    };
    std::string name;
    for (char32_t c : v) name.push_back(char(std::tolower(int(c & 0x7F))));
    for (auto& [n, c] : named)
        if (name == n) {
            out = c;
            return true;
        }
    return false;
}

// Splits text into styled characters, applying the tags that are understood.
std::vector<StyledChar> ParseRich(const std::u32string& text, const TextSettings& s) {
    std::vector<StyledChar> out;
    out.reserve(text.size());
    // The bottom entry is the base colour and is never popped, so back() is valid even after stray
    // closing tags.
    std::vector<Color> colors{s.color};
    // Counters make nesting work: after two opening b tags and one closing, text is still bold.
    // They start at 1 for a bold or italic style, so one closing tag switches that style off.
    int bold = IsBold(s.style) ? 1 : 0, italic = IsItalic(s.style) ? 1 : 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (s.richText && c == '<') {
            size_t end = text.find(U'>', i + 1);
            // Limits a tag to 38 characters between the brackets, so an ordinary less-than sign
            // does not capture a far-off bracket.
            if (end != std::u32string::npos && end - i < 40) {
                std::u32string_view tag(text.data() + i + 1, end - i - 1);
                bool handled = true;
                if (tag.substr(0, 6) == U"color=") {
                    Color col;
                    if (ParseColor(tag.substr(6), col)) colors.push_back(col);
                    else handled = false;
                } else if (tag == U"/color") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag == U"b") {
                    ++bold;
                } else if (tag == U"/b") {
                    bold = std::max(0, bold - 1);
                } else if (tag == U"i") {
                    ++italic;
                } else if (tag == U"/i") {
                    italic = std::max(0, italic - 1);
                } else {
                    // An unknown tag or a bad colour is drawn as ordinary text, brackets included.
                    handled = false;
                }
                if (handled) {
                    i = end;
                    continue;
                }
            }
        }
        out.push_back({uint32_t(c), colors.back(), bold > 0, italic > 0});
    }
    return out;
}

bool IsSpace(uint32_t c) { return c == ' ' || c == 0x3000 || c == 0xA0 || c == 0x2009 || c == 0x200A; }

// Characters after or before which a line may break without a space: CJK ideographs, kana,
// Hangul, full-width punctuation.
bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// Closing punctuation that must not start a line.
bool NoBreakBefore(uint32_t c) {
    // Applied to CJK break points only; after a space, such a character can still start a line.
    switch (c) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF09:
        case 0x300D: case 0x300F: case ',': case '.': case '!': case '?': case ':': case ';': case ')':
            return true;
        default: return false;
    }
}
// Dropped before shaping, so they draw nothing and take no width; the carriage return of a CRLF
// pair goes this way. Tab and line feed are kept, as ShapeParagraph() widens the one and
// DoLayout() splits at the other.
bool Skipped(uint32_t c) {
    return c == 0xFEFF || c == '\r' || c == 0x200B || (c < 0x20 && c != '\t' && c != '\n');
}

struct Shaped {
    uint32_t glyph;
    FontFace* face;
    int cluster;  // character index in the paragraph
    float advance, dx, dy;
};

// Shapes one paragraph (no line breaks) into glyphs in display order.
void ShapeParagraph(const std::vector<StyledChar>& chars, FontChain* chain, int size, std::vector<Shaped>& out,
                    int& missing) {
    out.clear();
    // With no face at all the output stays empty, and DoLayout() still produces lines of zero
    // width.
    if (chars.empty() || !chain || !chain->primary()) return;
    // Pick a face per character; marks stay with their base character's face if it can.
    std::vector<FontFace*> faces(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t cp = chars[i].cp == '\t' ? ' ' : chars[i].cp;
        auto cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
        bool mark = cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                    cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
        // A mark in another face would land in another run, where HarfBuzz cannot position it on
        // its base.
        if (mark && i > 0 && faces[i - 1] && faces[i - 1]->Has(cp)) {
            faces[i] = faces[i - 1];
            continue;
        }
        FontFace* f = chain->FaceFor(cp);
        if (!f) {
            ++missing;
            f = chain->primary();
        }
        faces[i] = f;
    }
    hb_buffer_t* buf = hb_buffer_create();
    size_t start = 0;
    while (start < chars.size()) {
        // A run is a stretch with one face, since hb_shape() takes a single font. Colour and b or
        // i tags do not split it, so joining and ligatures can work across them.
        size_t end = start + 1;
        while (end < chars.size() && faces[end] == faces[start]) ++end;
        FontFace* face = faces[start];
        hb_buffer_clear_contents(buf);
        for (size_t i = start; i < end; ++i) {
            uint32_t cp = chars[i].cp == '\t' ? ' ' : chars[i].cp;
            // The cluster is the index in the whole paragraph and not in the run, so results can
            // index chars directly.
            hb_buffer_add(buf, cp, unsigned(i));
        }
        hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
        hb_buffer_guess_segment_properties(buf);
        // Display order is already resolved: never let the shaper reverse a run.
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_shape(face->hb(), buf, nullptr, 0);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        // HarfBuzz positions are in font units: at size 16 with 1000 units per em, an advance of
        // 500 becomes 8 pixels.
        float k = float(size) / float(face->unitsPerEm());
        for (unsigned g = 0; g < n; ++g) {
            // Characters that no face has were counted above; the FaceFor() test keeps them from
            // being counted twice.
            if (info[g].codepoint == 0 && faces[info[g].cluster] == face && chain->FaceFor(chars[info[g].cluster].cp))
                ++missing;  // the face claimed the character but shaping produced the box
            float adv = float(pos[g].x_advance) * k;
            // A tab was shaped as a space and gets four times its width; it does not align to tab
            // stops.
            if (chars[info[g].cluster].cp == '\t') adv *= 4;
            out.push_back({info[g].codepoint, face, int(info[g].cluster), adv, float(pos[g].x_offset) * k,
                           float(pos[g].y_offset) * k});
        }
        start = end;
    }
    hb_buffer_destroy(buf);
}

struct LayoutCache {
    std::mutex m;
    std::unordered_map<std::string, std::shared_ptr<const TextLayout>> map;
};
LayoutCache& Cache() {
    static LayoutCache c;
    return c;
}

std::string CacheKey(std::string_view text, const TextSettings& s) {
    std::string k;
    k.reserve(text.size() + 96);
    // Each font name must stand for one family list, as only the name enters the key.
    k.append(s.font ? s.font->name() : "Default");
    k.push_back('\x1f');
    // Every setting that changes the result belongs here, including colour, which is stored in
    // each glyph. The colour parts need no separator because std::to_string writes exactly six
    // decimals.
    k += std::to_string(s.fontSize) + "," + std::to_string(int(s.style)) + "," + (s.richText ? "r" : "p") +
         (s.wordWrap ? "w" : "n") + std::to_string(s.wrapWidth) + "," + std::to_string(s.hAlign) + "," +
         std::to_string(s.lineSpacing) + "," + std::to_string(s.color.r) + std::to_string(s.color.g) +
         std::to_string(s.color.b) + std::to_string(s.color.a) + "," + FontLibrary::Instance().language();
    k.push_back('\x1f');
    k.append(text);
    return k;
}

std::shared_ptr<const TextLayout> DoLayout(std::string_view utf8, const TextSettings& s) {
    auto L = std::make_shared<TextLayout>();
    int size = std::max(1, s.fontSize);
    L->fontSize = size;
    FontChain* chain = FontLibrary::Instance().Chain(s.font ? s.font : Font::Default(), s.style);
    FontFace* primary = chain ? chain->primary() : nullptr;
    if (primary) {
        float k = float(size) / float(primary->unitsPerEm());
        L->ascent = float(primary->ascender()) * k;
        L->lineHeight =
            float(primary->ascender() - primary->descender() + primary->lineGap()) * k * std::max(0.f, s.lineSpacing);
    } else {
        L->ascent = float(size) * 0.8f;
        L->lineHeight = float(size) * 1.2f * s.lineSpacing;
    }
    std::u32string text = DecodeUtf8(utf8);
    std::vector<StyledChar> all = ParseRich(text, s);

    const bool wrap = s.wordWrap && s.wrapWidth > 0;
    std::vector<StyledChar> para;
    std::vector<Shaped> shaped;
    std::vector<float> charAdv;
    size_t i = 0;
    float maxW = 0;
    auto newLine = [&](float width) {
        TextLine ln;
        ln.y = float(L->lines.size()) * L->lineHeight;
        ln.width = width;
        ln.firstGlyph = int(L->glyphs.size());
        L->lines.push_back(ln);
        return &L->lines.back();
    };
    while (true) {
        // One paragraph: up to the next line feed.
        para.clear();
        while (i < all.size() && all[i].cp != '\n') {
            if (!Skipped(all[i].cp)) para.push_back(all[i]);
            ++i;
        }
        ShapeParagraph(para, chain, size, shaped, L->missingGlyphs);
        charAdv.assign(para.size() + 1, 0.f);
        // A cluster's whole advance is booked on the character its index names; the others in the
        // cluster stay at 0.
        for (auto& g : shaped) charAdv[size_t(g.cluster)] += g.advance;

        // Greedy line breaking on characters; glyph clusters never split (a cluster's
        // continuation characters carry no advance and are never break points).
        std::vector<std::pair<size_t, size_t>> ranges;  // [begin, end) characters per line
        std::vector<bool> clusterStart(para.size() + 1, false);
        for (auto& g : shaped) clusterStart[size_t(g.cluster)] = true;
        clusterStart[para.size()] = true;
        if (!wrap) {
            ranges.push_back({0, para.size()});
        } else {
            size_t lineStart = 0, lastBreak = std::string::npos;
            float w = 0;
            // With 10 pixels per character and a wrap width of 35, "aa bb" reaches 40 at the first
            // b. The break recorded before that b gives the line [0, 3), and counting restarts at
            // 10 from there; the rest becomes [3, 5).
            for (size_t c = 0; c < para.size(); ++c) {
                uint32_t cp = para[c].cp;
                // A break opportunity before c.
                if (c > lineStart && clusterStart[c]) {
                    uint32_t prev = para[c - 1].cp;
                    if ((IsSpace(prev) && !IsSpace(cp)) || ((IsCjk(prev) || IsCjk(cp)) && !NoBreakBefore(cp) && !IsSpace(cp)))
                        lastBreak = c;
                }
                w += charAdv[c];
                // Spaces may run past the edge since they are trimmed later. The test c >
                // lineStart guarantees at least one character per line, without which a very
                // narrow width would produce empty lines.
                if (w > s.wrapWidth && !IsSpace(cp) && c > lineStart) {
                    size_t brk = lastBreak;
                    if (brk == std::string::npos || brk <= lineStart) {
                        // No opportunity: break inside the word at the last cluster boundary.
                        brk = c;
                        while (brk > lineStart + 1 && !clusterStart[brk]) --brk;
                    }
                    ranges.push_back({lineStart, brk});
                    lineStart = brk;
                    // No opportunity is lost: lastBreak was the latest one, so none lies between
                    // brk and c.
                    lastBreak = std::string::npos;
                    w = 0;
                    for (size_t k = lineStart; k <= c; ++k) w += charAdv[k];
                }
            }
            // Also runs for an empty paragraph, so a blank line keeps its height.
            ranges.push_back({lineStart, para.size()});
        }

        // Runs on across the lines of the paragraph. This relies on clusters never decreasing,
        // which the forced left-to-right direction ensures.
        size_t gi = 0;
        for (auto [b, e] : ranges) {
            // Width without trailing spaces.
            size_t te = e;
            while (te > b && IsSpace(para[te - 1].cp)) --te;
            float width = 0;
            for (size_t c = b; c < te; ++c) width += charAdv[c];
            // Leading spaces of a wrapped line are dropped.
            size_t lb = b;
            // A paragraph's first line keeps its leading spaces as indentation.
            if (wrap && b > 0)
                while (lb < te && IsSpace(para[lb].cp)) width -= charAdv[lb++];
            TextLine* ln = newLine(width);
            maxW = std::max(maxW, width);
            float pen = 0;
            while (gi < shaped.size() && size_t(shaped[gi].cluster) < e) {
                const Shaped& g = shaped[gi++];
                size_t cl = size_t(g.cluster);
                // Trimmed spaces are passed over without moving the pen, so the visible text
                // starts at 0.
                if (cl < lb || cl >= te) continue;
                const StyledChar& sc = para[cl];
                if (!IsSpace(sc.cp) && sc.cp != '\t') {
                    LaidGlyph lg;
                    lg.face = g.face;
                    lg.glyph = g.glyph;
                    lg.x = pen + g.dx;
                    // Layout y grows downwards and HarfBuzz offsets upwards, hence the minus sign.
                    lg.y = ln->y + L->ascent - g.dy;
                    lg.color = sc.color;
                    // Tested per glyph because fallback faces within one line can differ: a face
                    // that is already bold must not be emboldened again.
                    lg.bold = sc.bold && !g.face->bold();
                    lg.italic = sc.italic && !g.face->italic();
                    lg.line = int(L->lines.size()) - 1;
                    L->glyphs.push_back(lg);
                }
                pen += g.advance;
            }
            ln->glyphCount = int(L->glyphs.size()) - ln->firstGlyph;
        }
        // Tested after the paragraph is laid out, so empty text yields one line and text ending in
        // a line feed gets an empty last line.
        if (i >= all.size()) break;
        ++i;  // the line feed
    }
    for (auto& ln : L->lines) {
        // Alignment waits for the widest line and is relative to it, not to wrapWidth: with maxW
        // 100, a line of 60 moves by 20 when centred and by 40 when right-aligned.
        ln.x = s.hAlign == 1 ? (maxW - ln.width) * 0.5f : s.hAlign == 2 ? maxW - ln.width : 0.f;
        for (int g = ln.firstGlyph; g < ln.firstGlyph + ln.glyphCount; ++g) L->glyphs[size_t(g)].x += ln.x;
    }
    // The small subtraction absorbs rounding noise: 80.0004 stays 80, while 80.2 becomes 81.
    L->size = {std::ceil(maxW - 1e-3f), float(L->lines.size()) * L->lineHeight};
    return L;
}

}  // namespace

std::shared_ptr<const TextLayout> LayoutText(std::string_view utf8, const TextSettings& s) {
    std::string key = CacheKey(utf8, s);
    auto& cache = Cache();
    {
        std::lock_guard lk(cache.m);
        if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;
    }
    // Runs without the cache lock: DoLayout() takes the font library's lock, and AddFallbackFile()
    // holds that one while it clears this cache, so holding both here could deadlock. Two threads
    // may compute the same text at once; the later result replaces the earlier one.
    auto L = DoLayout(utf8, s);
    std::lock_guard lk(cache.m);
    // Callers keep their layouts through the shared pointer when the cache is emptied.
    if (cache.map.size() > 2048) cache.map.clear();  // texts that change every frame (timers)
    cache.map[key] = L;
    return L;
}

// Performs the full layout, so drawing the same text with the same settings afterwards can find it
// cached.
Vec2 MeasureText(std::string_view utf8, const TextSettings& s) { return LayoutText(utf8, s)->size; }

std::string StripRichText(std::string_view utf8) {
    TextSettings s;
    // Goes through the same parser as layout, so tags it does not understand remain as text, and
    // malformed bytes come back as U+FFFD.
    auto chars = ParseRich(DecodeUtf8(utf8), s);
    std::u32string out;
    for (auto& c : chars) out.push_back(char32_t(c.cp));
    return EncodeUtf8(out);
}

void ClearTextLayoutCache() {
    std::lock_guard lk(Cache().m);
    Cache().map.clear();
}

}  // namespace wf
