// Draws the world's surface textures into assets/textures/world/*.png: the water's wave
// normals (foam in alpha), the drifting cloud layer, the terrain's detail grain, house
// facades with windows, roof tiles and leafy tree crowns. Every one tiles seamlessly (noise
// from stb's periodic Perlin, shapes laid out on the tile's period) and is deterministic:
// fixed seeds, no clock, so a rerun writes the same bytes.
//
//   gen_world_textures [output folder]     (default: the source tree's assets/textures)
#include <stb_image_write.h>
#include <stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

struct Px {
    float r = 0, g = 0, b = 0, a = 1;
};

struct Image {
    int w, h;
    std::vector<Px> px;
    Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_) {}
    Px& at(int x, int y) { return px[size_t(((y % h) + h) % h) * w + ((x % w) + w) % w]; }
};

int g_written = 0, g_failed = 0;
std::filesystem::path g_root;

void Save(const std::string& name, const Image& im) {
    auto path = g_root / (name + ".png");
    std::filesystem::create_directories(path.parent_path());
    std::vector<unsigned char> bytes(size_t(im.w) * im.h * 4);
    auto q = [](float v) { return (unsigned char)std::lround(std::clamp(v, 0.f, 1.f) * 255); };
    for (size_t i = 0; i < im.px.size(); ++i) {
        bytes[i * 4 + 0] = q(im.px[i].r);
        bytes[i * 4 + 1] = q(im.px[i].g);
        bytes[i * 4 + 2] = q(im.px[i].b);
        bytes[i * 4 + 3] = q(im.px[i].a);
    }
    if (stbi_write_png(path.string().c_str(), im.w, im.h, 4, bytes.data(), im.w * 4)) {
        ++g_written;
        std::printf("%-28s %4dx%-4d\n", name.c_str(), im.w, im.h);
    } else {
        ++g_failed;
        std::fprintf(stderr, "gen_world_textures: cannot write %s\n", path.string().c_str());
    }
}

// Fractal noise that repeats over the unit square: u, v in [0, 1), `period` cells across
// at the first octave, each further octave twice as fine. About -1..1.
float TileFbm(float u, float v, int period, int octaves, int seed, float gain = 0.5f) {
    float n = 0, amp = 1, tot = 0;
    for (int o = 0; o < octaves; ++o) {
        int p = period << o;
        n += amp * stb_perlin_noise3_wrap_nonpow2(u * p, v * p, 0.37f * float(seed), p, p, 256, (unsigned char)(seed + o));
        tot += amp;
        amp *= gain;
    }
    return n / tot * 1.6f;
}

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// Wave normals for the sea. The height is a few long swells along directions that fit the
// tile (whole numbers of crests across it) plus finer periodic chop; the normal comes from
// wrapped central differences. RGB = normal (x east, y north, z up) as 0.5 + n / 2;
// alpha = foam pattern (streaks and blobs, 1 = foam).
void WaterNormals() {
    const int n = 256;
    std::vector<float> height(size_t(n) * n);
    const struct {
        int kx, ky;
        float amp, phase;
    } swells[] = {{2, 1, 0.9f, 0.3f}, {-1, 3, 0.6f, 1.7f}, {3, -2, 0.45f, 4.1f}, {5, 2, 0.25f, 2.2f}, {-4, 5, 0.18f, 5.3f}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = float(x) / n, v = float(y) / n, hgt = 0;
            for (auto& s : swells) {
                // Sharper crests than a sine: the sea's trochoid, roughly.
                float ph = 2 * kPi * (s.kx * u + s.ky * v) + s.phase;
                float c = 0.5f + 0.5f * std::sin(ph);
                hgt += s.amp * (c * c * 1.6f - 0.55f);
            }
            hgt += 0.55f * TileFbm(u, v, 8, 4, 3);
            height[size_t(y) * n + x] = hgt;
        }
    auto H = [&](int x, int y) { return height[size_t(((y % n) + n) % n) * n + ((x % n) + n) % n]; };
    Image im(n, n);
    const float strength = 9.f;  // pixels per unit of height: how steep the waves look
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (H(x + 1, y) - H(x - 1, y)) * 0.5f * strength / 4.f;
            float dy = (H(x, y + 1) - H(x, y - 1)) * 0.5f * strength / 4.f;
            float nx = -dx, ny = -dy, nz = 1.f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            float u = float(x) / n, v = float(y) / n;
            float blobs = TileFbm(u, v, 6, 4, 11);
            float streak = TileFbm(u * 1.f, v, 16, 2, 17);
            float foam = Smooth(0.05f, 0.55f, blobs * 0.8f + streak * 0.5f);
            im.at(x, y) = {0.5f + 0.5f * nx / len, 0.5f + 0.5f * ny / len, 0.5f + 0.5f * nz / len, foam};
        }
    Save("world/water_normal", im);
}

// Cloud layer: white with the cover in alpha; thicker parts a little greyer underneath
// (RGB carries the brightness, the sky tints it with the sun).
void Clouds() {
    const int n = 256;
    Image im(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = float(x) / n, v = float(y) / n;
            float base = TileFbm(u, v, 4, 6, 21, 0.55f);
            float cover = Smooth(0.02f, 0.5f, base);
            float shade = 1.f - 0.28f * Smooth(0.35f, 0.9f, base);
            im.at(x, y) = {shade, shade, shade * 1.02f, cover};
        }
    Save("world/clouds", im);
}

// Ground grain multiplied over the terrain's colours: mid-grey on average (the shader
// doubles it), pebbles and tufts at two scales.
void TerrainDetail() {
    const int n = 256;
    Image im(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = float(x) / n, v = float(y) / n;
            float coarse = TileFbm(u, v, 4, 3, 31);
            float fine = TileFbm(u, v, 32, 2, 37);
            float g = 0.5f + 0.09f * coarse + 0.07f * fine;
            im.at(x, y) = {g, g, g, 1};
        }
    Save("world/terrain_detail", im);
}

// House wall: one tile is 6 m wide and 3 m high (two windows of one storey), drawn white
// so that each house's colour tints it; glass stays dark and bluish whatever the tint.
void Facade() {
    const int w = 128, h = 64;
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = float(x) / w, v = 1.f - (y + 0.5f) / h;  // v up from the wall's foot
            float plaster = 0.93f + 0.05f * TileFbm(u, v, 8, 3, 41);
            Px c{plaster, plaster, plaster, 1};
            // Two windows: 1.2 m wide, 1.4 m high, sill at 0.9 m (v from the bottom).
            float mx = std::fmod(u * 6.f, 3.f);  // metres within a 3 m bay
            float my = v * 3.f;
            float wx = std::abs(mx - 1.5f), wy = std::abs(my - 1.6f);
            bool frame = wx < 0.72f && wy < 0.82f;
            bool glass = wx < 0.6f && wy < 0.7f;
            if (frame) c = {0.97f, 0.97f, 0.97f, 1};
            if (glass) {
                float sheen = 0.10f + 0.12f * Smooth(0.2f, 1.f, (my - 0.9f) / 1.4f);  // sky reflected at the top
                bool bar = std::abs(mx - 1.5f) < 0.04f || std::abs(my - 1.9f) < 0.04f;
                c = bar ? Px{0.9f, 0.9f, 0.9f, 1} : Px{0.12f + sheen, 0.17f + sheen, 0.24f + sheen * 1.3f, 1};
            }
            // A faint band between storeys.
            if (my < 0.12f) c = {c.r * 0.86f, c.g * 0.86f, c.b * 0.86f, 1};
            im.at(x, y) = c;
        }
    Save("world/facade", im);
}

// Road surface: u across the carriageway (0 left edge, 1 right), v along it, one tile every
// 12 m. Asphalt with a fine grain, solid white edge lines and a dashed centre line (3 m
// dash, 9 m gap). The asphalt is plain around u = 0.25, which the round road ends use.
void Road() {
    const int w = 64, h = 256;
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            float grain = 0.23f + 0.035f * TileFbm(float(x) / w, float(y) / h, 16, 3, 71) +
                          0.02f * TileFbm(float(x) / w, float(y) / h, 64, 1, 73);
            Px c{grain, grain, grain * 1.06f, 1};
            // Wheel tracks a little darker and smoother.
            float track = Smooth(0.06f, 0.0f, std::min(std::abs(u - 0.32f), std::abs(u - 0.68f)));
            c = {c.r * (1.f - 0.12f * track), c.g * (1.f - 0.12f * track), c.b * (1.f - 0.12f * track), 1};
            // Lines: soft-edged so they do not shimmer when small.
            auto line = [&](float centre, float halfWidth) {
                float d = std::abs(u - centre) - halfWidth;
                return Smooth(0.012f, -0.004f, d);
            };
            float paint = std::max(line(0.055f, 0.018f), line(0.945f, 0.018f));
            float dash = Smooth(0.0f, 0.01f, v) * Smooth(0.26f, 0.25f, v);
            paint = std::max(paint, line(0.5f, 0.016f) * dash);
            const float white = 0.88f;
            c = {c.r + (white - c.r) * paint, c.g + (white - c.g) * paint, c.b + (white - c.b) * paint, 1};
            im.at(x, y) = c;
        }
    Save("world/road", im);
}

// Roof: rows of overlapping tiles, 2 m square per texture tile, white to be tinted.
void Roof() {
    const int n = 64;
    Image im(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = float(x) / n, v = float(y) / n;
            float row = v * 8.f, fr = row - std::floor(row);
            int ri = int(std::floor(row));
            float col = u * 8.f + (ri % 2 ? 0.5f : 0.f), fc = col - std::floor(col);
            // Each tile darkens towards its lower edge where the next row overlaps.
            float shade = 0.62f + 0.38f * Smooth(0.f, 0.85f, fr);
            if (fc < 0.06f || fc > 0.94f) shade *= 0.75f;
            shade *= 0.92f + 0.08f * TileFbm(u, v, 8, 2, 51);
            im.at(x, y) = {shade, shade, shade, 1};
        }
    Save("world/roof", im);
}

}  // namespace

int main(int argc, char** argv) {
    g_root = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(WF_ASSET_DIR) / "textures";
    WaterNormals();
    Clouds();
    TerrainDetail();
    Facade();
    Roof();
    Road();
    std::printf("%d textures written to %s\n", g_written, g_root.string().c_str());
    return g_failed ? 1 : 0;
}
