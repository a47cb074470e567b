#pragma once
// Textures: RGBA8 pixels kept on the CPU side (so headless runs can still read sizes and
// generated images), uploaded to GL on first use. Loaded by name from
// assets/textures/<name>.png through Resources::Load<Texture>.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Math.h"

namespace wf {

class Texture {
public:
    enum class Wrap { Repeat, Clamp };
    enum class Filter { Linear, Nearest };

    Texture() = default;
    Texture(int w, int h, std::vector<uint8_t> rgba, std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The image, read back from its file first when it was let go after upload.
    const std::vector<uint8_t>& pixels() const {
        EnsurePixels();
        return pixels_;
    }
    // Whether the image is held in memory now (see LetGoAfterUpload).
    bool holdsPixels() const { return !pixels_.empty(); }
    // Makes the image again, the same size and kind, into `out`; false when it cannot.
    using Refill = std::function<bool(std::vector<uint8_t>& out)>;
    // The pixels may be let go once the GL side has them: `refill` makes them again when
    // something reads them or a new context needs them. Images loaded from files do this by
    // themselves; any change to the pixels in memory ends it.
    void LetGoAfterUpload(Refill refill) { refill_ = std::move(refill); }
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Replaces the image (dimensions may change); re-uploaded on next use.
    void SetPixels(int w, int h, std::vector<uint8_t> rgba);
    // A white image whose only channel is its coverage, one byte a pixel (glyph pages): a
    // quarter of the memory of RGBA on both sides of the upload. Reads as (1, 1, 1, a).
    void SetAlphaPixels(int w, int h, std::vector<uint8_t> alpha);
    bool alphaOnly() const { return alphaOnly_; }
    void Apply() { ++version_; }

    Wrap wrap = Wrap::Repeat;
    Filter filter = Filter::Linear;
    bool mipmaps = true;

    // Decodes a PNG/JPEG/TGA file; nullptr (and a logged error) when it cannot be read.
    static std::shared_ptr<Texture> LoadFile(const std::string& path, const std::string& name);
    static std::shared_ptr<Texture> FromMemory(const uint8_t* data, size_t size, const std::string& name);

    // Built-in images used when nothing else is given.
    static std::shared_ptr<Texture> White();
    static std::shared_ptr<Texture> SoftDisc();  // radial falloff, for particles and blob shadows
    static std::shared_ptr<Texture> Glow();      // sharper core with a wide halo, for flares

    // GPU side (needs a current context).
    void Bind(int unit);
    void ReleaseGpu();

private:
    void EnsurePixels() const;

    std::string name_;
    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    Refill refill_;  // while set, the pixels are exactly what it makes
    bool alphaOnly_ = false;
    bool uploadedAlpha_ = false;  // what the GL texture holds now
    uint32_t version_ = 1, uploaded_ = 0;
    uint32_t id_ = 0;
    unsigned generation_ = 0;
};

// The next smaller mipmap level of an image of `channels` bytes a pixel: each side halved
// (at least 1), each texel the rounded average of the 2 x 2 block it covers.
std::vector<uint8_t> HalfSizeLevel(const uint8_t* src, int w, int h, int channels, int& outW, int& outH);

// Registers the "textures/<name>.png" loader with Resources (done by the render system).
void RegisterTextureLoader();

}  // namespace wf
