// Draws the game's interface and effect textures into assets/textures/**.png: tool icons,
// stars, the direction arrow, touch pads and stick knobs, buttons, instrument dials and
// needles, the blob shadow, particle sprites, radar pieces and a few ground tiles.
// Shapes are signed-distance fields with analytic anti-aliasing; noise is stb's Perlin.
// Deterministic: the same build writes the same bytes.
//
//   gen_textures [output folder]     (default: the source tree's assets/textures)
#include <stb_image_write.h>
#include <stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Paints each texture in memory and writes it as a PNG. Shapes are functions that return a signed
// distance; they are combined by Union and Subtract, turned into coverage by Image::Fill and
// blended by Image::Over, so the order of the drawing calls is the order of the layers. Some
// backgrounds and noise pictures write their pixels directly instead. Finished images go to Save,
// which needs g_root to be set and counts successes and failures. main sets g_root first, runs the
// drawing groups and turns the failure count into the exit code.
constexpr float kPi = 3.14159265358979f;

// Channels run from 0 to 1 and the colour is not premultiplied by alpha. The default is fully
// transparent.
struct RGBA {
    float r = 0, g = 0, b = 0, a = 0;
};
// Takes 0xRRGGBB: 0xFF8A1E becomes 1.0, 0.541 and 0.118.
RGBA C(int hex, float a = 1) {
    return {((hex >> 16) & 255) / 255.f, ((hex >> 8) & 255) / 255.f, (hex & 255) / 255.f, a};
}
// Replaces the alpha; it does not multiply the old one.
RGBA WithA(RGBA c, float a) { return {c.r, c.g, c.b, a}; }
// Blends alpha along with the colour. t is not limited here, so a value outside 0..1 overshoots
// both ends.
RGBA Mix(RGBA a, RGBA b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct V2 {
    float x, y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }
// Because y points down, positive angles turn clockwise on screen: {0, -1}, which is up, turned by
// 90 becomes {1, 0}, which is right.
V2 Rot(V2 p, float deg) {
    float r = deg * kPi / 180, c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// ---- signed distances, in pixels, negative inside ----
using Sdf = std::function<float(V2)>;
// The shape functions capture their arguments by value, so a returned shape stays valid after the
// points used to build it are gone.
Sdf Circle(V2 c, float r) {
    return [=](V2 p) { return Len(p - c) - r; };
}
// w is the full width, centred on r: radius 56 and width 4 cover 54 to 58.
Sdf Ring(V2 c, float r, float w) {
    return [=](V2 p) { return std::abs(Len(p - c) - r) - w / 2; };
}
// `half` reaches to the outer edge, rounding included: the box shrinks by `round` and the last
// term grows it back with curved corners.
Sdf Box(V2 c, V2 half, float round = 0, float angle = 0) {
    return [=](V2 p) {
        // The point is turned back by the angle instead of turning the box, so the rest can work
        // along the axes.
        V2 q = Rot(p - c, -angle);
        V2 d = {std::abs(q.x) - half.x + round, std::abs(q.y) - half.y + round};
        V2 o = {std::max(d.x, 0.f), std::max(d.y, 0.f)};
        // Outside, the first term is the distance to the nearest edge or corner; inside it is 0
        // and the second gives the negative depth.
        return Len(o) + std::min(std::max(d.x, d.y), 0.f) - round;
    };
}
Sdf Segment(V2 a, V2 b, float w) {
    return [=](V2 p) {
        V2 pa = p - a, ba = b - a;
        // Position of the nearest point along the line, held between the two ends, which is what
        // gives the stroke round caps. a and b must differ, or this divides by 0.
        float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.f, 1.f);
        return Len(pa - ba * h) - w / 2;
    };
}
// Any simple polygon (even-odd inside test).
Sdf Poly(std::vector<V2> v) {
    // The list needs at least one point, and neighbouring points must differ, since each edge is
    // divided by its squared length. The last point joins the first without being repeated.
    return [=](V2 p) {
        float d = Dot(p - v[0], p - v[0]);
        bool inside = false;
        // j trails i by one and starts at the last point, so the closing edge is handled like the
        // others.
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            V2 e = v[j] - v[i], w = p - v[i];
            float h = std::clamp(Dot(w, e) / Dot(e, e), 0.f, 1.f);
            V2 b = w - e * h;
            // Squared distances are compared, leaving one square root for the end.
            d = std::min(d, Dot(b, b));
            // Counts the edges crossed by a line going right from p. The first test is true only
            // if the ends lie on different sides of p.y, so the division is never by 0 and a
            // shared corner is not counted twice.
            if (((v[i].y > p.y) != (v[j].y > p.y)) && (p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
                inside = !inside;
        }
        return inside ? -std::sqrt(d) : std::sqrt(d);
    };
}
// The smaller distance wins, so joined shapes have no seam and an outline follows their common
// border.
Sdf Union(Sdf a, Sdf b) {
    return [=](V2 p) { return std::min(a(p), b(p)); };
}
// Keeps what is inside a and outside b, so the order of the arguments matters.
Sdf Subtract(Sdf a, Sdf b) {
    return [=](V2 p) { return std::max(a(p), -b(p)); };
}
// Returns 2n points, outer and inner in turn, starting straight up. For five points they are 36
// degrees apart.
std::vector<V2> StarPoints(V2 c, float outer, float inner, int n = 5, float rot = 0) {
    std::vector<V2> v;
    for (int i = 0; i < 2 * n; ++i) {
        float a = (rot - 90 + i * 180.f / n) * kPi / 180;
        float r = i % 2 ? inner : outer;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return v;
}

// ---- canvas, origin top-left, y down ----
struct Image {
    int w, h;
    std::vector<RGBA> px;
    // Left without `fill`, the canvas starts transparent.
    Image(int w_, int h_, RGBA fill = {}) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    // Rows are stored one after another from the top. There is no range check, so callers must
    // stay within w and h.
    RGBA& at(int x, int y) { return px[size_t(y) * w + x]; }

    // Lays c over the stored pixel. Each colour is weighted by its own alpha and divided by the
    // resulting alpha, because the channels are not premultiplied. Half-transparent white on
    // opaque black gives 0.5 grey at alpha 1. A source with alpha 0 leaves a visible pixel as it
    // was.
    void Over(int x, int y, RGBA c) {
        RGBA& d = at(x, y);
        float a = c.a + d.a * (1 - c.a);
        // Two fully transparent layers would otherwise divide by 0.
        if (a <= 0) {
            d = {};
            return;
        }
        d.r = (c.r * c.a + d.r * d.a * (1 - c.a)) / a;
        d.g = (c.g * c.a + d.g * d.a * (1 - c.a)) / a;
        d.b = (c.b * c.a + d.b * d.a * (1 - c.a)) / a;
        d.a = a;
    }
    // Fills a shape with a colour (or a per-pixel paint), anti-aliased over one pixel.
    void Fill(const Sdf& s, const std::function<RGBA(V2)>& paint) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Distances are measured at the pixel centre, hence the half.
                V2 p{x + 0.5f, y + 0.5f};
                // An edge through the centre gives half coverage; half a pixel inside is full and
                // half a pixel outside is none. A shape must return distances in pixels for this
                // to hold.
                float cov = std::clamp(0.5f - s(p), 0.f, 1.f);
                if (cov <= 0) continue;
                RGBA c = paint(p);
                // Coverage scales the paint's own alpha, so translucent paints keep smooth edges
                // too.
                c.a *= cov;
                Over(x, y, c);
            }
    }
    void Fill(const Sdf& s, RGBA c) {
        Fill(s, [c](V2) { return c; });
    }
    // Outline of width w plus fill.
    void FillStroke(const Sdf& s, RGBA fill, RGBA stroke, float w) {
        Fill(s, fill);
        // The line straddles the edge, half of w on each side, so a stroked shape ends up w / 2
        // larger than its fill.
        Fill([&](V2 p) { return std::abs(s(p)) - w / 2; }, stroke);
    }
    // Soft shadow below a shape.
    void Shadow(const Sdf& s, V2 off, float blur, float alpha) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Looking up the shape at the point minus the offset moves the shadow by plus the
                // offset.
                float d = s(V2{x + 0.5f - off.x, y + 0.5f - off.y});
                // The ramp is `blur` pixels wide around the edge. With blur 6 it is full 3 pixels
                // inside, half on the edge and gone 3 pixels outside. Call this before drawing the
                // shape, or it darkens the shape itself.
                float a = alpha * std::clamp(0.5f - d / blur, 0.f, 1.f);
                if (a > 0) Over(x, y, {0, 0, 0, a});
            }
    }
    // Passes f the distance from the centre as a fraction of r. The disc is cut off without
    // smoothing, so f should fall to about 0 at 1, as the glows and shadows here do.
    void Radial(V2 c, float r, const std::function<RGBA(float)>& f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float t = Len(V2{x + 0.5f, y + 0.5f} - c) / r;
                if (t <= 1) Over(x, y, f(t));
            }
    }
};

// Changed only by Save and read by main at the end.
int g_written = 0, g_failed = 0;
std::filesystem::path g_root;

void Save(const std::string& name, const Image& im) {
    auto path = g_root / (name + ".png");
    // Names carry their subfolder, such as "ui/pad", which is created on demand.
    std::filesystem::create_directories(path.parent_path());
    std::vector<unsigned char> bytes(size_t(im.w) * im.h * 4);
    for (size_t i = 0; i < im.px.size(); ++i) {
        const RGBA& c = im.px[i];
        // Clamping comes before the conversion because a blend may overshoot and a byte would wrap
        // around. Rounding turns 0.5 into 128.
        bytes[i * 4 + 0] = (unsigned char)std::lround(std::clamp(c.r, 0.f, 1.f) * 255);
        bytes[i * 4 + 1] = (unsigned char)std::lround(std::clamp(c.g, 0.f, 1.f) * 255);
        bytes[i * 4 + 2] = (unsigned char)std::lround(std::clamp(c.b, 0.f, 1.f) * 255);
        bytes[i * 4 + 3] = (unsigned char)std::lround(std::clamp(c.a, 0.f, 1.f) * 255);
    }
    // Four bytes per pixel with no padding between rows, so a row is w * 4 bytes.
    if (stbi_write_png(path.string().c_str(), im.w, im.h, 4, bytes.data(), im.w * 4)) {
        ++g_written;
        std::printf("%-28s %4dx%-4d\n", name.c_str(), im.w, im.h);
    } else {
        ++g_failed;
        std::fprintf(stderr, "gen_textures: cannot write %s\n", path.string().c_str());
    }
}

const RGBA kWhite = C(0xFFFFFF), kBlack = C(0x000000), kGold = C(0xFFC928), kOrange = C(0xFF8A1E);
const RGBA kGreyIcon = C(0x9AA0A6), kDark = C(0x1E2630), kPanel = C(0x26323F), kRed = C(0xE53935);

// Sums octaves, each at twice the frequency and half the strength of the one before. Results lie
// around 0, and callers that want 0..1 halve them and add 0.5. z selects a slice, so different
// values give unrelated patterns.
float Perlin(float x, float y, float z, int octaves = 4) {
    return stb_perlin_fbm_noise3(x, y, z, 2.0f, 0.5f, octaves);
}

// ---------------------------------------------------------------- HUD pieces

// Arrow pointing up (the goal direction, rotated by the text layer).
void Arrow() {
    Image im(64, 64);
    auto s = Poly({{32, 4}, {58, 38}, {42, 38}, {42, 60}, {22, 60}, {22, 38}, {6, 38}});
    // The shadow goes down first and the arrow then covers its inner part.
    im.Shadow(s, {1.5f, 2}, 4, 0.45f);
    im.FillStroke(s, kGold, C(0x5A3A00), 2.5f);
    Save("img/fleche", im);
}

void Stars() {
    for (int full = 0; full < 2; ++full) {
        Image im(128, 128);
        // Both states share one outline, so swapping them does not shift the star. Its centre is
        // at 68, not 64, because a five-pointed star reaches 58 up but only about 47 down.
        auto s = Poly(StarPoints({64, 68}, 58, 24));
        im.Shadow(s, {2, 3}, 6, 0.4f);
        if (full) {
            im.Fill(s, [](V2 p) { return Mix(C(0xFFF3A0), kGold, std::clamp((p.y - 20) / 90, 0.f, 1.f)); });
            // Adding 6 to the distance shrinks the star by 6 pixels. Subtracting that from the
            // full star leaves a rim inside the edge.
            im.Fill(Subtract(s, [&](V2 p) { return s(p) + 6; }), WithA(C(0xB37A00), 0.9f));
            // A smaller star as a highlight: alpha 0.25 down to y = 30, fading to nothing at y =
            // 70.
            im.Fill(Poly(StarPoints({64, 68}, 40, 17)), [](V2 p) {
                return WithA(kWhite, 0.25f * std::clamp((70 - p.y) / 40, 0.f, 1.f));
            });
        } else {
            im.Fill(s, WithA(C(0x3A4450), 0.55f));
            im.Fill(Subtract(s, [&](V2 p) { return s(p) + 6; }), WithA(C(0xC8CED6), 0.9f));
        }
        Save(full ? "img/star_on" : "img/star_off", im);
    }
}

// The round button behind each tool icon; `on` lights it.
void ToolBase(Image& im, bool on) {
    // The disc covers most of the 128-pixel canvas, so this must run before the icon is drawn.
    auto disc = Circle({64, 64}, 58);
    im.Shadow(disc, {0, 3}, 6, 0.5f);
    RGBA top = on ? C(0x4CAF50) : C(0x56606B), bottom = on ? C(0x1B6E20) : C(0x2D343C);
    // The gradient spans the disc from its top at 6 to its bottom at 122.
    im.Fill(disc, [=](V2 p) { return Mix(top, bottom, std::clamp((p.y - 6) / 116, 0.f, 1.f)); });
    im.Fill(Ring({64, 64}, 56, 4), on ? C(0xC8F7C5) : C(0x8A939C));
}

void ToolIcons() {
    for (int on = 0; on < 2; ++on) {
        RGBA ink = on ? kWhite : kGreyIcon;
        // The state becomes part of the file name: "img/ladder0" is unlit and "img/ladder1" lit.
        std::string suffix = std::to_string(on);
        {   // rope ladder
            Image im(128, 128);
            ToolBase(im, on);
            im.Fill(Segment({46, 28}, {46, 100}, 6), ink);
            im.Fill(Segment({82, 28}, {82, 100}, 6), ink);
            // Five rungs, 15 pixels apart, from y = 36 to y = 96.
            for (int i = 0; i < 5; ++i) im.Fill(Segment({46, 36.f + i * 15}, {82, 36.f + i * 15}, 5), ink);
            Save("img/ladder" + suffix, im);
        }
        {   // water bucket
            Image im(128, 128);
            ToolBase(im, on);
            im.Fill(Ring({64, 52}, 26, 5), ink);
            im.Fill(Box({64, 40}, {40, 14}), [&](V2) { return RGBA{}; });
            im.Fill(Poly({{34, 52}, {94, 52}, {84, 100}, {44, 100}}), ink);
            im.Fill(Poly({{40, 62}, {88, 62}, {86, 72}, {42, 72}}), on ? C(0x2196F3) : C(0x6B737C));
            Save("img/bucket" + suffix, im);
        }
        {   // container hook
            Image im(128, 128);
            ToolBase(im, on);
            im.Fill(Segment({64, 22}, {64, 48}, 5), ink);
            im.Fill(Segment({64, 48}, {38, 66}, 4), ink);
            im.Fill(Segment({64, 48}, {90, 66}, 4), ink);
            im.FillStroke(Box({64, 82}, {32, 18}, 3), on ? C(0xFF7043) : C(0x6B737C), ink, 4);
            // Five ribs at x = 42, 53, 64, 75 and 86, symmetrical about the middle of the box.
            for (int i = -2; i <= 2; ++i) im.Fill(Segment({64.f + i * 11, 70}, {64.f + i * 11, 94}, 2.5f), ink);
            Save("img/docker" + suffix, im);
        }
        {   // rocket
            Image im(128, 128);
            ToolBase(im, on);
            // Hull, nose and fins are joined before filling, so their smoothed edges do not show
            // as lines where they touch.
            auto body = Union(Box({64, 70}, {11, 26}, 3, 0), Poly({{53, 46}, {64, 22}, {75, 46}}));
            auto fins = Union(Poly({{53, 80}, {40, 100}, {53, 96}}), Poly({{75, 80}, {88, 100}, {75, 96}}));
            im.Fill(Union(body, fins), ink);
            if (on) im.Fill(Poly({{57, 97}, {64, 116}, {71, 97}}), kOrange);
            // The window uses the lower colour of the button for the same state, so it looks like
            // a hole. Change it together with ToolBase.
            im.Fill(Circle({64, 58}, 4.5f), on ? C(0x1B6E20) : C(0x2D343C));
            Save("img/rocket" + suffix, im);
        }
    }
}

// Touch pad base (a ring with direction marks), the knob and its stem.
void Pads() {
    {
        Image im(256, 256);
        im.Fill(Circle({128, 128}, 124), WithA(kBlack, 0.22f));
        im.Fill(Ring({128, 128}, 120, 5), WithA(kWhite, 0.55f));
        im.Fill(Ring({128, 128}, 70, 2), WithA(kWhite, 0.25f));
        for (int k = 0; k < 4; ++k) {
            float a = k * 90.f;
            // One mark is described around the origin, then turned and moved to the centre for
            // each direction. Its radius of 90 to 108 fits between the two rings.
            std::vector<V2> tri = {{0, -108}, {12, -90}, {-12, -90}};
            for (V2& v : tri) v = Rot(v, a) + V2{128, 128};
            im.Fill(Poly(tri), WithA(kWhite, 0.6f));
        }
        Save("ui/pad", im);
    }
    {
        Image im(256, 256);  // square pad (the camera drag area)
        im.Fill(Box({128, 128}, {124, 124}, 28), WithA(kBlack, 0.18f));
        // The outline comes from the absolute distance to the edge: 2.5 pixels on each side, 5 in
        // total.
        im.Fill([](V2 p) { return std::abs(Box({128, 128}, {124, 124}, 28)(p)) - 2.5f; }, WithA(kWhite, 0.45f));
        im.Fill(Segment({128, 84}, {128, 172}, 3), WithA(kWhite, 0.3f));
        im.Fill(Segment({84, 128}, {172, 128}, 3), WithA(kWhite, 0.3f));
        Save("ui/pad_square", im);
    }
    {
        Image im(128, 128);
        auto k = Circle({64, 64}, 56);
        im.Shadow(k, {0, 4}, 8, 0.45f);
        im.Fill(k, [](V2 p) {
            // Distance from a point up and left of the centre, which puts the light there and
            // makes the knob look domed.
            float t = std::clamp(Len(p - V2{50, 46}) / 80, 0.f, 1.f);
            return WithA(Mix(C(0xF4F7FA), C(0x8C99A6), t), 0.92f);
        });
        im.Fill(Ring({64, 64}, 54, 3), WithA(C(0x44505C), 0.8f));
        im.Fill(Ring({64, 64}, 30, 2), WithA(C(0x44505C), 0.35f));
        Save("ui/knob", im);
    }
    {
        Image im(32, 128);
        // The rounding equals the half width, so the bar ends in half circles.
        im.Fill(Box({16, 64}, {6, 60}, 6), WithA(kWhite, 0.45f));
        Save("ui/stick_stem", im);
    }
}

void Buttons() {
    auto rounded = [](const std::string& name, RGBA top, RGBA bottom, RGBA edge, bool pressed) {
        Image im(192, 96);
        auto s = Box({96, 48}, {90, 42}, 18);
        // A pressed button drops its shadow and starts its gradient at the darker colour where the
        // blue one normally ends, so it looks pushed in.
        if (!pressed) im.Shadow(s, {0, 4}, 6, 0.45f);
        im.Fill(s, [=](V2 p) { return Mix(top, bottom, std::clamp((p.y - 6) / 84, 0.f, 1.f)); });
        im.Fill([&](V2 p) { return std::abs(s(p)) - 2; }, edge);
        // A pale strip over the upper half gives the gloss; it is weaker when pressed.
        im.Fill(Box({96, 26}, {80, 12}, 12), WithA(kWhite, pressed ? 0.06f : 0.14f));
        Save(name, im);
    };
    rounded("ui/button", C(0x3D8BFD), C(0x1456C8), C(0xBFD8FF), false);
    rounded("ui/button_pressed", C(0x1456C8), C(0x0E3F94), C(0x8FB4F0), true);
    rounded("ui/button_green", C(0x5CC35F), C(0x2B8A2F), C(0xC8F7C5), false);
    rounded("ui/button_red", C(0xF0605A), C(0xB3261E), C(0xFFCDD2), false);
    rounded("ui/button_disabled", C(0x7A838C), C(0x4F575F), C(0xB0B7BE), false);
    {
        Image im(128, 128);  // round action button (the second button / fire)
        auto d = Circle({64, 64}, 58);
        im.Shadow(d, {0, 3}, 6, 0.45f);
        im.Fill(d, [](V2 p) { return WithA(Mix(C(0xFF7A59), C(0xC62828), std::clamp((p.y - 6) / 116, 0.f, 1.f)), 0.9f); });
        im.Fill(Ring({64, 64}, 55, 4), WithA(kWhite, 0.7f));
        Save("ui/button_round", im);
    }
    {
        Image im(96, 96);  // pause
        auto d = Box({48, 48}, {44, 44}, 14);
        im.Fill(d, WithA(kBlack, 0.35f));
        im.Fill(Box({36, 48}, {7, 22}, 2), kWhite);
        im.Fill(Box({60, 48}, {7, 22}, 2), kWhite);
        Save("ui/pause", im);
    }
    {
        Image im(96, 96);  // camera view switch
        im.Fill(Box({48, 48}, {44, 44}, 14), WithA(kBlack, 0.35f));
        im.Fill(Box({44, 52}, {24, 16}, 4), kWhite);
        im.Fill(Poly({{66, 46}, {84, 36}, {84, 68}, {66, 58}}), kWhite);
        im.Fill(Circle({44, 52}, 8), WithA(kBlack, 0.6f));
        Save("ui/camera", im);
    }
    {
        Image im(96, 96);  // map
        im.Fill(Box({48, 48}, {44, 44}, 14), WithA(kBlack, 0.35f));
        im.Fill(Poly({{18, 26}, {38, 20}, {58, 26}, {78, 20}, {78, 70}, {58, 76}, {38, 70}, {18, 76}}), kWhite);
        // The two lines sit on the bends of the zigzag outline at x = 38 and 58 and read as folds.
        im.Fill(Segment({38, 22}, {38, 70}, 2), C(0x7A838C));
        im.Fill(Segment({58, 26}, {58, 74}, 2), C(0x7A838C));
        im.Fill(Circle({48, 46}, 6), kRed);
        Save("ui/map", im);
    }
    {
        Image im(64, 64);  // close cross
        im.Fill(Circle({32, 32}, 29), WithA(kBlack, 0.45f));
        im.Fill(Segment({20, 20}, {44, 44}, 6), kWhite);
        im.Fill(Segment({44, 20}, {20, 44}, 6), kWhite);
        Save("ui/close", im);
    }
    {
        // Pointing hand of the flying lesson: the index finger up, the fingertip at the top
        // middle of the image (where the lesson puts it over the control to try).
        Image im(96, 96);
        // The hand grows by wrapping the shape so far in another Union. Each Union keeps its own
        // copy, so reassigning `hand` does not make it refer to itself. The tip reaches y = 3.5:
        // the segment starts at 12 and is 17 wide.
        Sdf hand = Segment({48, 12}, {48, 52}, 17);                         // index finger
        hand = Union(hand, Box({56, 68}, {22, 20}, 10));                    // palm and fist
        for (int i = 0; i < 3; ++i)                                          // curled fingers
            hand = Union(hand, Segment({60.f + 9.f * i, 50.f}, {60.f + 9.f * i, 60.f}, 10));
        hand = Union(hand, Segment({34, 66}, {28, 54}, 13));                // thumb
        // Subtracting 3 from the distance enlarges the whole hand by 3 pixels. Drawn first, it
        // shows only as a rim, and its top at 0.5 still fits in the image.
        im.Fill([&](V2 p) { return hand(p) - 3.f; }, WithA(kBlack, 0.75f));  // dark rim
        im.Fill(hand, C(0xFFF3E0));
        im.Fill(Segment({60, 56}, {80, 56}, 1.5f), C(0xB08A6A));          // knuckle line
        Save("ui/hand", im);
    }
    for (int on = 0; on < 2; ++on) {  // page dots of the garage
        Image im(32, 32);
        // The current page is told by size as well as by opacity.
        im.Fill(Circle({16, 16}, on ? 12.f : 9.f), on ? kWhite : WithA(kWhite, 0.4f));
        Save(on ? "ui/point_on" : "ui/point_off", im);
    }
    {
        Image im(32, 32);  // bar segments of the garage ratings
        im.Fill(Box({16, 16}, {14, 10}, 3), kWhite);
        Save("ui/bar", im);
    }
    {
        Image im(192, 64);  // panel behind texts, stretched by the GUI
        im.Fill(Box({96, 32}, {94, 30}, 14), WithA(kPanel, 0.82f));
        im.Fill([](V2 p) { return std::abs(Box({96, 32}, {94, 30}, 14)(p)) - 1.5f; }, WithA(kWhite, 0.25f));
        Save("ui/panel", im);
    }
    Save("ui/white", Image(8, 8, kWhite));
    Save("ui/black", Image(8, 8, kBlack));
}

// Round dial with ticks from `a0` to `a1` degrees (0 = up, clockwise) and `major` labels
// suggested by longer ticks.
void Dial(Image& im, float a0, float a1, int ticks, int majorEvery, RGBA face, RGBA arcColor) {
    V2 c{128, 128};
    // The layers go from back to front: shadow, metal rim, face, ticks, coloured arc and a thin
    // dark line where face and rim meet.
    im.Shadow(Circle(c, 122), {0, 3}, 6, 0.5f);
    im.Fill(Circle(c, 122), C(0x9AA4AE));
    // Dividing by 160, not by the face radius of 114, stops the darkening at about 71 percent at
    // the edge.
    im.Fill(Circle(c, 114), [&](V2 p) { return Mix(face, C(0x05080B), std::clamp(Len(p - c) / 160, 0.f, 1.f)); });
    // The end is included, so `ticks` counts the gaps. The speed dial has 20 of 13.5 degrees, with
    // a long tick every fourth, or 54 degrees. On a full circle the last tick falls on the first.
    for (int i = 0; i <= ticks; ++i) {
        float a = a0 + (a1 - a0) * i / ticks;
        bool major = i % majorEvery == 0;
        V2 dir = Rot({0, -1}, a);
        // Long and short ticks end at the same radius of 106 and differ in where they begin.
        im.Fill(Segment(c + dir * (major ? 84.f : 94.f), c + dir * 106.f, major ? 5.f : 2.5f), kWhite);
    }
    // A colour with alpha 0, as the altimeter passes, means no arc.
    if (arcColor.a > 0) {
        // The arc covers the last fifth of the scale: from 81 to 135 degrees on the speed dial.
        float start = a0 + (a1 - a0) * 0.8f;
        im.Fill([&](V2 p) {
            V2 d = p - c;
            // Swapping the arguments and negating y puts 0 at the top and counts clockwise, like
            // the tick angles.
            float ang = std::atan2(d.x, -d.y) * 180 / kPi;
            if (ang < 0) ang += 360;
            float lo = std::fmod(start + 360, 360.f), hi = std::fmod(a1 + 360, 360.f);
            // Both limits are brought into 0..360 first. If the start is then greater than the
            // end, the arc passes through the top and either condition is enough.
            bool in = lo <= hi ? (ang >= lo && ang <= hi) : (ang >= lo || ang <= hi);
            // A large distance outside the arc means no coverage there; inside it, the band runs
            // from radius 96 to 104.
            return in ? std::abs(Len(d) - 100) - 4 : 1e3f;
        }, arcColor);
    }
    im.Fill(Ring(c, 115, 2), WithA(kBlack, 0.6f));
}

void Gauges() {
    {
        Image im(256, 256);
        Dial(im, -135, 135, 20, 4, C(0x1C232B), C(0xE53935));
        Save("gauge/speed", im);
    }
    {
        Image im(256, 256);
        Dial(im, 0, 360, 50, 5, C(0x1C232B), RGBA{});
        Save("gauge/altimeter", im);
    }
    {
        Image im(32, 256);  // needle, pivot at the centre of the image, pointing up
        // The wide part of the needle lies on the pivot at (16, 128), with a short tail below.
        // Keep the pivot in the image centre, or the needle would wobble when turned.
        im.Fill(Poly({{16, 12}, {21, 128}, {16, 150}, {11, 128}}), C(0xFF5722));
        im.Fill(Circle({16, 128}, 9), C(0xDDDDDD));
        Save("gauge/needle", im);
    }
    {
        Image im(32, 256);
        im.Fill(Poly({{16, 50}, {20, 128}, {16, 140}, {12, 128}}), kWhite);
        im.Fill(Circle({16, 128}, 7), C(0xBBBBBB));
        Save("gauge/needle_small", im);
    }
    {
        // Artificial horizon background: sky over ground with pitch lines, taller than the
        // window so that it can slide with the pitch.
        Image im(256, 512);
        // The background is opaque and fills the image, so pixels are assigned without blending.
        // Sky and ground meet at row 256, the vertical centre.
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 256; ++x)
                im.at(x, y) = y < 256 ? Mix(C(0x1F6FD0), C(0x8CC8FF), y / 256.f) : Mix(C(0x8B5A2B), C(0x4A2E12), (y - 256) / 256.f);
        im.Fill(Box({128, 256}, {128, 2}), kWhite);
        for (int k = -4; k <= 4; ++k) {
            if (k == 0) continue;
            // Lines are 26 pixels apart, with the even ones longer. For negative odd k the
            // remainder is -1, which still counts as true, so both halves match.
            float y = 256 + k * 26.f, half = k % 2 ? 22.f : 40.f;
            im.Fill(Segment({128 - half, y}, {128 + half, y}, 2.5f), WithA(kWhite, 0.85f));
        }
        Save("gauge/horizon_bg", im);
    }
    {
        // Horizon foreground: the bezel with a transparent window and the aircraft mark.
        Image im(256, 256);
        V2 c{128, 128};
        // A square with a round hole of radius 100; the hole stays transparent so that the sliding
        // background shows through. The ring on the next line covers the hole's edge.
        im.Fill(Subtract(Box(c, {128, 128}), Circle(c, 100)), C(0x2A3138));
        im.Fill(Ring(c, 104, 8), C(0x9AA4AE));
        im.Fill(Segment({60, 128}, {104, 128}, 6), kOrange);
        im.Fill(Segment({152, 128}, {196, 128}, 6), kOrange);
        im.Fill(Circle(c, 6), kOrange);
        im.Fill(Poly({{128, 30}, {120, 44}, {136, 44}}), kOrange);
        im.Fill(Subtract(Box(c, {128, 128}), Box(c, {128, 128}, 40)), RGBA{0, 0, 0, 0});
        Save("gauge/horizon_fg", im);
    }
    {
        Image im(512, 128);  // board under the bottom instruments
        auto s = Box({256, 80}, {250, 60}, 40);
        im.Shadow(s, {0, 2}, 8, 0.5f);
        im.Fill(s, [](V2 p) { return WithA(Mix(C(0x3A4552), C(0x161B21), std::clamp((p.y - 20) / 110, 0.f, 1.f)), 0.9f); });
        im.Fill([&](V2 p) { return std::abs(s(p)) - 1.5f; }, WithA(kWhite, 0.3f));
        Save("gauge/board", im);
    }
    {
        Image im(256, 32);  // fuel / water gauge frame (the fill is drawn under it)
        auto s = Box({128, 16}, {124, 12}, 10);
        im.Fill([&](V2 p) { return std::abs(s(p)) - 2.5f; }, kWhite);
        // Marks at x = 68, 128 and 188 divide the bar into quarters.
        for (int i = 1; i < 4; ++i) im.Fill(Segment({8 + i * 60.f, 8}, {8 + i * 60.f, 24}, 2), WithA(kWhite, 0.6f));
        Save("gauge/jauge_frame", im);
        Image fill(64, 32);
        // The half width of 32 reaches both sides of the image, so the left and right ends stay
        // fully opaque and only top and bottom are smoothed.
        fill.Fill(Box({32, 16}, {32, 10}), [](V2 p) { return Mix(C(0x64B5F6), C(0x1565C0), p.y / 32); });
        Save("gauge/jauge_fill", fill);
        Image fuel(64, 32);
        fuel.Fill(Box({32, 16}, {32, 10}), [](V2 p) { return Mix(C(0xFFD54F), C(0xF57C00), p.y / 32); });
        Save("gauge/jauge_fuel", fuel);
    }
    {
        Image im(64, 64);  // small pictograms next to speed and distance
        im.Fill([](V2 p) {
            V2 d = p - V2{32, 40};
            // Anything more than 4 pixels below the centre is pushed far outside, which leaves
            // only the upper part of the ring.
            return d.y > 4 ? 1e3f : std::abs(Len(d) - 24) - 3.5f;
        }, kWhite);
        im.Fill(Segment({32, 40}, {48, 24}, 5), kWhite);
        im.Fill(Circle({32, 40}, 5), kWhite);
        Save("gauge/icon_speed", im);
        Image d(64, 64);
        d.Fill(Circle({32, 24}, 16), kWhite);
        // This darkens the white instead of cutting through it: 60 percent black over white gives
        // 0.4 grey at full alpha.
        d.Fill(Circle({32, 24}, 7), RGBA{0, 0, 0, 0.6f});
        d.Fill(Poly({{18, 32}, {46, 32}, {32, 58}}), kWhite);
        Save("gauge/icon_distance", d);
        Image f(64, 64);  // fuel pump beside the fuel gauge
        f.Fill(Box({26, 36}, {15, 22}, 3), kWhite);
        f.Fill(Box({26, 24}, {9, 6}, 1), RGBA{0, 0, 0, 0.6f});
        f.Fill(Segment({41, 22}, {52, 30}, 3.5f), kWhite);
        f.Fill(Segment({52, 30}, {52, 50}, 3.5f), kWhite);
        f.Fill(Segment({52, 50}, {45, 54}, 3.5f), kWhite);
        Save("gauge/icon_fuel", f);
    }
}

// ---------------------------------------------------------------- effects

void Effects() {
    {
        Image im(128, 128);  // blob shadow under vehicles
        // The exponent above 1 makes the shadow fall off quickly near the middle and thin out
        // softly at the rim.
        im.Radial({64, 64}, 62, [](float t) { return RGBA{0, 0, 0, std::pow(1 - t, 1.4f) * 0.85f}; });
        Save("fx/shadow", im);
    }
    {
        // Rotor-disc shadow: four soft blades; the renderer spins it with the rotor.
        Image im(256, 256);
        for (int k = 0; k < 4; ++k) {
            V2 dir = Rot({0, -1}, k * 90.f);
            auto blade = Segment({128, 128}, V2{128, 128} + dir * 116.f, 22);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    float d = blade(V2{x + 0.5f, y + 0.5f});
                    // The edge is 6 pixels wide, softer than the single pixel Fill would give. The
                    // four blades are laid over each other, so the hub becomes darker than the
                    // tips.
                    float a = 0.7f * std::clamp(0.5f - d / 6, 0.f, 1.f);
                    if (a > 0) im.Over(x, y, {0, 0, 0, a});
                }
        }
        im.Radial({128, 128}, 126, [](float t) { return RGBA{0, 0, 0, 0.12f * (1 - t)}; });
        Save("fx/rotor_shadow", im);
    }
    {
        Image im(256, 256);  // water ring under the helicopter
        im.Radial({128, 128}, 126, [](float t) {
            float a = 0;
            // Three bell-shaped ripples at 45, 65 and 85 percent of the radius. Their sum is
            // capped at 1 below and then weakened towards the outside.
            for (float r : {0.45f, 0.65f, 0.85f}) a += std::exp(-std::pow((t - r) / 0.05f, 2));
            return RGBA{1, 1, 1, std::min(1.f, a) * 0.6f * (1 - t * 0.6f)};
        });
        Save("fx/water_ring", im);
    }
    {
        Image im(64, 64);
        im.Radial({32, 32}, 31, [](float t) { return RGBA{1, 1, 1, std::pow(1 - t, 2.f)}; });
        Save("fx/soft_dot", im);
    }
    {
        Image im(128, 128);  // smoke puff: Perlin-shaped soft cloud
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // 63.5 is the middle between pixels 0 and 127, so the puff is symmetrical.
                float dx = (x - 63.5f) / 62, dy = (y - 63.5f) / 62;
                float r = std::sqrt(dx * dx + dy * dy);
                float n = Perlin(x / 32.f, y / 32.f, 0.5f, 4) * 0.5f + 0.5f;
                // The body is solid up to 0.375 of the radius and then thins to 0 at the rim. The
                // noise removes at most about two thirds of it, so the cloud has gaps but keeps
                // its round form.
                float a = std::clamp((1 - r) * 1.6f, 0.f, 1.f) * (0.35f + 0.65f * n);
                float v = 0.75f + 0.25f * n;
                im.at(x, y) = {v, v, v, std::clamp(a, 0.f, 1.f)};
            }
        Save("fx/smoke", im);
    }
    {
        Image im(64, 64);  // spark: bright core with a four-point glint
        im.Radial({32, 32}, 31, [](float t) { return RGBA{1, 0.85f, 0.5f, std::pow(1 - t, 3.f)}; });
        im.Fill(Segment({4, 32}, {60, 32}, 2.5f), RGBA{1, 0.95f, 0.8f, 0.8f});
        im.Fill(Segment({32, 4}, {32, 60}, 2.5f), RGBA{1, 0.95f, 0.8f, 0.8f});
        // The white core comes last, so it covers the crossing of the two glint lines.
        im.Radial({32, 32}, 8, [](float t) { return RGBA{1, 1, 1, 1 - t}; });
        Save("fx/spark", im);
    }
    {
        Image im(32, 64);  // water droplet, point up
        // Joining the round bottom and the pointed top before filling gives one smooth drop with
        // even transparency.
        auto s = Union(Circle({16, 42}, 13), Poly({{16, 2}, {28.5f, 38}, {3.5f, 38}}));
        im.Fill(s, [](V2 p) { return RGBA{0.75f, 0.88f, 1, 0.55f + 0.3f * (p.y / 64)}; });
        im.Fill(Circle({11, 40}, 4), RGBA{1, 1, 1, 0.8f});
        Save("fx/droplet", im);
    }
    {
        Image im(64, 128);  // flame tongue
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 64; ++x) {
                float v = y / 127.f;  // 0 top .. 1 bottom
                // Half width of the flame: 0.18 at the tip, about 0.54 a little above the middle
                // and 0.26 at the base.
                float width = 0.18f + 0.8f * std::sqrt(v) * (1.1f - v);
                float n = Perlin(x / 12.f, y / 18.f, 2.f, 3) * 0.12f;
                // Distance from the axis in units of the local width, so 1 is the edge. Noise is
                // added to it, which makes the edge lick in and out.
                float dx = std::abs((x - 31.5f) / 32) / std::max(0.05f, width) + n;
                // The second factor fades the top third, so the tip does not end abruptly.
                float a = std::clamp(1 - dx, 0.f, 1.f) * std::clamp(v * 3, 0.f, 1.f);
                // Yellow at the core, shifting to orange towards the edges and the tip.
                RGBA c = Mix(C(0xFFF59D), C(0xFF6D00), std::clamp(dx * 1.2f + (1 - v) * 0.5f, 0.f, 1.f));
                im.at(x, y) = WithA(c, std::pow(a, 0.8f));
            }
        Save("fx/flame", im);
    }
    {
        Image im(64, 64);  // dust: brownish puff
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float dx = (x - 31.5f) / 31, dy = (y - 31.5f) / 31, r = std::sqrt(dx * dx + dy * dy);
                float n = Perlin(x / 14.f, y / 14.f, 7.f, 3) * 0.5f + 0.5f;
                // Shaped like the smoke puff, but here the noise affects only the alpha and the
                // colour stays the same.
                im.at(x, y) = WithA(C(0xC2A27A), std::clamp((1 - r) * 1.5f, 0.f, 1.f) * (0.3f + 0.7f * n));
            }
        Save("fx/dust", im);
    }
    {
        Image im(8, 64);  // rain streak
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 8; ++x) {
                // Clear at both side columns and strongest in the middle; it also grows from
                // nothing at the top to full at the bottom.
                float a = std::max(0.f, 1 - std::abs(x - 3.5f) / 3.5f) * (y / 63.f);
                im.at(x, y) = RGBA{0.8f, 0.85f, 0.95f, a * 0.7f};
            }
        Save("fx/rain", im);
    }
    {
        Image im(128, 128);  // soft glow for beacons and flares
        im.Radial({64, 64}, 63, [](float t) { return RGBA{1, 1, 1, std::pow(1 - t, 2.5f)}; });
        for (int k = 0; k < 2; ++k) {
            V2 d = Rot({0, -1}, k * 90.f);
            im.Fill(Segment(V2{64, 64} + d * 60.f, V2{64, 64} - d * 60.f, 2), RGBA{1, 1, 1, 0.35f});
        }
        Save("fx/glow", im);
    }
}

// ---------------------------------------------------------------- radar and map

void Radar() {
    {
        Image im(256, 256);
        V2 c{128, 128};
        // The face darkens towards the edge and stays translucent.
        im.Fill(Circle(c, 124), [&](V2 p) { return WithA(Mix(C(0x0D3B26), C(0x031A10), Len(p - c) / 124), 0.8f); });
        for (float r : {40.f, 80.f, 120.f}) im.Fill(Ring(c, r, 2), WithA(C(0x5BFF9C), 0.45f));
        im.Fill(Segment({128, 6}, {128, 250}, 1.5f), WithA(C(0x5BFF9C), 0.3f));
        im.Fill(Segment({6, 128}, {250, 128}, 1.5f), WithA(C(0x5BFF9C), 0.3f));
        im.Fill(Ring(c, 124, 4), C(0x9AA4AE));
        Save("radar/background", im);
    }
    auto blip = [](const std::string& name, RGBA c) {
        Image im(32, 32);
        // A faint halo goes under the solid dot, in the same colour.
        im.Radial({16, 16}, 15, [c](float t) { return WithA(c, std::pow(1 - t, 1.5f) * 0.6f); });
        im.Fill(Circle({16, 16}, 6), c);
        Save(name, im);
    };
    blip("radar/blip", C(0x5BFF9C));
    blip("radar/blip_red", C(0xFF5252));
    blip("radar/blip_yellow", kGold);
    blip("radar/blip_blue", C(0x40C4FF));
    {
        Image im(64, 64);  // player marker: a chevron pointing up
        auto s = Poly({{32, 4}, {56, 58}, {32, 44}, {8, 58}});
        im.Shadow(s, {0, 2}, 3, 0.5f);
        im.FillStroke(s, kWhite, C(0x1E2630), 2.5f);
        Save("radar/player", im);
    }
    {
        Image im(64, 64);  // mission marker on the map
        // Circle and triangle are joined first, so the white outline runs around the pin and not
        // through it.
        auto pin = Union(Circle({32, 24}, 18), Poly({{17, 32}, {47, 32}, {32, 60}}));
        im.Shadow(pin, {1, 2}, 3, 0.45f);
        im.FillStroke(pin, C(0xFF7043), kWhite, 3);
        im.Fill(Circle({32, 24}, 7), kWhite);
        Save("radar/level", im);
    }
    for (int on = 0; on < 2; ++on) {
        Image im(32, 32);
        auto s = Poly(StarPoints({16, 17}, 15, 6.5f));
        im.FillStroke(s, on ? kGold : WithA(C(0x3A4450), 0.6f), on ? C(0x8A5A00) : WithA(kWhite, 0.7f), 1.5f);
        Save(on ? "radar/star_on" : "radar/star_off", im);
    }
}

// ---------------------------------------------------------------- ground tiles

void Tile(const std::string& name, int size, float scale, RGBA a, RGBA b, float contrast, int octaves, float seed) {
    Image im(size, size);
    // Tileable noise: stb_perlin wraps when given a power-of-two period.
    int period = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The tile spans 4 noise cells in each direction, whatever its size in pixels.
            float u = float(x) / size * period, v = float(y) / size * period;
            float n = 0, amp = 1, tot = 0;
            // Each octave doubles both the frequency and the wrap period. Octave 2, for instance,
            // covers 16 cells and wraps at 16, so opposite edges meet. Changing one without the
            // other would show a seam.
            for (int o = 0; o < octaves; ++o) {
                int p = period << o;
                n += amp * stb_perlin_noise3_wrap_nonpow2(u * (1 << o), v * (1 << o), 0.5f, p, p, 256, (unsigned char)seed);
                tot += amp;
                amp *= 0.5f;
            }
            // Dividing by the sum of the strengths keeps the range the same for any number of
            // octaves; contrast then spreads it around 0.5.
            n = n / tot * contrast * scale + 0.5f;
            RGBA c = Mix(a, b, std::clamp(n, 0.f, 1.f));
            c.a = 1;
            im.at(x, y) = c;
        }
    Save(name, im);
}

void Ground() {
    // Each ground type uses its own seed, so two tiles do not show the same pattern in different
    // colours.
    Tile("ground/grass", 256, 1.0f, C(0x3E7A2B), C(0x7FB04A), 1.6f, 5, 1);
    Tile("ground/rock", 256, 1.0f, C(0x5E5A55), C(0xA39E97), 1.8f, 5, 2);
    Tile("ground/sand", 256, 1.0f, C(0xC9B27C), C(0xE8D7A6), 1.2f, 4, 3);
    Tile("ground/snow", 256, 1.0f, C(0xD8E2EC), C(0xFFFFFF), 0.9f, 4, 4);
    Tile("ground/dirt", 256, 1.0f, C(0x5C4128), C(0x8E6B43), 1.5f, 5, 5);
    Tile("ground/water", 256, 1.0f, C(0x1B5E8A), C(0x4FA3D1), 1.4f, 3, 6);
    Tile("ground/concrete", 256, 1.0f, C(0x8A8D90), C(0xB5B8BB), 0.8f, 5, 7);
    {
        // Asphalt road tile: dark noise with edge lines and a dashed centre line.
        Image im(128, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 128; ++x) {
                // 128 / 8 and 256 / 8 give 16 and 32 cells, the same as the wrap values, so the
                // road repeats in both directions. Change the divisors and the wraps together.
                float n = stb_perlin_noise3_wrap_nonpow2(x / 8.f, y / 8.f, 0.5f, 16, 32, 256, 9) * 0.5f + 0.5f;
                RGBA c = Mix(C(0x2E3033), C(0x45484C), n);
                im.at(x, y) = c;
            }
        im.Fill(Box({8, 128}, {2.5f, 128}), C(0xE8E8E8));
        im.Fill(Box({120, 128}, {2.5f, 128}), C(0xE8E8E8));
        // The dashes cover rows 24 to 104 and 152 to 232. The gap between them is 48 rows, and the
        // 24 left at each end add up to 48 when tiles are stacked, so the line stays evenly
        // spaced.
        im.Fill(Box({64, 64}, {2.5f, 40}), C(0xF2C230));
        im.Fill(Box({64, 192}, {2.5f, 40}), C(0xF2C230));
        Save("ground/road", im);
    }
    {
        // Helipad: concrete disc with the white H.
        Image im(256, 256);
        V2 c{128, 128};
        im.Fill(Circle(c, 126), C(0x55595E));
        im.Fill(Ring(c, 112, 8), kWhite);
        im.Fill(Box({92, 128}, {10, 52}), kWhite);
        im.Fill(Box({164, 128}, {10, 52}), kWhite);
        // The bar runs from the centre of one upright to the centre of the other, so no gap shows
        // at the joints.
        im.Fill(Box(c, {36, 9}), kWhite);
        Save("ground/helipad", im);
    }
    {
        // Landing-zone target ring (end pads and markers), drawn white to be tinted.
        Image im(256, 256);
        V2 c{128, 128};
        im.Fill(Ring(c, 116, 14), kWhite);
        im.Fill(Ring(c, 70, 8), WithA(kWhite, 0.8f));
        im.Fill(Circle(c, 20), WithA(kWhite, 0.9f));
        Save("fx/target_ring", im);
    }
}


// ---------------------------------------------------------------- menu icons

// White pictograms on a transparent 96² canvas, drawn with a soft drop shadow, for menu
// and garage buttons (tinted or laid over a button by the GUI).
void Icon(const std::string& name, const std::function<Sdf()>& shape) {
    Image im(96, 96);
    // The shape function is called once and the result serves both the shadow and the fill.
    Sdf s = shape();
    im.Shadow(s, {1.5f, 2.5f}, 4, 0.4f);
    im.Fill(s, kWhite);
    Save(name, im);
}

Sdf Speaker() {
    return Union(Box({26, 48}, {8, 11}, 2), Poly({{30, 37}, {50, 20}, {50, 76}, {30, 59}}));
}
// The ends are cut straight, not rounded.
Sdf Arc(V2 c, float r, float w, float fromDeg, float toDeg) {
    // Part of a ring between two angles (0 = right, counter-clockwise on screen).
    return [=](V2 p) {
        V2 d = p - c;
        // Angles run from -180 to 180, so an arc cannot cross the left side in one piece; its
        // limits must be given within that range, the smaller first.
        float a = std::atan2(-d.y, d.x) * 180 / kPi;
        if (a < fromDeg || a > toDeg) return 1e3f;
        return std::abs(Len(d) - r) - w / 2;
    };
}
Sdf Note() {
    return Union(Union(Circle({34, 70}, 11), Circle({66, 62}, 11)),
                 Union(Union(Segment({43, 70}, {43, 22}, 6), Segment({75, 62}, {75, 14}, 6)),
                       Poly({{40, 20}, {78, 12}, {78, 24}, {40, 32}})));
}
// r is the reach along each axis, so an arm is longer than 2r.
Sdf Cross(V2 c, float r, float w) {
    return Union(Segment(c + V2{-r, -r}, c + V2{r, r}, w), Segment(c + V2{r, -r}, c + V2{-r, r}, w));
}
Sdf Gear() {
    // An empty shape, far away at each point, so the loop has something to join the first tooth
    // to.
    Sdf teeth = [](V2 p) { return 1e3f; };
    // The tooth's position and the box itself turn by the same angle, so each tooth points
    // outwards. Teeth run from radius 21 to 39 and overlap the disc of 26.
    for (int k = 0; k < 8; ++k) teeth = Union(teeth, Box(V2{48, 48} + Rot({0, -30}, k * 45.f), {7, 9}, 2, k * 45.f));
    return Subtract(Union(Circle({48, 48}, 26), teeth), Circle({48, 48}, 11));
}
Sdf Heli() {
    // Side view: cabin, tail boom, tail fin, skids and the main rotor.
    Sdf body = Union(Circle({40, 50}, 16), Box({40, 50}, {16, 12}, 10));
    Sdf tail = Union(Poly({{50, 44}, {84, 46}, {84, 50}, {50, 56}}), Poly({{80, 34}, {86, 34}, {88, 50}, {82, 50}}));
    Sdf rotor = Union(Segment({10, 28}, {74, 28}, 4), Segment({40, 28}, {40, 36}, 4));
    Sdf skids = Union(Segment({22, 74}, {60, 74}, 4), Union(Segment({30, 64}, {28, 74}, 3), Segment({50, 64}, {52, 74}, 3)));
    // Everything is one shape, so the drop shadow and the fill treat the helicopter as a single
    // silhouette.
    return Union(Union(body, tail), Union(rotor, skids));
}

void MenuIcons() {
    Icon("ui/icon_sound_on", [] {
        // Two waves share a centre near the mouth of the speaker and open 50 degrees up and down
        // to the right.
        return Union(Speaker(), Union(Arc({50, 48}, 14, 5, -50, 50), Arc({50, 48}, 26, 5, -50, 50)));
    });
    Icon("ui/icon_sound_off", [] { return Union(Speaker(), Cross({70, 48}, 10, 6)); });
    Icon("ui/icon_music_on", [] { return Note(); });
    Icon("ui/icon_music_off", [] { return Union(Note(), Segment({14, 82}, {84, 12}, 6)); });
    Icon("ui/icon_settings", [] { return Gear(); });
    Icon("ui/icon_lock", [] {
        // The keyhole is cut from the body before the shackle is added, so it cannot cut the
        // shackle.
        return Union(Subtract(Box({48, 60}, {24, 20}, 5), Union(Circle({48, 56}, 5), Box({48, 64}, {2.5f, 7}))),
                     Arc({48, 40}, 15, 7, 0, 180));
    });
    Icon("ui/icon_unlock", [] {
        // The same body as the closed lock; the shackle moves up and right and keeps only its
        // right leg.
        return Union(Subtract(Box({48, 60}, {24, 20}, 5), Union(Circle({48, 56}, 5), Box({48, 64}, {2.5f, 7}))),
                     Union(Arc({60, 30}, 13, 7, 0, 180), Segment({73, 30}, {73, 40}, 7)));
    });
    Icon("ui/icon_video", [] {
        return Subtract(Box({48, 48}, {36, 26}, 8), Poly({{40, 34}, {62, 48}, {40, 62}}));
    });
    Icon("ui/icon_play", [] { return Subtract(Circle({48, 48}, 38), Poly({{38, 30}, {68, 48}, {38, 66}})); });
    Icon("ui/icon_home", [] {
        return Poly({{48, 14}, {84, 46}, {76, 46}, {76, 80}, {20, 80}, {20, 46}, {12, 46}});
    });
    Icon("ui/icon_retry", [] {
        // The arc leaves a gap of 50 degrees on the left, where the triangle forms the arrowhead.
        return Union(Arc({48, 50}, 26, 8, -150, 160), Poly({{14, 20}, {40, 28}, {20, 48}}));
    });
    Icon("ui/icon_garage", [] { return Heli(); });
    Icon("ui/arrow_left", [] { return Poly({{62, 14}, {70, 22}, {44, 48}, {70, 74}, {62, 82}, {28, 48}}); });
    Icon("ui/arrow_right", [] { return Poly({{34, 14}, {68, 48}, {34, 82}, {26, 74}, {52, 48}, {26, 22}}); });
    Icon("ui/icon_tilt", [] {
        // Frame and screen need the same centre and angle, or the border would be uneven.
        Sdf phone = Subtract(Box({48, 50}, {30, 17}, 5, -20), Box({48, 50}, {23, 12}, 2, -20));
        // The two arcs are half a turn apart, suggesting a rocking motion.
        return Union(phone, Union(Arc({48, 50}, 40, 4, 100, 150), Arc({48, 50}, 40, 4, -80, -30)));
    });
    Icon("ui/icon_joystick", [] {
        return Union(Subtract(Circle({48, 48}, 36), Circle({48, 48}, 30)), Circle({56, 42}, 14));
    });
    Icon("ui/icon_info", [] {
        return Subtract(Circle({48, 48}, 36), Union(Circle({48, 30}, 5), Box({48, 58}, {5, 16}, 2)));
    });
    Icon("ui/icon_check", [] { return Union(Segment({22, 50}, {40, 68}, 10), Segment({40, 68}, {76, 28}, 10)); });
    Icon("ui/icon_close", [] { return Cross({48, 48}, 24, 10); });
}

// ---------------------------------------------------------------- menu and garage

// Menu backgrounds: a frame that darkens the edges over the 3D hangar (1), a daytime sky over
// hills (2), an evening sky (3) and a chart of the two maps (4).
void MenuBackgrounds() {
    const int W = 512, H = 256;
    {
        Image im(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float dx = (x + 0.5f) / W - 0.5f, dy = (y + 0.5f) / H - 0.5f;
                // The weights make darkness set in sooner towards the top and bottom than towards
                // the sides. It starts at 0.36 and is complete at 0.76, which the corners exceed.
                float e = std::clamp((std::sqrt(dx * dx * 1.2f + dy * dy * 2.f) - 0.36f) / 0.4f, 0.f, 1.f);
                float top = std::clamp(1.f - (y + 0.5f) / (H * 0.22f), 0.f, 1.f);
                // The colour is constant and only the alpha varies. The extra band in the top 22
                // percent is added in, and the cap of 0.9 keeps the scene behind faintly visible.
                im.px[size_t(y) * W + x] = {0.03f, 0.06f, 0.1f, std::clamp(e * 0.85f + top * 0.45f, 0.f, 0.9f)};
            }
        Save("menu/bg1", im);
    }
    auto sky = [&](const std::string& name, RGBA zenith, RGBA horizon, RGBA hill1, RGBA hill2, float seed) {
        Image im(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float v = (y + 0.5f) / H;
                // The exponent keeps the upper colour longer: halfway down, only a third of the
                // horizon colour is mixed in.
                RGBA c = Mix(zenith, horizon, std::pow(v, 1.6f));
                float n = Perlin(x / 90.f, y / 40.f, seed, 3);
                // Clouds appear where the noise exceeds 0.18 and thin out to nothing at 55 percent
                // of the height.
                if (v < 0.55f && n > 0.18f) c = Mix(c, C(0xFFFFFF), std::clamp((n - 0.18f) * 2.5f, 0.f, 0.7f) * (0.55f - v) * 2.f);
                // The noise depends on x alone, so each ridge is a single line across the picture.
                // v grows downwards, so the hill is the part below it.
                float h1 = 0.62f + 0.08f * Perlin(x / 140.f, seed, 1.f, 3);
                float h2 = 0.76f + 0.06f * Perlin(x / 80.f, seed, 2.f, 3);
                if (v > h1) c = Mix(hill1, hill2, std::clamp((v - h1) * 3.f, 0.f, 0.4f));
                // Tested after the far hill, so the near one covers it where both apply.
                if (v > h2) c = Mix(hill2, C(0x10181E), std::clamp((v - h2) * 2.f, 0.f, 0.5f));
                im.px[size_t(y) * W + x] = c;
            }
        Save(name, im);
    };
    sky("menu/bg2", C(0x2F6FB5), C(0xBFE3F5), C(0x5E9E5A), C(0x2F5E35), 0.3f);
    sky("menu/bg3", C(0x2B2260), C(0xF5A25D), C(0x5B4A6E), C(0x2A2238), 1.7f);
    {
        Image im(W, H, C(0x1F4E6B));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float n = Perlin(x / 110.f, y / 110.f, 4.2f, 5);
                // Noise below -0.05 is water; land runs from green to sand as it rises.
                RGBA c = n < -0.05f ? C(0x1F4E6B) : Mix(C(0x5F8F4E), C(0xC9B98A), std::clamp(n * 1.6f, 0.f, 1.f));
                // Adding 24 keeps the value positive, since the remainder of a negative number
                // would be negative. The result is near 0 once in each step of 1/12, which draws a
                // contour line there.
                float contour = std::abs(std::fmod(n * 12.f + 24.f, 1.f) - 0.5f);
                if (n >= -0.05f && contour < 0.06f) c = Mix(c, C(0x2E4A2A), 0.35f);
                // Grid lines every 64 pixels make 8 by 4 squares.
                if ((x % 64) == 0 || (y % 64) == 0) c = Mix(c, C(0xFFFFFF), 0.12f);
                im.px[size_t(y) * W + x] = c;
            }
        Save("menu/bg4", im);
    }
}

// The garage colour wheel: hue around the centre (0 at the right, counter-clockwise), white
// at the centre, full colour at the rim; the garage turns a touch into the same colour.
void ColorWheel() {
    const int S = 256;
    Image im(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float dx = (x + 0.5f) / S * 2.f - 1.f, dy = 1.f - (y + 0.5f) / S * 2.f;  // image rows go down
            float r = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the wheel keep the transparent default.
            if (r > 1.f) continue;
            float h = std::atan2(dy, dx) / 6.2831853f;
            // The angle comes back as -0.5 to 0.5; the lower half is moved up so that hue runs
            // from 0 to 1.
            if (h < 0) h += 1.f;
            // h6 selects one of six colour sectors and f is the position inside it.
            float h6 = h * 6.f, f = h6 - std::floor(h6), sat = std::min(1.f, r);
            // Usual hue and saturation conversion at full brightness. Straight up at the rim, the
            // hue is 0.25 and h6 is 1.5, so sector 1 with q = 0.5 and p = 0 gives a yellow-green
            // of (0.5, 1, 0).
            float p = 1.f - sat, q = 1.f - sat * f, t = 1.f - sat * (1.f - f);
            RGBA c;
            // The remainder brings a hue that was rounded up to exactly 1 back to the first
            // sector.
            switch (int(h6) % 6) {
                case 0: c = {1, t, p, 1}; break;
                case 1: c = {q, 1, p, 1}; break;
                case 2: c = {p, 1, t, 1}; break;
                case 3: c = {p, q, 1, 1}; break;
                case 4: c = {t, p, 1, 1}; break;
                default: c = {1, p, q, 1}; break;
            }
            // S * 0.5 is the radius in pixels, so the rim fades out over the last pixel.
            c.a = std::clamp((1.f - r) * S * 0.5f, 0.f, 1.f);
            im.px[size_t(y) * S + x] = c;
        }
    Save("menu/color_wheel", im);
}

// Pictures of the two maps on the map-choice cards.
void MapCards() {
    const int W = 256, H = 144;
    for (int m = 1; m <= 2; ++m) {
        Image im(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float v = (y + 0.5f) / H;
                RGBA c = Mix(m == 1 ? C(0x7FC1EA) : C(0x9FB8D0), C(0xE8F4FA), v);
                // The skyline follows noise along x only. Its lower base value for the second map
                // puts the peaks higher in the picture.
                float ridge = (m == 1 ? 0.55f : 0.4f) + 0.12f * Perlin(x / 50.f, float(m), 0.5f, 4);
                if (v > ridge) c = m == 1 ? Mix(C(0x6FA85A), C(0x3C6E33), (v - ridge) * 2.f)
                                          : Mix(C(0x8C8F96), C(0x4D5A4F), (v - ridge) * 2.f);
                // The band starts at the ridge and is 6 percent of the height deep, so it follows
                // the skyline.
                if (m == 2 && v > ridge && v < ridge + 0.06f) c = Mix(c, C(0xFFFFFF), 0.7f);  // snow line
                // Applied last, so water replaces whatever land or snow reached the bottom 14
                // percent.
                if (v > 0.86f) c = m == 1 ? C(0x3C7FB0) : C(0x2F6D9E);                          // lake / sea
                im.px[size_t(y) * W + x] = c;
            }
        Save("menu/map" + std::to_string(m), im);
    }
}
}  // namespace

int main(int argc, char** argv) {
    // Must come before the first drawing call, because Save builds its paths from it. WF_ASSET_DIR
    // has to be defined by the build.
    g_root = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(WF_ASSET_DIR) / "textures";
    Arrow();
    Stars();
    ToolIcons();
    Pads();
    Buttons();
    Gauges();
    Effects();
    Radar();
    Ground();
    MenuIcons();
    MenuBackgrounds();
    ColorWheel();
    MapCards();
    // Counts successful files only; a failure is reported by Save and makes the exit code 1.
    std::printf("%d textures written to %s\n", g_written, g_root.string().c_str());
    return g_failed ? 1 : 0;
}
