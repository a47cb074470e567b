/*
 * Keeps a list of the living components of each kind here and makes the materials and textures
 * they are drawn with. Constructors and destructors keep the lists in step, so the raw pointers
 * handed out by the Registry functions stay valid only while their objects live. Textures and the
 * flare material are made on first request and then kept in the component. Text goes through a
 * rasteriser installed from outside, and its image is made again only when the text or its pixel
 * size changes.
 */
#include "engine/render/Effects.h"

#include <algorithm>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace wf {

namespace {
// Each T gets its own list, created on the first call, so a component built during static
// initialisation still finds it ready.
template <class T> std::vector<T*>& Reg() {
    static std::vector<T*> v;
    return v;
}
// Null until SetTextRasterizer is called. Install it before text is first asked for: a failed
// build is remembered and not tried again until the text or size changes.
TextRasterizer gRasterizer = nullptr;

// Whether an RGBA image is white wherever it is not fully transparent.
bool CoverageOnly(const std::vector<uint8_t>& rgba) {
    // The AND of the three colour bytes is 255 only when each of them is 255. Alpha is not looked
    // at, so a fully transparent pixel has to be white too.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if ((rgba[i] & rgba[i + 1] & rgba[i + 2]) != 255) return false;
    return true;
}
std::vector<uint8_t> Coverage(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> a(rgba.size() / 4);
    for (size_t i = 0; i < a.size(); ++i) a[i] = rgba[i * 4 + 3];
    return a;
}
}  // namespace

void SetTextRasterizer(TextRasterizer fn) { gRasterizer = fn; }

// ---------------- Billboard ----------------
Billboard::Billboard() { Reg<Billboard>().push_back(this); }
Billboard::~Billboard() { std::erase(Reg<Billboard>(), this); }
const std::vector<Billboard*>& Billboard::Registry() { return Reg<Billboard>(); }
void Billboard::Reflect(TypeBuilder<Billboard>& t) { t.Field("vertical", &Billboard::vertical); }

// ---------------- LensFlare ----------------
LensFlare::LensFlare() { Reg<LensFlare>().push_back(this); }
LensFlare::~LensFlare() { std::erase(Reg<LensFlare>(), this); }
const std::vector<LensFlare*>& LensFlare::Registry() { return Reg<LensFlare>(); }
void LensFlare::Reflect(TypeBuilder<LensFlare>& t) {
    t.Field("color", &LensFlare::color);
    t.Field("brightness", &LensFlare::brightness);
    t.Field("size", &LensFlare::size);
    t.Field("texture", &LensFlare::texture);
}
std::shared_ptr<Texture> LensFlare::glowTexture() {
    // The file name is read only until a texture is held; an empty name or a failed load falls
    // back to the built-in glow.
    if (!tex_) {
        if (!texture.empty()) tex_ = Resources::Load<Texture>(texture);
        if (!tex_) tex_ = Texture::Glow();
    }
    return tex_;
}
Material& LensFlare::flareMaterial() {
    if (!mat_) {
        mat_ = std::make_shared<Material>();
        mat_->name = "flare";
        mat_->unlit = true;
        mat_->additive = true;
        mat_->vertexColors = true;
        mat_->renderQueue = 1000;
        mat_->SetMainTexture(glowTexture());
    }
    return *mat_;
}

// ---------------- BlobShadow ----------------
BlobShadow::BlobShadow() { Reg<BlobShadow>().push_back(this); }
BlobShadow::~BlobShadow() { std::erase(Reg<BlobShadow>(), this); }
const std::vector<BlobShadow*>& BlobShadow::Registry() { return Reg<BlobShadow>(); }
void BlobShadow::Reflect(TypeBuilder<BlobShadow>& t) {
    t.Field("size", &BlobShadow::size);
    t.Field("color", &BlobShadow::color);
    t.Field("texture", &BlobShadow::texture);
    t.Field("lift", &BlobShadow::lift);
}
std::shared_ptr<Material> BlobShadow::BuildMaterial() {
    auto m = std::make_shared<Material>();
    m->name = "blob shadow";
    // Copied by value: changing the component's colour later does not reach a material already
    // built.
    m->color = color;
    m->unlit = true;
    m->transparent = true;
    m->doubleSided = true;
    std::shared_ptr<Texture> tex;
    if (!texture.empty()) tex = Resources::Load<Texture>(texture);
    m->SetMainTexture(tex ? tex : Texture::SoftDisc());
    return m;
}

// ---------------- TextMesh ----------------
TextMesh::TextMesh() { Reg<TextMesh>().push_back(this); }
TextMesh::~TextMesh() { std::erase(Reg<TextMesh>(), this); }
const std::vector<TextMesh*>& TextMesh::Registry() { return Reg<TextMesh>(); }
void TextMesh::Reflect(TypeBuilder<TextMesh>& t) {
    t.Field("text", &TextMesh::text);
    t.Field("color", &TextMesh::color);
    t.Field("characterSize", &TextMesh::characterSize);
    t.Field("fontSize", &TextMesh::fontSize);
    t.Field("font", &TextMesh::font);
    t.Field("anchor", &TextMesh::anchor);
    t.Field("faceCamera", &TextMesh::faceCamera);
}
std::shared_ptr<Material> TextMesh::BuildMaterial() {
    auto m = std::make_shared<Material>();
    m->name = "text";
    m->unlit = true;
    m->transparent = true;
    m->doubleSided = true;
    return m;
}

std::shared_ptr<Texture> TextMesh::textTexture(Vec2& sizeMetres) {
    // At least 8, so builtSize_ == 0 can stand for "not built yet" below.
    int px = std::clamp(fontSize, 8, 256);
    if (builtSize_ == 0 || builtText_ != text || builtSize_ != px) {
        // Noted before the attempt, so a failure is not repeated, or logged again, on each call.
        builtText_ = text;
        builtSize_ = px;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        if (text.empty() || !gRasterizer || !gRasterizer(text, font, px, w, h, rgba) || w <= 0 || h <= 0) {
            if (!text.empty() && !gRasterizer) Log::Warn("TextMesh \"{}\": no text rasteriser available", text);
            tex_.reset();
            metres_ = Vec2(0.f);
        } else {
            // The same Texture object is refilled when the text changes, so holders of the pointer
            // see the new image.
            if (!tex_) tex_ = std::make_shared<Texture>();
            tex_->wrap = Texture::Wrap::Clamp;
            // White text (no colour tags) is only its coverage: one byte a pixel instead of
            // four, on both sides of the upload, and the same texels.
            const bool white = CoverageOnly(rgba);
            if (white) tex_->SetAlphaPixels(w, h, Coverage(rgba));
            else tex_->SetPixels(w, h, std::move(rgba));
            // Drawn again from the text when needed; the driver keeps the image meanwhile.
            tex_->LetGoAfterUpload([t = text, f = font, px, w, h, white](std::vector<uint8_t>& out) {
                // Works on copies of the text and settings, not on this component, which may be
                // gone by then. An image of another size is refused, and coverage is extracted
                // again so the pixel format matches the first upload.
                int w2 = 0, h2 = 0;
                if (!gRasterizer || !gRasterizer(t, f, px, w2, h2, out) || w2 != w || h2 != h) return false;
                if (white) out = Coverage(out);
                return true;
            });
            // A line counts as 1.25 times the font size. With px 48 a line is 60 pixels, so a 240
            // x 60 image at characterSize 2 measures 8 x 2 metres.
            float lineH = float(px) * 1.25f;
            metres_ = Vec2(float(w) / lineH, float(h) / lineH) * characterSize;
        }
    }
    sizeMetres = metres_;
    return tex_;
}

}  // namespace wf

WF_COMPONENT(wf::Billboard)
WF_COMPONENT(wf::LensFlare)
WF_COMPONENT(wf::BlobShadow)
WF_COMPONENT(wf::TextMesh)
