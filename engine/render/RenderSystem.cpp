/*
 * Draws the 3D view of each camera and then the GUI through the RenderDevice. A pass object sets
 * up view, clear and environment, gathers what the layer mask and culling tests let through into
 * an opaque and a transparent list, and draws opaque items, sky and transparent items in that
 * order. The lists are shared by all passes and hold raw pointers, so one camera must be drawn
 * before the next starts gathering. Terrain meshes and cut water planes are cached until the scene
 * unloads, glyph textures until shutdown. GUI quads are batched in the order they arrive.
 */
#include "engine/render/RenderSystem.h"
#include "engine/render/MeshFile.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Foliage.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TerrainMesh.h"
#include "engine/render/Texture.h"

#include "engine/terrain/Terrain.h"
#include "engine/gui/DrawList.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

namespace wf {

namespace {

RenderStats gStats;
float gTerrainDetail = 1.f;
float gResolutionScale = 1.f;
float gPixelBudget = 0.f;
// The pixel budget stops at half the width and height, a quarter of the pixels. SetResolutionScale
// has the same floor, so the budget can lower the chosen scale but never raise it.
constexpr float kMinSceneScale = 0.5f;

// n points into the view and has unit length, so dot(n, p) + d is the signed distance of p from
// the plane, positive inside.
struct Plane {
    Vec3 n;
    float d;
};
// Sphere rejects only what lies wholly behind one plane. A sphere outside near a corner of the
// view can still pass, which costs a draw but never drops something visible.
struct Frustum {
    Plane p[6];
    bool Sphere(Vec3 c, float r) const {
        for (auto& pl : p)
            if (glm::dot(pl.n, c) + pl.d < -r) return false;
        return true;
    }
};
Frustum FrustumFrom(const Mat4& vp) {
    Frustum f;
    Mat4 m = glm::transpose(vp);  // rows of vp as columns
    // A point is in view when -w <= x, y, z <= w in clip space. Each inequality, written with the
    // rows of the matrix, is a plane: x >= -w becomes (row3 + row0) . p >= 0. The order is left,
    // right, bottom, top, near, far.
    Vec4 rows[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) {
        // Dividing all four parts by the normal's length turns d into a distance in world units;
        // without it the comparison with a sphere's radius would mean nothing.
        float len = glm::length(Vec3(rows[i]));
        f.p[i] = {Vec3(rows[i]) / len, rows[i].w / len};
    }
    return f;
}

// One thing to draw in a pass: a mesh with its matrix, a slot in the pass's dyn_ when dynamic is
// not negative, or a ready list of copies when inst is set. Every pointer is borrowed and has to
// stay valid until the pass has drawn.
struct Item {
    Mesh* mesh = nullptr;
    const Material* mat = nullptr;
    Mat4 model{1.f};
    float dist = 0.f;
    int queue = 0;
    // Dynamic geometry (particles, flares, text) instead of a mesh.
    int dynamic = -1;
    // Set for opaque props, which DrawOpaque may merge with others of the same mesh and look.
    // Terrain chunks leave it false and are drawn one by one.
    bool instanced = false;
    // Instances gathered already (foliage): drawn as they are, in one call.
    const std::vector<RenderDevice::Instance>* inst = nullptr;
};

// Everything about a material's look except its main colour: materials that agree on it
// draw together as instances, each with its own colour.
uint64_t LookHash(const Material& m) {
    // Bytes are folded in one at a time by xor and multiply. A group is drawn with the material of
    // its first member, so a new Material field that changes the look must be mixed in here too,
    // or props that differ in it would all be drawn like that first one.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    int flags = (m.unlit ? 1 : 0) | (m.transparent ? 2 : 0) | (m.additive ? 4 : 0) | (m.doubleSided ? 8 : 0) |
                (m.vertexColors ? 16 : 0) | (m.water ? 32 : 0) | (m.metricUV ? 64 : 0);
    mix(&flags, sizeof flags);
    mix(&m.alphaCutoff, sizeof m.alphaCutoff);
    mix(&m.distortion, sizeof m.distortion);
    mix(&m.emission, sizeof m.emission);
    for (auto& [name, tp] : m.textures()) {
        if (!tp.texture) continue;
        // Textures count by address: two materials match only when they share the same texture
        // object. The slot name goes in as well, so the same texture used in another slot gives
        // another hash.
        const void* t = tp.texture.get();
        mix(name.data(), name.size());
        mix(&t, sizeof t);
        mix(&tp.offset, sizeof tp.offset);
        mix(&tp.scale, sizeof tp.scale);
    }
    return h;
}

// What was built from one terrain, with the id and heights version it was built from. A fresh
// entry has id 0 and an all-ones version, so that its first comparison finds it stale.
struct TerrainCache {
    int id = 0;
    uint64_t version = ~0ull;
    TerrainMesh mesh;
    WaterDepth depth;
};

// The terrain's heights as a texture for the water above it: 8 bits from 8 m below the
// water level to 2 m above (4 cm a step: a coarser step shows as a hard rim at the
// waterline), filtered between samples like the terrain's own triangles. Deeper water
// reads as 8 m, which is already the deep colour.
WaterDepth WaterDepthFor(const Terrain& t) {
    WaterDepth d;
    int res = t.resolution;
    // Fewer than two samples a side leave no spacing to divide by, and a short height array would
    // be read past its end. The empty result has no texture, which means no ground under the
    // water.
    if (res < 2 || t.heights.size() < size_t(res) * res) return d;
    Vec3 o = t.transform()->position();
    float level = o.y + t.waterLevel;
    d.base = level - 8.f;
    d.range = 10.f;
    // One channel (it reads as alpha): a quarter of an RGBA image on both sides of the upload.
    std::vector<uint8_t> px(size_t(res) * res);
    for (size_t i = 0; i < size_t(res) * res; ++i) {
        // With the water level at 20 m, base is 12 m: ground at the waterline gives (20 - 12) / 10
        // = 0.8, stored as 204. Ground above 22 m or below 12 m is clamped to 255 or 0.
        float v = std::clamp((o.y + t.heights[i] - d.base) / d.range, 0.f, 1.f);
        px[i] = uint8_t(std::lround(v * 255.f));
    }
    // The texture starts as a single texel only to have an object; SetAlphaPixels then gives it
    // the real size and data.
    d.texture = std::make_shared<Texture>(1, 1, std::vector<uint8_t>(4, 255), "terrain depth");
    d.texture->SetAlphaPixels(res, res, std::move(px));
    d.texture->wrap = Texture::Wrap::Clamp;
    d.texture->mipmaps = false;
    // res samples span res - 1 intervals. For a 100 m terrain at x = 0 with 101 samples, the
    // spacing is 1 m and x = 50 maps to (50 + 0.5) / 101 = 0.5, the middle of the texture.
    float sx = t.size.x / float(res - 1), sz = t.size.z / float(res - 1);
    // Sample i sits at origin + i * spacing, the texel centre at (i + 0.5) / res.
    d.worldToUV = Vec4(1.f / (sx * res), 1.f / (sz * res), (0.5f - o.x / sx) / res, (0.5f - o.z / sz) / res);
    return d;
}
// Keyed by the terrain's address. An address can be used again by a later object, which is why an
// entry also records the instance id.
std::unordered_map<const void*, TerrainCache>& Terrains() {
    static std::unordered_map<const void*, TerrainCache> m;
    return m;
}

// A water plane cut to what can be seen over the terrain, per renderer; rebuilt when the
// plane moves or the terrain's heights change.
struct WaterCut {
    Mat4 model{0.f};
    int terrainId = 0;
    uint64_t version = ~0ull;
    std::shared_ptr<Mesh> mesh;  // null: the whole plane
};
std::unordered_map<const void*, WaterCut>& WaterCuts() {
    static std::unordered_map<const void*, WaterCut> m;
    return m;
}

// Returns the mesh to draw for a water renderer: the plane itself, or its cut version. Only a mesh
// named "plane" is cut, and only against the first active terrain. The cut mesh belongs to the
// cache, so the pointer holds until that entry is rebuilt or the cache is cleared.
Mesh* VisibleWater(const MeshRenderer* r, Mesh* plane, const Mat4& model) {
    if (plane->name != "plane") return plane;
    Terrain* t = nullptr;
    for (Terrain* a : Terrain::activeTerrains())
        if (a->gameObject() && a->isActiveAndEnabled()) {
            t = a;
            break;
        }
    if (!t) return plane;
    // Runs before the heights and their version are read, so that the cut is made from finished
    // terrain.
    t->EnsureGenerated();
    WaterCut& cut = WaterCuts()[r];
    // The matrices are compared exactly, so a plane that moves every frame is cut again every
    // frame.
    if (cut.model != model || cut.terrainId != t->GetInstanceID() || cut.version != t->heightsVersion()) {
        cut.model = model;
        cut.terrainId = t->GetInstanceID();
        cut.version = t->heightsVersion();
        TerrainSource src;
        src.size = t->size;
        src.resolution = t->resolution;
        src.heights = &t->heights;
        cut.mesh = WaterOverTerrain(src, t->transform()->position(), model);
    }
    // A null cut is remembered like any other, so the whole plane is used without trying again
    // until something changes.
    return cut.mesh ? cut.mesh.get() : plane;
}
// One material serves all terrains. The detail texture is asked for once, on the first call, and
// the result is kept; if it was not found, grain stays off whatever the setting says.
std::shared_ptr<Material>& TerrainMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto t = std::make_shared<Material>();
        t->name = "terrain";
        t->vertexColors = true;
        return t;
    }();
    // Grain over the height and slope colours (the higher quality levels): the texture is
    // mid-grey on average, so the colour doubles it back.
    static std::shared_ptr<Texture> detail = Resources::Load<Texture>("world/terrain_detail");
    const bool grain = RenderSettings::terrainDetail && detail;
    // The material is touched only when the setting flips. Texture and colour must change
    // together: a grey of 0.5 times 2 gives back 1, while a doubled colour without the texture
    // would draw the terrain twice as bright.
    if (grain != (m->mainTexture() != nullptr)) {
        m->SetMainTexture(grain ? detail : nullptr);
        m->color = grain ? Color(2.f, 2.f, 2.f, 1.f) : Color::White();
    }
    return m;
}

Vec3 V3(Color c) { return {c.r, c.g, c.b}; }

// Layers outside 0..31 have no bit in the mask and count as visible; testing them first also
// avoids an invalid shift. Mask 5 shows layers 0 and 2 but not 1.
bool LayerVisible(int mask, int layer) { return layer < 0 || layer > 31 || (mask & (1 << layer)) != 0; }

Mat4 FacingModel(const Mat4& model, Quat camRot, bool vertical, Vec3 camPos) {
    Vec3 pos(model[3]);
    // The column lengths give the scale without the rotation, which is then replaced. Lengths are
    // never negative, so a mirrored object loses its mirroring when it faces the camera.
    Vec3 scale(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])));
    Quat r = camRot;
    if (vertical) {
        // Dropping the height difference leaves a turn about the Y axis only, so the object stays
        // upright. With the camera straight above or below, nothing is left to normalise, and the
        // identity rotation is used instead.
        Vec3 to = pos - camPos;
        to.y = 0;
        r = glm::length(to) > 1e-4f ? Quaternion::LookRotation(glm::normalize(to), Vec3(0, 1, 0)) : Quat(1, 0, 0, 0);
    }
    return glm::translate(Mat4(1.f), pos) * glm::mat4_cast(r) * glm::scale(Mat4(1.f), scale);
}

// Rasterises a string with the text module into white glyphs over transparency.
bool RasterizeText(const std::string& text, const std::string& font, int px, int& w, int& h, std::vector<uint8_t>& rgba) {
    // Returns false when there is nothing to draw or the image would be too large. The caller must
    // then ignore rgba, and also w and h, which may already have been set.
    TextSettings s;
    s.font = Font::Load(font);
    s.fontSize = px;
    s.richText = true;
    s.hAlign = 1;
    auto lay = LayoutText(text, s);
    if (!lay || lay->glyphs.empty()) return false;
    int pad = 2;
    w = int(std::ceil(lay->size.x)) + pad * 2;
    h = int(std::ceil(lay->size.y)) + pad * 2;
    if (w <= pad * 2 || h <= pad * 2 || w > 4096 || h > 4096) return false;
    rgba.assign(size_t(w) * h * 4, 0);
    // The transparent texels are white rather than black, so that filtering at the edge of a glyph
    // does not blend in a dark rim.
    for (size_t i = 0; i < size_t(w) * h; ++i) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    auto& atlas = GlyphAtlas::Instance();
    for (auto& g : lay->glyphs) {
        if (!g.face) continue;
        const AtlasGlyph& ag = atlas.Get(g.face, g.glyph, px, g.bold, g.italic);
        if (ag.page < 0) continue;
        const AtlasPage& page = atlas.Page(ag.page);
        // The layout position is on the baseline: the bearing moves it to the glyph bitmap's top
        // left corner, and the padding keeps the glyph off the image edge. Pixels that still fall
        // outside are skipped below.
        int ox = int(std::lround(g.x)) + ag.bearingX + pad;
        int oy = int(std::lround(g.y)) - ag.bearingY + pad;
        for (int y = 0; y < ag.height; ++y)
            for (int x = 0; x < ag.width; ++x) {
                int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                uint8_t cov = page.pixels[size_t(ag.y + y) * page.width + ag.x + x];
                // The texture's first row is its bottom (GL convention).
                uint8_t* p = &rgba[(size_t(h - 1 - ty) * w + tx) * 4];
                auto q = [](float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
                // Where glyph boxes overlap, the stronger coverage wins instead of the later glyph
                // erasing its neighbour with empty pixels. The stored alpha already includes the
                // colour's alpha: coverage 200 at alpha 0.5 is kept as 100.
                if (cov > p[3]) {
                    p[0] = q(g.color.r);
                    p[1] = q(g.color.g);
                    p[2] = q(g.color.b);
                    p[3] = uint8_t(cov * std::clamp(g.color.a, 0.f, 1.f));
                }
            }
    }
    return true;
}

// Glyph pages as coverage textures with the page version they show; freed with the renderer,
// while its GL context still exists.
std::vector<std::pair<uint64_t, std::shared_ptr<Texture>>>& GlyphPageTextures() {
    static std::vector<std::pair<uint64_t, std::shared_ptr<Texture>>> pages;
    return pages;
}
}  // namespace

// The counters are copied from the device after the scene and again after the GUI, so between
// those two points they lack the GUI's draws.
const RenderStats& RenderSystem::LastStats() { return gStats; }
void RenderSystem::SetTerrainDetail(float f) { gTerrainDetail = std::clamp(f, 0.1f, 8.f); }
float RenderSystem::TerrainDetail() { return gTerrainDetail; }
void RenderSystem::SetResolutionScale(float s) { gResolutionScale = std::clamp(s, 0.5f, 1.f); }
float RenderSystem::ResolutionScale() { return gResolutionScale; }
// Zero means no budget. Negative, infinite and NaN values all end up as zero, so a bad value
// switches the limit off rather than shrinking the view.
void RenderSystem::SetPixelBudget(float pixels) { gPixelBudget = std::isfinite(pixels) ? std::max(pixels, 0.f) : 0.f; }
float RenderSystem::PixelBudget() { return gPixelBudget; }

// Scale per side at which the 3D view is drawn. At 1920 x 1080, a budget of 1,000,000 pixels gives
// sqrt(1000000 / 2073600), about 0.69. The square root is there because the scale applies to both
// width and height. Without a window the budget is ignored, so screenshots do not depend on it.
float RenderSystem::SceneScale(int width, int height, bool windowed) {
    float scale = gResolutionScale;
    float pixels = float(std::max(width, 1)) * float(std::max(height, 1));
    if (windowed && gPixelBudget > 0.f && pixels * scale * scale > gPixelBudget)
        scale = std::max(kMinSceneScale, std::sqrt(gPixelBudget / pixels));
    return scale;
}

// The tuning values are globals that would otherwise keep what an earlier run set. The loaders
// have to be registered before a texture or mesh is loaded by name, and RasterizeText is reached
// only through the hook set here.
void RenderSystem::Init() {
    gTerrainDetail = 1.f;
    gResolutionScale = 1.f;
    gPixelBudget = 0.f;
    RegisterTextureLoader();
    MeshFile::RegisterLoader();
    RenderSettings::Reset();
    SetTextRasterizer(&RasterizeText);
}

// These containers are static and would otherwise be destroyed at program exit, after the GL
// context their meshes and textures belong to has gone.
void RenderSystem::Shutdown() {
    Terrains().clear();
    WaterCuts().clear();
    GlyphPageTextures().clear();
}

// A scene without a "render" block passes null, which still resets everything to the defaults.
void RenderSystem::OnSceneLoaded(Scene&, const nlohmann::json& settings) {
    RenderSettings::Apply(settings.is_object() && settings.contains("render") ? settings["render"] : nlohmann::json());
}

// Both caches are keyed by the addresses of scene objects, so their entries are of no use once
// those objects are destroyed.
void RenderSystem::OnSceneUnloading(Scene&) {
    Terrains().clear();
    WaterCuts().clear();
}

void RenderSystem::Render() {
    RenderDevice* dev = RenderDevice::Get();
    if (!dev || !Engine::Drawing()) return;
    // A minimised window may report a size of zero; at least one pixel keeps the aspect ratio and
    // the scale computation away from a division by zero.
    int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    dev->BeginFrame(w, h);
    dev->BeginScene(SceneScale(w, h, !Engine::IsHeadless()));
    auto cams = Camera::allCameras();
    if (cams.empty()) {
        // Without a camera no pass would clear the buffer, and old contents would stay on screen.
        dev->Clear(true, true, Color(0, 0, 0, 1));
    }
    bool first = true;
    for (Camera* c : cams) {
        // Cameras draw over one another in list order. Only the first is told to clear the colour
        // for flags that would otherwise keep what is there.
        RenderCamera(c, first);
        first = false;
    }
    dev->EndScene();
    gStats = dev->stats();
}

namespace {

// Dynamic geometry of one pass (particles, blob shadows, text, flares), in world space.
struct Dyn {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    const Material* mat;
};

// A quad centred on c with half axes ax, ay.
void Quad(Dyn& dd, Vec3 c, Vec3 ax, Vec3 ay, Vec3 n, Vec4 col) {
    // Indices start after the vertices already present, so several quads can share one Dyn: with
    // four vertices in it, the next quad gets 4, 5, 6, 4, 6, 7. Texture coordinate v = 0 is at the
    // -ay edge, in line with textures that store their bottom row first.
    uint32_t b = uint32_t(dd.v.size());
    dd.v.push_back({c - ax - ay, n, {0, 0}, col});
    dd.v.push_back({c + ax - ay, n, {1, 0}, col});
    dd.v.push_back({c + ax + ay, n, {1, 1}, col});
    dd.v.push_back({c - ax + ay, n, {0, 1}, col});
    dd.i.insert(dd.i.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// What one camera sees, gathered and drawn in steps: the view, the clear, the light and air,
// then what is drawn (props, terrain chunks, dynamic geometry), then the opaque pass front
// to back, the sky in what it left, and the transparent pass back to front.
class CameraPass {
public:
    // Lives for one camera in one frame. RenderCamera calls the steps in a fixed order, and each
    // relies on members filled by the earlier ones.
    CameraPass(Camera* cam, RenderDevice* dev) : cam_(cam), dev_(dev) {}

    // Has to run first: all culling, billboards and sorting use the camera position, rotation,
    // frustum and far clip stored here.
    void SetUpView() {
        int sw = dev_->width(), sh = dev_->height();
        // The camera's rect is in fractions of the target. On 1280 x 720, x = 0.5 and width = 0.5
        // give a viewport from 640, 640 wide, and an aspect of 640 / 720. The size is kept at one
        // pixel or more because the aspect divides by it.
        int vx = int(cam_->rect.x * sw), vy = int(cam_->rect.y * sh);
        int vw = std::max(1, int(cam_->rect.width * sw)), vh = std::max(1, int(cam_->rect.height * sh));
        dev_->SetViewport(vx, vy, vw, vh);
        Transform* ct = cam_->transform();
        camPos_ = ct->position();
        camRot_ = ct->rotation();
        Mat4 view = cam_->worldToCameraMatrix();
        Mat4 proj = cam_->ProjectionFor(float(vw) / float(vh));
        dev_->SetCamera(view, proj, camPos_);
        fr_ = FrustumFrom(proj * view);
        camRight_ = camRot_ * Vec3(1, 0, 0);
        camUp_ = camRot_ * Vec3(0, 1, 0);
        farClip_ = cam_->farClip;
    }

    void Clear(bool first) {
        switch (cam_->clearFlags) {
            // The sky fills every pixel the opaque pass leaves: only depth needs clearing.
            case CameraClearFlags::Skybox: dev_->Clear(false, true, RenderSettings::skyHorizon); break;
            case CameraClearFlags::SolidColor: dev_->Clear(true, true, cam_->clearColor); break;
            // Depth keeps the colour drawn by earlier cameras, so this one lies on top of them;
            // the first camera has nothing beneath it and clears colour too.
            case CameraClearFlags::Depth: dev_->Clear(first, true, cam_->clearColor); break;
            case CameraClearFlags::Nothing:
                if (first) dev_->Clear(true, true, cam_->clearColor);
                break;
        }
    }

    void SetUpEnvironment() {
        Environment env;
        env.ambient = V3(RenderSettings::ambientLight);
        // The sun from the settings goes in first, and GatherLights replaces it when it finds an
        // enabled directional light the camera can see.
        env.sunDirection = RenderSettings::sunDirection;
        env.sunColor = V3(RenderSettings::sunColor) * RenderSettings::sunIntensity;
        GatherLights(env);
        if (RenderSettings::fog) {
            env.fogMode = RenderSettings::fogMode;
            env.fogColor = V3(RenderSettings::fogColor);
            env.fogStart = RenderSettings::fogStartDistance;
            env.fogEnd = RenderSettings::fogEndDistance;
            env.fogDensity = RenderSettings::fogDensity;
            // What the far plane cuts away is already lost in the fog: a linear fog that would
            // end beyond it is drawn in to end there, keeping its shape.
            if (env.fogMode == FogMode::Linear && env.fogEnd > farClip_ && farClip_ > 0.f) {
                // The start is scaled before the end is overwritten, because the factor needs the
                // old end. Fog from 50 to 600 with a far clip of 300 is halved to 25..300.
                env.fogStart *= farClip_ / env.fogEnd;
                env.fogEnd = farClip_;
            }
        }
        env.skyTop = V3(RenderSettings::skyTop);
        // Under fog the water reflects the fog colour at the horizon. DrawSky still gets the real
        // horizon colour from the settings.
        env.skyHorizon = V3(RenderSettings::fog ? RenderSettings::fogColor : RenderSettings::skyHorizon);
        env.time = Time::time();
        dev_->SetEnvironment(env);
        // Takes away the depth texture left by the previous pass. CollectTerrain sets a new one,
        // so this must come before it; with no terrain in view of the mask the water stays without
        // ground.
        dev_->SetWaterDepth({});
        dev_->SetWaterDetail(RenderSettings::waterDetail);
        dev_->SetClouds(Clouds());
    }

    void CollectProps() {
        // Which objects turn to the camera.
        std::unordered_map<const GameObject*, bool> facing;
        // Collected up front so that the loop over the renderers finds an object's billboard with
        // one lookup. The value tells whether it turns about the vertical axis only.
        for (Billboard* b : Billboard::Registry())
            if (b->gameObject() && b->isActiveAndEnabled()) facing[b->gameObject()] = b->vertical;
        for (MeshRenderer* r : MeshRenderer::Registry()) {
            GameObject* go = r->gameObject();
            if (!go || !r->isActiveAndEnabled() || !Visible(go)) continue;
            MeshFilter* mf = r->filter();
            if (!mf) continue;
            Mat4 local;
            Mesh* mesh = mf->renderMesh(local);
            if (!mesh || mesh->indices.empty()) continue;
            // The facing rotation replaces the object's own, and the filter's local matrix is
            // applied after that, so an offset inside the mesh turns along with the object.
            Mat4 model = r->transform()->localToWorldMatrix();
            auto fit = facing.find(go);
            if (fit != facing.end()) model = FacingModel(model, camRot_, fit->second, camPos_);
            model = model * local;
            const Material* mat = r->sharedMaterial().get();
            // The sea under a whole map: only what can show over the land is drawn.
            if (mat->water) mesh = VisibleWater(r, mesh, model);
            const Bounds& b = mesh->bounds();
            Vec3 c = Vec3(model * Vec4(b.center(), 1.f));
            // The largest of the three axis scales keeps the sphere around the mesh when it is
            // stretched unevenly: radius 3 with scales 2, 1, 1 becomes 6.
            float s = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
            float rad = b.radius() * s;
            float d = glm::length(c - camPos_);
            // The distance is measured to the near side of the sphere, so a large object stays
            // while any part of it could be within range.
            if (d - rad > CullDistance(go->layer()) || !fr_.Sphere(c, rad)) {
                ++gStats.culled;
                continue;
            }
            Item it{mesh, mat, model, d, mat->renderQueue};
            // Only opaque props may be merged. Transparent ones must be drawn singly, or their
            // back to front order would be lost.
            it.instanced = !mat->isTransparent();
            (mat->isTransparent() ? transparent() : opaque()).push_back(it);
        }
    }

    void CollectTerrain() {
        for (Terrain* t : Terrain::activeTerrains()) {
            if (!t->gameObject() || !t->isActiveAndEnabled() || !Visible(t->gameObject())) continue;
            TerrainCache& cache = UpToDate(*t);
            // Set before the chunks are culled, so water in view is tinted correctly even when no
            // chunk of the terrain is drawn.
            dev_->SetWaterDepth(cache.depth);
            Vec3 origin = t->transform()->position();
            // Only the position is applied; a rotation or scale on the terrain's transform has no
            // effect on its chunks.
            Mat4 model = glm::translate(Mat4(1.f), origin);
            // The quality levels set the pixel error: 50 (fine) .. 200 (coarse), 100 normal.
            // Distances grow with the square root: the fine level's full detail out to 600 m
            // was a third of the triangles of a town view for what a few pixels show.
            float detail = gTerrainDetail * std::sqrt(100.f / std::max(t->heightmapPixelError, 1.f));
            float cd = CullDistance(t->gameObject()->layer());
            for (auto& ch : cache.mesh.chunks()) {
                Vec3 c = origin + ch.center;
                float d = glm::length(c - camPos_);
                if (d - ch.radius > cd || !fr_.Sphere(c, ch.radius)) {
                    ++gStats.culled;
                    continue;
                }
                // A pixel error of 50 gives a detail factor of sqrt(2), about 1.41, and 200 gives
                // about 0.71. The factor and the chunk's distance together pick the level.
                int level = cache.mesh.LevelFor(ch, d, detail);
                Mesh& m = cache.mesh.LevelMesh(ch, level);
                opaque().push_back({&m, TerrainMaterial().get(), model, d, 0});
            }
        }
    }

    // Foliage: per kind and level of detail one instanced draw, its copies gathered from the
    // visible cells nearest first (so the rasteriser's depth test skips what they hide).
    void CollectFoliage() {
        auto& batches = foliageBatches();
        // First batch still free. Each foliage object takes two per kind, and batches of earlier
        // objects must not be reused in the same pass, since queued items point into them.
        size_t used = 0;
        struct Near {
            float d;
            const Foliage::Cell* cell;
        };
        static std::vector<Near> visible;
        for (Foliage* f : Foliage::Registry()) {
            GameObject* go = f->gameObject();
            if (!go || !f->isActiveAndEnabled() || !Visible(go) || f->kinds().empty()) continue;
            const float limit = std::min(f->drawDistance, CullDistance(go->layer()));
            visible.clear();
            for (const Foliage::Cell& c : f->cells()) {
                // Distance to the near side of the cell's sphere, zero when the camera is inside
                // it.
                float d = std::max(0.f, glm::length(c.center - camPos_) - c.radius);
                if (d > limit || !fr_.Sphere(c.center, c.radius)) {
                    ++gStats.culled;
                    continue;
                }
                visible.push_back({d, &c});
            }
            std::sort(visible.begin(), visible.end(), [](const Near& a, const Near& b) { return a.d < b.d; });
            const size_t kinds = f->kinds().size();
            if (batches.size() < used + kinds * 2) batches.resize(used + kinds * 2);
            for (size_t k = 0; k < kinds * 2; ++k) {
                // clear keeps the memory of earlier frames. A nearest of -1 marks a batch that has
                // no plant yet.
                batches[used + k].inst.clear();
                batches[used + k].nearest = -1.f;
            }
            const auto& plants = f->plants();
            for (const Near& n : visible) {
                // Decided per cell, so all plants of a cell change between near and far mesh
                // together.
                const bool detailed = n.d <= f->nearDistance;
                const size_t count = f->DrawnCount(*n.cell, n.d);
                // Only the first count members are drawn, so their order within the cell decides
                // which plants vanish first as DrawnCount thins it out.
                for (size_t m = 0; m < count; ++m) {
                    uint32_t i = n.cell->members[m];
                    const Foliage::Plant& p = plants[i];
                    if (p.kind < 0 || size_t(p.kind) >= kinds) continue;
                    // A plant with a body follows it and disappears while the body is inactive; a
                    // plant without one is always drawn.
                    if (GameObject* body = p.body.get(); body && !body->activeInHierarchy()) continue;
                    const Foliage::Kind& kind = f->kinds()[p.kind];
                    const bool useNear = detailed || !kind.farMesh;
                    // Near batches sit at even offsets and far ones at odd: with used = 4, kind 1
                    // seen from afar goes to 4 + 2 + 1 = 7. A kind without a far mesh puts
                    // everything in its near batch.
                    Batch& b = batches[used + size_t(p.kind) * 2 + (useNear ? 0 : 1)];
                    // The cells are sorted, so the first plant to arrive carries the smallest
                    // distance, and that places the whole batch in the opaque order.
                    if (b.nearest < 0.f) b.nearest = n.d;
                    b.inst.push_back(f->instance(i));
                }
            }
            for (size_t k = 0; k < kinds * 2; ++k) {
                Batch& b = batches[used + k];
                if (b.inst.empty()) continue;
                const Foliage::Kind& kind = f->kinds()[k / 2];
                Mesh* mesh = (k % 2 == 0 || !kind.farMesh) ? kind.nearMesh.get() : kind.farMesh.get();
                if (!mesh || mesh->indices.empty()) continue;
                // The item's matrix is unused here, because each instance brings its own.
                Item it{mesh, &f->material(), Mat4(1.f), b.nearest, 0};
                it.inst = &b.inst;
                opaque().push_back(it);
            }
            used += kinds * 2;
        }
    }

    void CollectDynamic() {
        CollectParticles();
        CollectBlobShadows();
        CollectTexts();
        CollectFlares();
    }

    void DrawOpaque() {
        auto& opaque = this->opaque();
        // Front to back: the rasteriser skips the pixels already covered.
        std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.dist < b.dist; });
        // Props are grouped by mesh and look, each group one instanced draw, groups in the
        // order of their nearest member.
        struct Group {
            Mesh* mesh;
            const Material* mat;
            bool mirrored;
            float nearest;
            std::vector<RenderDevice::Instance> inst;
        };
        static std::vector<Group> groups;
        static std::unordered_map<uint64_t, size_t> groupOf;
        static std::vector<size_t> order;  // draw order: groups (tagged) and single items
        // groups keeps its entries and their vectors between passes; only the first groupCount
        // belong to this one. They are referred to by index, because adding a group can move the
        // array.
        size_t groupCount = 0;
        groupOf.clear();
        order.clear();
        for (size_t i = 0; i < opaque.size(); ++i) {
            Item& it = opaque[i];
            if (!it.instanced || it.inst) {
                // The lowest bit says what an entry is: item 5 is stored as 10, group 2 as 5.
                order.push_back(i << 1);
                continue;
            }
            // A negative determinant means the transform mirrors the mesh and reverses its
            // winding. One draw takes a single mirrored flag, so mirrored copies need a group of
            // their own.
            bool mirrored = glm::determinant(glm::mat3(it.model)) < 0;
            uint64_t key = LookHash(*it.mat) ^ (uint64_t(reinterpret_cast<uintptr_t>(it.mesh)) * 0x9E3779B97F4A7C15ull) ^
                           (mirrored ? 0x5bd1e995ull : 0);
            auto [g, fresh] = groupOf.try_emplace(key, groupCount);
            if (fresh) {
                if (groupCount == groups.size()) groups.emplace_back();
                Group& ng = groups[groupCount++];
                ng.mesh = it.mesh;
                ng.mat = it.mat;
                ng.mirrored = mirrored;
                ng.nearest = it.dist;
                ng.inst.clear();
                // Items come in front to back, so a group enters the order at the position of its
                // nearest member, and farther members join it without changing that.
                order.push_back((g->second << 1) | 1);
            }
            // LookHash leaves the main colour out, so it has to travel with each instance.
            Color c = it.mat->color;
            groups[g->second].inst.push_back({it.model, Vec4(c.r, c.g, c.b, c.a)});
        }
        for (size_t o : order) {
            if (o & 1) {
                Group& g = groups[o >> 1];
                dev_->DrawInstanced(*g.mesh, *g.mat, g.inst.data(), int(g.inst.size()), g.mirrored);
            } else {
                Item& it = opaque[o >> 1];
                if (it.inst) dev_->DrawInstanced(*it.mesh, *it.mat, it.inst->data(), int(it.inst->size()));
                else dev_->DrawMesh(*it.mesh, *it.mat, it.model);
            }
        }
    }

    void DrawSky() {
        if (cam_->clearFlags != CameraClearFlags::Skybox) return;
        dev_->DrawSky(V3(RenderSettings::skyTop), V3(RenderSettings::skyHorizon), V3(RenderSettings::skyGround),
                      RenderSettings::skyTint);
    }

    void DrawTransparent() {
        auto& transparent = this->transparent();
        // The queue decides first, then the farther item goes first so that nearer ones blend over
        // it. The sort is stable: equal items keep the order of collection, which avoids flicker
        // between frames.
        std::stable_sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            return a.dist > b.dist;
        });
        for (auto& it : transparent) {
            if (it.dynamic >= 0) dev_->DrawDynamic(dyn_[it.dynamic].v, dyn_[it.dynamic].i, *it.mat);
            else dev_->DrawMesh(*it.mesh, *it.mat, it.model);
        }
    }

private:
    struct Batch {
        std::vector<RenderDevice::Instance> inst;
        float nearest = -1.f;
    };
    // Kept from frame to frame so that their memory is reused.
    // A deque: growing it keeps the batches already pointed at by this pass's items.
    static std::deque<Batch>& foliageBatches() {
        static std::deque<Batch> v;
        return v;
    }
    static std::vector<Item>& opaque() {
        static std::vector<Item> v;
        return v;
    }
    static std::vector<Item>& transparent() {
        static std::vector<Item> v;
        return v;
    }

public:
    // Must run before the Collect steps of each camera. The lists are static, and entries left
    // from the previous pass would point to geometry that died with it.
    static void BeginCollecting() {
        opaque().clear();
        transparent().clear();
    }

private:
    bool Visible(const GameObject* go) const { return LayerVisible(cam_->cullingMask, go->layer()); }

    // A layer distance of zero or less means no special limit. With a far clip of 1000, a layer
    // set to 200 is culled at 200, and one set to 5000 at 1000.
    float CullDistance(int layer) const {
        float d = cam_->GetLayerCullDistance(layer);
        return d > 0.f ? std::min(d, farClip_) : farClip_;
    }

    // The sun (the first enabled directional light) and the nearest spot and point lights.
    void GatherLights(Environment& env) const {
        bool sunFound = false;
        std::vector<std::pair<float, LightData>> local;
        for (Light* l : Light::Registry()) {
            if (!l->gameObject() || !l->isActiveAndEnabled()) continue;
            if (!Visible(l->gameObject())) continue;
            Transform* t = l->transform();
            Vec3 col = V3(l->color) * l->intensity;
            if (l->lightType() == LightType::Directional) {
                // Further directional lights are ignored. The colour found here already includes
                // the light's own intensity and replaces the sunIntensity setting altogether.
                if (!sunFound) {
                    env.sunDirection = t->forward();
                    env.sunColor = col;
                    sunFound = true;
                }
                continue;
            }
            LightData d;
            d.position = t->position();
            d.range = l->range;
            d.color = col;
            d.direction = t->forward();
            d.spot = l->lightType() == LightType::Spot;
            // The cone angle is a full angle, the cosines belong to its half. For 60 degrees the
            // outer edge is cos 30, about 0.87, and full strength begins at 80 percent of that
            // angle, cos 24, about 0.91. The inner cosine is therefore the larger one.
            float half = glm::radians(std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f);
            d.cosOuter = std::cos(half);
            d.cosInner = std::cos(half * 0.8f);
            // Distance to the edge of the light's reach, negative when the camera is inside it, so
            // such lights sort first. A light whose sphere misses the view cannot touch a visible
            // pixel and is dropped before it takes one of the limited places.
            float dist = glm::length(d.position - camPos_) - d.range;
            if (dist > farClip_ || !fr_.Sphere(d.position, d.range)) continue;
            local.push_back({dist, d});
        }
        std::sort(local.begin(), local.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < local.size() && i < size_t(RenderDevice::kMaxLights); ++i) env.lights.push_back(local[i].second);
    }

    static CloudLayer Clouds() {
        CloudLayer cl;
        if (RenderSettings::clouds.empty()) return cl;
        static std::string loadedName;
        static std::shared_ptr<Texture> loaded;
        // The name is remembered even when loading fails, so a missing texture is logged once and
        // not searched for in every frame.
        if (loadedName != RenderSettings::clouds) {
            loadedName = RenderSettings::clouds;
            loaded = Resources::Load<Texture>(loadedName);
            if (!loaded) Log::Error("Sky: cloud texture \"{}\" not found; clear sky", loadedName);
        }
        cl.texture = loaded;
        cl.cover = RenderSettings::cloudCover;
        cl.scale = RenderSettings::cloudScale;
        Vec2 w = RenderSettings::cloudWind * Time::time();
        // Keeps only the fraction, which looks the same because the texture tiles, and stays
        // precise in long runs: after 1100 s at 0.004 the offset is 4.4 - 4 = 0.4. With negative
        // wind, -0.3 becomes 0.7.
        cl.drift = w - glm::floor(w);
        return cl;
    }

    // The terrain's chunk meshes and water-depth texture, rebuilt when its heights change.
    static TerrainCache& UpToDate(Terrain& t) {
        auto& cache = Terrains()[&t];
        // Generating may change the heights, so it has to happen before their version is compared
        // or stored.
        t.EnsureGenerated();
        if (cache.id == t.GetInstanceID() && cache.version == t.heightsVersion()) return cache;
        cache.id = t.GetInstanceID();
        cache.version = t.heightsVersion();
        TerrainSource src;
        src.size = t.size;
        src.resolution = t.resolution;
        src.heights = &t.heights;
        Vec3 origin = t.transform()->position();
        float spacing = t.spacing();
        Terrain* tp = &t;
        // Turns a grid sample into a world position for the terrain's own colouring. The depth
        // step is worked out from size.z, so terrains that are not square are coloured in the
        // right place; a single sample gives a step of zero instead of a division by zero.
        src.color = [tp, origin, spacing](int x, int z, float, Vec3) {
            return tp->ColorAt(origin.x + x * spacing,
                               origin.z + z * (tp->resolution > 1 ? tp->size.z / float(tp->resolution - 1) : 0.f));
        };
        cache.mesh.Build(src);
        cache.depth = WaterDepthFor(t);
        // Detail grain about every 12 m whatever the terrain's size.
        TerrainMaterial()->SetMainTextureScale({std::max(1.f, t.size.x / 12.f), std::max(1.f, t.size.z / 12.f)});
        return cache;
    }

    void AddDynamic(Dyn&& dd, float dist, int queue) {
        // The index is taken before the geometry is appended, so it names the slot filled on the
        // next line. An index stays right when dyn_ grows, where a pointer would not.
        transparent().push_back({nullptr, dd.mat, Mat4(1.f), dist, queue, int(dyn_.size())});
        dyn_.push_back(std::move(dd));
    }

    void CollectParticles() {
        for (ParticleSystem* ps : ParticleSystem::Registry()) {
            GameObject* go = ps->gameObject();
            if (!go || !ps->isActiveAndEnabled() || ps->particleCount() == 0 || !Visible(go)) continue;
            Vec3 p = ps->transform()->position();
            float d = glm::length(p - camPos_);
            // Particles spread away from their emitter, so the emitter's distance gets 50 units of
            // slack and no frustum test is made.
            if (d > CullDistance(go->layer()) + 50.f) continue;
            Dyn dd;
            ps->BuildQuads(camPos_, camRight_, camUp_, dd.v, dd.i);
            if (dd.i.empty()) continue;
            dd.mat = &ps->renderMaterial();
            // Reading dd.mat next to std::move is fine: the parameter is a reference, and the
            // contents move only inside AddDynamic.
            AddDynamic(std::move(dd), d, dd.mat->renderQueue);
        }
    }

    void CollectBlobShadows() {
        for (BlobShadow* bs : BlobShadow::Registry()) {
            GameObject* go = bs->gameObject();
            if (!go || !bs->isActiveAndEnabled() || !Visible(go)) continue;
            Transform* t = bs->transform();
            Vec3 up = t->up(), p = t->position() + up * bs->lift;
            float d = glm::length(p - camPos_);
            float r = std::max(bs->size.x, bs->size.y);
            if (d - r > CullDistance(go->layer()) || !fr_.Sphere(p, r)) continue;
            Dyn dd;
            Vec3 ls = t->lossyScale();
            // Lies flat in the object's own right and forward plane, with half of each size as the
            // half axis.
            Quad(dd, p, t->right() * (bs->size.x * 0.5f * ls.x), t->forward() * (bs->size.y * 0.5f * ls.z), up, Vec4(1.f));
            dd.mat = bs->sharedMaterial().get();
            // One queue lower than its material asks, so the shadow is drawn beneath other
            // transparent things of that queue, whatever their distance.
            AddDynamic(std::move(dd), d, dd.mat->renderQueue - 1);
        }
    }

    void CollectTexts() {
        for (TextMesh* tm : TextMesh::Registry()) {
            GameObject* go = tm->gameObject();
            if (!go || !tm->isActiveAndEnabled() || tm->text.empty() || !Visible(go)) continue;
            Transform* t = tm->transform();
            Vec3 p = t->position();
            float d = glm::length(p - camPos_);
            if (d > CullDistance(go->layer())) continue;
            Vec2 size;
            std::shared_ptr<Texture> tex = tm->textTexture(size);
            if (!tex || size.x <= 0) continue;
            Vec3 ls = t->lossyScale();
            Quat rot = tm->faceCamera ? camRot_ : t->rotation();
            Vec3 rx = rot * Vec3(1, 0, 0), ry = rot * Vec3(0, 1, 0);
            Vec3 ax = rx * (size.x * 0.5f * ls.x), ay = ry * (size.y * 0.5f * ls.y);
            // Anchor: the point of the text block placed at the object.
            const std::string& a = tm->anchor;
            // Moves the quad's centre so that the named edge lands on the object. For a block of 2
            // x 1 at the origin, "upper left" puts the centre at (1, -0.5), which leaves the top
            // left corner at (0, 0). An axis that is not named stays centred.
            Vec3 c = p;
            if (a.find("left") != std::string::npos) c += ax;
            else if (a.find("right") != std::string::npos) c -= ax;
            if (a.find("upper") != std::string::npos) c -= ay;
            else if (a.find("lower") != std::string::npos) c += ay;
            // Tested only now, because the anchor can move the block well away from the object's
            // position.
            if (!fr_.Sphere(c, glm::length(ax) + glm::length(ay))) continue;
            Dyn dd;
            Quad(dd, c, ax, ay, rot * Vec3(0, 0, -1), Vec4(1.f));
            Material* m = tm->material();
            // Written again in each pass, so a change of text or colour shows at once, and colour
            // or main texture set on this material by other means is lost.
            m->color = tm->color;
            m->SetMainTexture(tex);
            dd.mat = m;
            AddDynamic(std::move(dd), d, dd.mat->renderQueue);
        }
    }

    // Flares: only for cameras whose flare layer is on (or that have none).
    void CollectFlares() {
        FlareLayer* fl = cam_->GetComponent<FlareLayer>();
        if (fl && !fl->enabled()) return;
        // Half the view's height at distance 1. Multiplying by it and by the distance below makes
        // a flare keep its size on screen near or far.
        float tanHalf = std::tan(glm::radians(std::clamp(cam_->fieldOfView, 1.f, 179.f) * 0.5f));
        for (LensFlare* f : LensFlare::Registry()) {
            GameObject* go = f->gameObject();
            if (!go || !f->isActiveAndEnabled() || f->brightness <= 0.f || !Visible(go)) continue;
            Vec3 p = f->transform()->position();
            Vec3 to = p - camPos_;
            float d = glm::length(to);
            // The second test drops flares behind the camera or closer than the near plane.
            if (d > farClip_ || glm::dot(to, camRot_ * Vec3(0, 0, 1)) <= cam_->nearClip) continue;
            // Pulled a little towards the camera so the fixture it sits in does not hide it.
            Vec3 c = p - to / std::max(d, 1e-4f) * std::min(d * 0.1f, 1.5f);
            // Measured again after the pull, so that moving the quad closer does not enlarge it on
            // screen. Size 0.1 at brightness 4 gives about 0.1 * 2 = 0.2 of half the view's
            // height; brightness counts for the size only up to 16, a factor of 4.
            float dc = glm::length(c - camPos_);
            // Brighter flares grow, but gently: a beacon pulsing up to 6 stays a glow, not a wall.
            float half = f->size * std::sqrt(std::min(f->brightness, 16.f)) * dc * tanHalf;
            Dyn dd;
            Vec4 col(f->color.r, f->color.g, f->color.b, std::min(1.f, f->color.a * f->brightness));
            Quad(dd, c, camRight_ * half, camUp_ * half, -(camRot_ * Vec3(0, 0, 1)), col);
            dd.mat = &f->flareMaterial();
            // The fixed queue puts flares after transparent items of lower queues. They are sorted
            // by the true distance, not the pulled one.
            AddDynamic(std::move(dd), d, 1000);
        }
    }

    Camera* cam_;
    RenderDevice* dev_;
    Vec3 camPos_{0.f}, camRight_{1, 0, 0}, camUp_{0, 1, 0};
    Quat camRot_{1, 0, 0, 0};
    Frustum fr_{};
    float farClip_ = 1000.f;
    // Owns the geometry that the transparent items refer to by index; it lives as long as the
    // pass, which covers the drawing.
    std::vector<Dyn> dyn_;
};

}  // namespace

// The order matters. The environment step clears the water depth that the terrain step sets,
// gathering must be complete before the lists are sorted and drawn, and the sky has to fill the
// gaps before anything transparent blends over it.
void RenderSystem::RenderCamera(Camera* cam, bool first) {
    CameraPass pass(cam, RenderDevice::Get());
    pass.SetUpView();
    pass.Clear(first);
    pass.SetUpEnvironment();
    CameraPass::BeginCollecting();
    pass.CollectProps();
    pass.CollectTerrain();
    pass.CollectFoliage();
    pass.CollectDynamic();
    pass.DrawOpaque();
    pass.DrawSky();
    pass.DrawTransparent();
}
// Draws the finished GUI list over the scene. The statistics are refreshed even when there is
// nothing to draw.
void RenderSystem::EndGUI() {
    RenderDevice* dev = RenderDevice::Get();
    if (!dev || !Engine::Drawing()) return;
    const DrawList& dl = GuiDrawList();
    if (dl.quads.empty()) {
        gStats = dev->stats();
        return;
    }
    int w = dev->width(), h = dev->height();
    dev->BeginGui(w, h);
    // Glyph pages as coverage textures (white, coverage in alpha), refreshed when they change.
    auto& pages = GlyphPageTextures();
    // Gives the texture for an atlas page, uploading it again only when the page's version has
    // moved on. A page number the atlas does not have gives null, and the quad is skipped.
    auto pageTexture = [&](int i) -> Texture* {
        auto& atlas = GlyphAtlas::Instance();
        if (i < 0 || i >= atlas.PageCount()) return nullptr;
        if (int(pages.size()) <= i) pages.resize(size_t(i) + 1);
        AtlasPage& pg = atlas.Page(i);
        auto& slot = pages[size_t(i)];
        // A new slot holds version 0, which a real page could have too, so the missing texture is
        // tested separately.
        if (!slot.second || slot.first != pg.version) {
            if (!slot.second) {
                slot.second = std::make_shared<Texture>();
                slot.second->wrap = Texture::Wrap::Clamp;
                slot.second->mipmaps = false;
            }
            slot.second->SetAlphaPixels(pg.width, pg.height, pg.pixels);
            // The atlas keeps the page: its copy here is only needed again for a new context.
            slot.second->LetGoAfterUpload([i, w = pg.width, h = pg.height](std::vector<uint8_t>& out) {
                auto& atlas = GlyphAtlas::Instance();
                if (i >= atlas.PageCount() || atlas.Page(i).width != w || atlas.Page(i).height != h) return false;
                out = atlas.Page(i).pixels;
                return true;
            });
            slot.first = pg.version;
        }
        return slot.second.get();
    };
    // Consecutive quads with the same texture and clip go in one draw.
    std::vector<RenderDevice::GuiVertex> verts;
    Texture* curTex = nullptr;
    Rect curClip;
    bool open = false;
    // Draws with the current texture and clip, so it must be called before either is changed and
    // once more after the loop for the last batch.
    auto flush = [&] {
        if (!verts.empty()) dev->DrawGui(verts, curTex, &curClip);
        verts.clear();
    };
    // Quads are never reordered to make larger batches, because later ones must cover earlier
    // ones.
    for (const DrawQuad& q : dl.quads) {
        Texture* tex = nullptr;
        bool flipV = false;
        if (q.source == QuadSource::Texture) {
            tex = const_cast<Texture*>(q.texture);
            flipV = true;  // our textures keep their bottom row first
        }
        else if (q.source == QuadSource::FontPage) {
            tex = pageTexture(q.fontPage);
            if (!tex) continue;
        }
        // The open flag makes the first quad start a batch even if its texture is null, as curTex
        // is at the start.
        if (!open || tex != curTex || !(q.clip == curClip)) {
            flush();
            curTex = tex;
            curClip = q.clip;
            open = true;
        }
        float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.z, v1 = q.uv.w;
        // The GUI counts v from the top, so v = 0.25 becomes 0.75 in a texture stored bottom row
        // first. Glyph pages are uploaded as the atlas keeps them, top row first, and need no
        // flip.
        if (flipV) {
            v0 = 1.f - v0;
            v1 = 1.f - v1;
        }
        Vec4 col(q.color.r, q.color.g, q.color.b, q.color.a);
        // The corners are transformed here rather than by the device, so quads with different
        // transforms can share one draw.
        Vec2 p0 = dl.Apply(q.transform, {q.rect.x, q.rect.y});
        Vec2 p1 = dl.Apply(q.transform, {q.rect.xMax(), q.rect.y});
        Vec2 p2 = dl.Apply(q.transform, {q.rect.xMax(), q.rect.yMax()});
        Vec2 p3 = dl.Apply(q.transform, {q.rect.x, q.rect.yMax()});
        RenderDevice::GuiVertex a{p0, {u0, v0}, col}, b{p1, {u1, v0}, col}, c{p2, {u1, v1}, col}, d{p3, {u0, v1}, col};
        verts.insert(verts.end(), {a, b, c, a, c, d});
    }
    flush();
    dev->EndGui();
    gStats = dev->stats();
}

}  // namespace wf

WF_SYSTEM(wf::RenderSystem)
