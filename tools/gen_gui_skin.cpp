// Draws the textures of the "MainGui" skin and the interface widgets (rounded panels and
// buttons, the pause button, toggle and slider parts) into assets/textures/gui/.
//
//   gen_gui_skin [output folder]     (default: <assets>/textures/gui)
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Rasterises a set of small interface images in memory and writes each one as a PNG. Shapes are
// given as signed-distance functions: Fill samples them into a coverage per pixel, and
// Image::Blend lays the colour over what is already there. Panel, PauseButton and Check stack such
// shapes from back to front, so the order of their Fill calls decides what stays visible. The main
// function builds the whole list first, then saves it and reports failures through the exit code.
struct RGBA {
    float r, g, b, a;
};

// Pixels are stored row by row, index y * w + x, and start fully transparent.
struct Image {
    int w, h;
    std::vector<RGBA> px;
    Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_ * h_), RGBA{0, 0, 0, 0}) {}
    // Paints `c` with coverage `k` over the pixel (straight alpha "over").
    void Blend(int x, int y, RGBA c, float k) {
        if (x < 0 || y < 0 || x >= w || y >= h || k <= 0) return;
        RGBA& d = px[size_t(y * w + x)];
        float a = c.a * std::min(1.f, k);
        // Colours are stored unmultiplied, hence the division by the resulting alpha below. White
        // at half coverage over an empty pixel gives out = 0.5 and red = 1 * 0.5 / 0.5 = 1, so
        // edges stay white and do not darken. The check for zero keeps that division defined.
        float out = a + d.a * (1 - a);
        if (out <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
    }
    bool Save(const std::string& path) const {
        std::vector<unsigned char> bytes(size_t(w * h * 4));
        for (size_t i = 0; i < px.size(); ++i) {
            // Clamped before scaling so the rounded value fits in a byte: 0.5 becomes 127.5 and
            // rounds to 128.
            bytes[i * 4 + 0] = (unsigned char)std::lround(std::clamp(px[i].r, 0.f, 1.f) * 255);
            bytes[i * 4 + 1] = (unsigned char)std::lround(std::clamp(px[i].g, 0.f, 1.f) * 255);
            bytes[i * 4 + 2] = (unsigned char)std::lround(std::clamp(px[i].b, 0.f, 1.f) * 255);
            bytes[i * 4 + 3] = (unsigned char)std::lround(std::clamp(px[i].a, 0.f, 1.f) * 255);
        }
        return stbi_write_png(path.c_str(), w, h, 4, bytes.data(), w * 4) != 0;
    }
};

// Signed distance to a rounded rectangle (negative inside).
float RoundRectDist(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    // Pulls the point to the nearest spot of the rectangle shrunk by the radius, then measures
    // from there. For a 48 square with radius 12, the corner (0, 0) goes to (12, 12), 16.97 away,
    // so it lies 4.97 outside and the corner is cut off. Deep inside the value stays at -radius,
    // which is enough for Fill since it tests only the sign.
    float cx = std::clamp(x, x0 + radius, x1 - radius);
    float cy = std::clamp(y, y0 + radius, y1 - radius);
    return std::hypot(x - cx, y - cy) - radius;
}

// Fills a shape given by a signed distance, 4x4 supersampled for smooth edges.
void Fill(Image& img, const std::function<float(float, float)>& dist, const std::function<RGBA(float, float)>& color) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Counts how many of the 16 sample points in the pixel lie inside; 8 of them give a
            // coverage of 0.5. The colour is evaluated once, at the pixel's centre.
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (dist(float(x) + (float(sx) + 0.5f) / 4, float(y) + (float(sy) + 0.5f) / 4) < 0) ++inside;
            if (inside) img.Blend(x, y, color(float(x) + 0.5f, float(y) + 0.5f), float(inside) / 16.f);
        }
}

RGBA Mix(RGBA a, RGBA b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A rounded panel with a vertical gradient and a thin light rim.
Image Panel(int size, float radius, RGBA top, RGBA bottom, RGBA rim, float rimWidth) {
    // The rim colour fills the whole shape first, and the inset body is then drawn over it,
    // leaving a ring. Where the body is translucent, the rim colour shows through it too. Reducing
    // the inner radius by the rim width keeps both corner arcs concentric: radius 12 with a 1.5
    // rim gives 10.5.
    Image img(size, size);
    float s = float(size);
    Fill(img, [&](float x, float y) { return RoundRectDist(x, y, 0.5f, 0.5f, s - 0.5f, s - 0.5f, radius); },
         [&](float, float y) { return rim; });
    Fill(img,
         [&](float x, float y) {
             return RoundRectDist(x, y, 0.5f + rimWidth, 0.5f + rimWidth, s - 0.5f - rimWidth, s - 0.5f - rimWidth,
                                  std::max(1.f, radius - rimWidth));
         },
         [&](float, float y) { return Mix(top, bottom, y / s); });
    return img;
}

Image PauseButton(bool pressed) {
    const int n = 96;
    Image img(n, n);
    float c = n / 2.f;
    RGBA ring{1, 1, 1, pressed ? 0.95f : 0.8f};
    RGBA fill = pressed ? RGBA{0.15f, 0.45f, 0.85f, 0.85f} : RGBA{0.05f, 0.1f, 0.18f, 0.55f};
    // A disc of radius 46 with one of radius 42 over it leaves a ring 4 pixels wide.
    Fill(img, [&](float x, float y) { return std::hypot(x - c, y - c) - (c - 2); }, [&](float, float) { return ring; });
    Fill(img, [&](float x, float y) { return std::hypot(x - c, y - c) - (c - 6); }, [&](float, float) { return fill; });
    RGBA bar{1, 1, 1, 1};
    // With c = 48 the bars span 34 to 43 and 53 to 62, symmetric about the centre.
    for (float bx : {c - 14.f, c + 5.f})
        Fill(img, [&](float x, float y) { return RoundRectDist(x, y, bx, c - 18, bx + 9, c + 18, 2.5f); },
             [&](float, float) { return bar; });
    return img;
}

Image Check(bool on) {
    const int n = 48;
    Image img = Panel(n, 8, {0.1f, 0.14f, 0.2f, 0.85f}, {0.05f, 0.08f, 0.12f, 0.85f}, {1, 1, 1, 0.85f}, 2.5f);
    if (on) {
        // A tick made of two thick strokes.
        auto seg = [](float x, float y, float ax, float ay, float bx, float by) {
            float dx = bx - ax, dy = by - ay;
            // Position of the nearest point along the segment, limited to its ends, which gives
            // the stroke round caps.
            float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
            return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
        };
        // The smaller of the two distances joins both strokes into one shape, and subtracting 3.5
        // makes it 7 pixels wide. They share the point (21, 34), so the corner has no gap.
        Fill(img,
             [&](float x, float y) { return std::min(seg(x, y, 12, 25, 21, 34), seg(x, y, 21, 34, 37, 14)) - 3.5f; },
             [](float, float) { return RGBA{0.45f, 0.95f, 0.45f, 1}; });
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(WF_ASSET_DIR) / "textures" / "gui";
    fs::create_directories(out);
    struct Item {
        const char* name;
        Image img;
    };
    const RGBA rimLight{1, 1, 1, 0.35f};
    std::vector<Item> items;
    items.push_back({"box", Panel(48, 12, {0.04f, 0.07f, 0.12f, 0.72f}, {0.02f, 0.04f, 0.07f, 0.8f}, rimLight, 1.5f)});
    items.push_back({"panel", Panel(64, 18, {0.09f, 0.13f, 0.2f, 0.92f}, {0.05f, 0.07f, 0.11f, 0.95f}, {1, 1, 1, 0.5f}, 2.f)});
    items.push_back({"button", Panel(48, 14, {0.22f, 0.55f, 0.92f, 1}, {0.1f, 0.33f, 0.7f, 1}, {0.8f, 0.92f, 1, 0.9f}, 2.f)});
    items.push_back({"button_hover", Panel(48, 14, {0.35f, 0.66f, 1, 1}, {0.16f, 0.42f, 0.82f, 1}, {1, 1, 1, 1}, 2.f)});
    // Unlike the normal and hover buttons, the pressed one is darker at the top than at the
    // bottom.
    items.push_back({"button_active", Panel(48, 14, {0.08f, 0.26f, 0.55f, 1}, {0.12f, 0.36f, 0.72f, 1}, {0.7f, 0.85f, 1, 0.9f}, 2.f)});
    items.push_back({"button_go", Panel(48, 14, {0.35f, 0.8f, 0.3f, 1}, {0.18f, 0.55f, 0.15f, 1}, {0.9f, 1, 0.85f, 0.9f}, 2.f)});
    items.push_back({"button_go_active", Panel(48, 14, {0.14f, 0.45f, 0.12f, 1}, {0.22f, 0.6f, 0.2f, 1}, {0.9f, 1, 0.85f, 0.9f}, 2.f)});
    items.push_back({"pause", PauseButton(false)});
    items.push_back({"pause_active", PauseButton(true)});
    items.push_back({"toggle_off", Check(false)});
    items.push_back({"toggle_on", Check(true)});
    items.push_back({"slider", Panel(32, 8, {0.02f, 0.04f, 0.08f, 0.8f}, {0.08f, 0.1f, 0.16f, 0.8f}, rimLight, 1.5f)});
    items.push_back({"slider_fill", Panel(32, 8, {0.3f, 0.65f, 1, 1}, {0.15f, 0.45f, 0.85f, 1}, {0.8f, 0.92f, 1, 0.9f}, 1.5f)});
    items.push_back({"slider_thumb", Panel(40, 20, {1, 1, 1, 1}, {0.82f, 0.86f, 0.92f, 1}, {0.3f, 0.5f, 0.8f, 1}, 2.f)});
    int failed = 0;
    for (auto& it : items) {
        fs::path p = out / (std::string(it.name) + ".png");
        // A failed file is counted and the remaining ones are still written.
        if (!it.img.Save(p.string())) {
            std::fprintf(stderr, "could not write %s\n", p.string().c_str());
            ++failed;
        } else {
            std::printf("%s\n", p.string().c_str());
        }
    }
    return failed ? 1 : 0;
}
