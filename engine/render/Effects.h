#pragma once
// Small drawn things: camera-facing billboards, lens-flare-like glows, ground blob shadows
// and 3D text.
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace wf {

// Turns the renderers of its object towards the camera while drawing (the transform itself
// is left alone). "vertical" keeps them upright and only turns them about Y.
class Billboard : public Component {
public:
    bool vertical = false;
    Billboard();
    ~Billboard() override;
    static void Reflect(TypeBuilder<Billboard>& t);
    static const std::vector<Billboard*>& Registry();
};

// A glow that stays the same size on screen, drawn additively at its object's position by
// cameras whose FlareLayer is enabled (or that have none). `brightness` (0 hides it) sets its
// strength (full from 1 up) and its size (growing with the square root).
class LensFlare : public Component {
public:
    Color color = Color::White();
    float brightness = 1.f;
    float size = 0.06f;  // half height on screen (fraction of half the screen) at brightness 1; grows with √brightness
    std::string texture;  // "" = a built-in glow
    LensFlare();
    ~LensFlare() override;
    static void Reflect(TypeBuilder<LensFlare>& t);
    static const std::vector<LensFlare*>& Registry();
    std::shared_ptr<Texture> glowTexture();
    Material& flareMaterial();

private:
    std::shared_ptr<Texture> tex_;
    std::shared_ptr<Material> mat_;
};

// A soft dark disc on the ground under its object: drawn on the object's local XZ plane
// (its up axis is the ground normal). The material's alpha is the darkness.
class BlobShadow : public Renderer {
public:
    Vec2 size{4.f, 4.f};
    Color color = Color(0, 0, 0, 0.5f);
    std::string texture;  // "" = a soft disc
    float lift = 0.03f;   // metres above the surface, against flicker
    BlobShadow();
    ~BlobShadow() override;
    static void Reflect(TypeBuilder<BlobShadow>& t);
    static const std::vector<BlobShadow*>& Registry();

protected:
    std::shared_ptr<Material> BuildMaterial() override;
};

// Text drawn in the world (marker titles): a quad `characterSize` metres per line in the
// object's local XY plane, readable from a camera looking along the object's +Z; with
// `faceCamera` it turns to the camera like a billboard.
class TextMesh : public Renderer {
public:
    std::string text;
    Color color = Color::White();
    float characterSize = 1.f;  // height of a line in metres
    int fontSize = 48;          // pixels per line in the texture
    std::string font = "Normal";
    std::string anchor = "middle_center";  // upper_left ... lower_right
    bool faceCamera = true;

    TextMesh();
    ~TextMesh() override;
    static void Reflect(TypeBuilder<TextMesh>& t);
    static const std::vector<TextMesh*>& Registry();

    // The texture holding the rendered text and its size in metres (rebuilt when text changes).
    std::shared_ptr<Texture> textTexture(Vec2& sizeMetres);

protected:
    std::shared_ptr<Material> BuildMaterial() override;

private:
    std::shared_ptr<Texture> tex_;
    std::string builtText_;
    int builtSize_ = 0;
    Vec2 metres_{0.f};
};

// Hook for the text module: rasterises a string to RGBA (white glyphs with alpha).
using TextRasterizer = bool (*)(const std::string& text, const std::string& font, int pixelSize, int& w, int& h,
                                std::vector<uint8_t>& rgba);
void SetTextRasterizer(TextRasterizer fn);

}  // namespace wf
