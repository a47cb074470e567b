#include "engine/render/Texture.h"

#include <stb/stb_image.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Gl.h"

namespace wf {

Texture::Texture(int w, int h, std::vector<uint8_t> rgba, std::string name) : name_(std::move(name)) {
    SetPixels(w, h, std::move(rgba));
}

Texture::~Texture() { ReleaseGpu(); }

void Texture::SetPixels(int w, int h, std::vector<uint8_t> rgba) {
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) {
        Log::Error("Texture \"{}\": bad image size {}x{} with {} bytes; using 1x1 white", name_, w, h, rgba.size());
        w = h = 1;
        rgba = {255, 255, 255, 255};
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(rgba);
    refill_ = nullptr;
    alphaOnly_ = false;
    ++version_;
}

void Texture::SetAlphaPixels(int w, int h, std::vector<uint8_t> alpha) {
    if (w <= 0 || h <= 0 || alpha.size() != size_t(w) * size_t(h)) {
        Log::Error("Texture \"{}\": bad coverage image {}x{} with {} bytes; using 1x1 white", name_, w, h, alpha.size());
        SetPixels(1, 1, {255, 255, 255, 255});
        return;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(alpha);
    refill_ = nullptr;
    alphaOnly_ = true;
    ++version_;
}

void Texture::EnsurePixels() const {
    if (!pixels_.empty() || !refill_ || width_ <= 0 || height_ <= 0) return;
    const size_t bytes = size_t(width_) * size_t(height_) * (alphaOnly_ ? 1 : 4);
    std::vector<uint8_t> again;
    if (refill_(again) && again.size() == bytes) {
        pixels_ = std::move(again);
        return;
    }
    // Its source changed or went away since: white of the same size keeps every reader in
    // bounds (the GL side still shows what was there).
    Log::Warn("Texture \"{}\": its {}x{} image cannot be made again; using white", name_, width_, height_);
    pixels_.assign(bytes, 255);
}

Color Texture::GetPixel(int x, int y) const {
    EnsurePixels();
    if (pixels_.empty()) return Color::White();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    if (alphaOnly_) return {1.f, 1.f, 1.f, pixels_[size_t(y) * width_ + x] / 255.f};
    const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    EnsurePixels();
    refill_ = nullptr;  // from now on the image in memory is the only one
    if (alphaOnly_) {
        pixels_[size_t(y) * width_ + x] = uint8_t(std::lround(std::clamp(c.a, 0.f, 1.f) * 255.f));
        return;
    }
    uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    p[0] = q(c.r);
    p[1] = q(c.g);
    p[2] = q(c.b);
    p[3] = q(c.a);
}

// Largest image side the game loads (GL ES 3.0 guarantees 2048; desktops 4096 or more).
constexpr int kMaxTextureSide = 4096;

std::shared_ptr<Texture> Texture::FromMemory(const uint8_t* data, size_t size, const std::string& name) {
    int w = 0, h = 0, n = 0;
    // The declared size is checked before decoding: a small file may claim gigabytes of pixels.
    if (size > size_t(INT32_MAX) || !stbi_info_from_memory(data, int(size), &w, &h, &n)) {
        Log::Error("Texture \"{}\": cannot decode image ({})", name,
                   stbi_failure_reason() ? stbi_failure_reason() : "not an image");
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
        Log::Error("Texture \"{}\": {}x{} is larger than {}x{}; not loaded", name, w, h, kMaxTextureSide, kMaxTextureSide);
        return nullptr;
    }
    stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    if (!px) {
        Log::Error("Texture \"{}\": cannot decode image ({})", name, stbi_failure_reason() ? stbi_failure_reason() : "?");
        return nullptr;
    }
    // Images are stored top row first; GL wants the bottom row first so that v=0 is the bottom.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&rgba[size_t(h - 1 - y) * w * 4], px + size_t(y) * w * 4, size_t(w) * 4);
    stbi_image_free(px);
    return std::make_shared<Texture>(w, h, std::move(rgba), name);
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path, const std::string& name) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        Log::Error("Texture \"{}\": file not found: {}", name, path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto t = FromMemory(bytes.data(), bytes.size(), name);
    if (t) {
        const int w = t->width_, h = t->height_;
        t->LetGoAfterUpload([path, name, w, h](std::vector<uint8_t>& out) {
            auto again = LoadFile(path, name);
            if (!again || again->width_ != w || again->height_ != h) return false;
            out = std::move(again->pixels_);
            return true;
        });
    }
    return t;
}

namespace {
std::shared_ptr<Texture> Radial(const char* name, int size, float (*profile)(float)) {
    std::vector<uint8_t> px(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel centres map to -1..1 on both axes, so the distance is 0 in the middle, 1 at
            // the edge midpoints and about 1.4 in the corners.
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float a = std::clamp(profile(std::sqrt(dx * dx + dy * dy)), 0.f, 1.f);
            uint8_t* p = &px[(size_t(y) * size + x) * 4];
            // Colour is white throughout and only alpha varies, so filtering never mixes in a dark
            // fringe.
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255.f + 0.5f);
        }
    auto t = std::make_shared<Texture>(size, size, std::move(px), name);
    // Clamping stops filtering from blending in the opposite edge. It is set before the first
    // Bind, which applies it during the upload.
    t->wrap = Texture::Wrap::Clamp;
    return t;
}
}  // namespace

std::shared_ptr<Texture> Texture::White() {
    // One instance is created on the first call and shared by all callers, so a change to it shows
    // everywhere.
    static auto t = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255}, "white");
    return t;
}

std::shared_ptr<Texture> Texture::SoftDisc() {
    static auto t = Radial("softdisc", 64, [](float r) {
        float k = 1.f - r;
        return k <= 0 ? 0.f : k * k * (3 - 2 * k);
    });
    return t;
}

std::shared_ptr<Texture> Texture::Glow() {
    static auto t = Radial("glow", 64, [](float r) {
        if (r >= 1) return 0.f;
        // At the centre this sums to 1.45, which Radial clamps to 1; halfway out only the halo is
        // left, about 0.11.
        float core = std::exp(-r * r * 40.f), halo = (1 - r) * (1 - r) * 0.45f;
        return core + halo;
    });
    return t;
}

std::vector<uint8_t> HalfSizeLevel(const uint8_t* src, int w, int h, int channels, int& outW, int& outH) {
    outW = std::max(1, w / 2);
    outH = std::max(1, h / 2);
    std::vector<uint8_t> dst(size_t(outW) * size_t(outH) * size_t(channels));
    // Each texel averages the 2 x 2 block it covers (a side of one pixel keeps its row or
    // column; an odd side leaves out its last one, as a box filter of the even part).
    for (int y = 0; y < outH; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < outW; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const uint8_t* a = src + (size_t(y0) * w + x0) * channels;
            const uint8_t* b = src + (size_t(y0) * w + x1) * channels;
            const uint8_t* c = src + (size_t(y1) * w + x0) * channels;
            const uint8_t* d = src + (size_t(y1) * w + x1) * channels;
            uint8_t* o = &dst[(size_t(y) * outW + x) * channels];
            for (int k = 0; k < channels; ++k) o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
    return dst;
}

namespace {
// Uploads levels 1.. of the image bound now (level 0 is already there); returns how many
// levels the texture has.
int UploadSmallerLevels(int w, int h, int channels, const std::vector<uint8_t>& base) {
    const GLenum format = channels == 1 ? GL_RED : GL_RGBA;
    const GLint internal = channels == 1 ? GL_R8 : GL_RGBA8;
    std::vector<uint8_t> level;
    const uint8_t* src = base.data();
    int levels = 1;
    while (w > 1 || h > 1) {
        int nw = 0, nh = 0;
        std::vector<uint8_t> next = HalfSizeLevel(src, w, h, channels, nw, nh);
        glTexImage2D(GL_TEXTURE_2D, levels, internal, nw, nh, 0, format, GL_UNSIGNED_BYTE, next.data());
        level = std::move(next);
        src = level.data();
        w = nw;
        h = nh;
        ++levels;
    }
    return levels;
}
}  // namespace

void Texture::Bind(int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    if (generation_ != gl::Generation()) {
        id_ = 0;
        uploaded_ = 0;
        generation_ = gl::Generation();
    }
    if (!id_) {
        glGenTextures(1, &id_);
        uploadedAlpha_ = false;
    }
    glBindTexture(GL_TEXTURE_2D, id_);
    if (uploaded_ != version_) {
        ++gl::Work().textureUploads;
        EnsurePixels();  // a new context after the image was let go
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (alphaOnly_) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
            const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
            // A coverage image before (3D text that took a colour) left its swizzle set.
            if (uploadedAlpha_) {
                const GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
                for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, identity[i]);
            }
        }
        uploadedAlpha_ = alphaOnly_;
        GLint wrapMode = wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
        // The smaller levels are made here rather than by glGenerateMipmap: a software
        // driver draws them with blits whose shaders it compiles first, which at start-up
        // costs far more than averaging the pixels.
        int levels = 1;
        const bool mip = mipmaps && filter == Filter::Linear;
        if (mip) levels = UploadSmallerLevels(width_, height_, alphaOnly_ ? 1 : 4, pixels_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        // A one-pixel image is sampled as the mipmapped ones are, so that it shares their
        // compiled state in the driver.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        filter == Filter::Nearest ? GL_NEAREST : (mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR);
        uploaded_ = version_;
        // An image that can be made again needs no copy here once the driver has its own.
        if (refill_) std::vector<uint8_t>().swap(pixels_);
    }
}

void Texture::ReleaseGpu() {
    // Deletes only in the generation that made the id; in a later one the same number could belong
    // to another texture.
    if (id_ && gl::ContextAlive() && generation_ == gl::Generation()) glDeleteTextures(1, &id_);
    id_ = 0;
    uploaded_ = 0;
}

// "img/fleche" -> assets/textures/img/fleche.png (a name may also carry its extension).
void RegisterTextureLoader() {
    Resources::RegisterLoader<Texture>([](const std::string& name) -> std::shared_ptr<Texture> {
        std::string rel = "textures/" + name;
        // Only a dot four characters from the end counts as an extension: "hero.jpg" is kept,
        // while "hero" becomes "hero.png".
        bool hasExt = name.size() > 4 && name[name.size() - 4] == '.';
        if (!hasExt) rel += ".png";
        auto path = Resources::AssetPath(rel);
        if (!path) {
            Log::Error("Texture \"{}\": invalid resource name", name);
            return nullptr;
        }
        return Texture::LoadFile(path->string(), name);
    });
}

}  // namespace wf
