#pragma once
// The GL side of drawing: shader programs, render state and the draw calls the render
// system issues. Exists only while a GL context does (windowed runs and headless runs that
// take screenshots); otherwise RenderDevice::Get() is null and nothing is drawn, while the
// components keep simulating exactly the same.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace wf {

enum class FogMode { Off = 0, Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct LightData {
    Vec3 position{0.f};
    float range = 10.f;
    Vec3 color{1.f};  // already multiplied by the intensity
    Vec3 direction{0, 0, 1};
    bool spot = false;
    float cosOuter = 0.f, cosInner = 0.f;
};

// Everything about the world's light and air for one camera pass.
struct Environment {
    Vec3 ambient{0.35f, 0.38f, 0.42f};
    Vec3 sunDirection = glm::normalize(Vec3(0.3f, -0.8f, 0.5f));  // the way the light travels
    Vec3 sunColor{1.0f, 0.96f, 0.88f};
    FogMode fogMode = FogMode::Off;
    Vec3 fogColor{0.7f, 0.75f, 0.8f};
    float fogStart = 0.f, fogEnd = 300.f, fogDensity = 0.01f;
    std::vector<LightData> lights;  // point and spot lights, the nearest first (at most 8 used)
    Vec3 skyTop{0.24f, 0.46f, 0.78f}, skyHorizon{0.7f, 0.8f, 0.9f};  // what water reflects
    float time = 0.f;                                               // seconds, for waves
};

// The ground under the water, for its depth tint and shore foam: a height texture (value
// in alpha) over the world's XZ plane.
struct WaterDepth {
    std::shared_ptr<Texture> texture;  // null: no ground anywhere under the water
    Vec4 worldToUV{0.f};               // u = x * s.x + s.z, v = z * s.y + s.w
    float base = 0.f, range = 1.f;     // height = base + value * range
};

// The sky's cloud layer.
struct CloudLayer {
    std::shared_ptr<Texture> texture;  // null: clear sky
    float cover = 0.f, scale = 0.35f;
    Vec2 drift{0.f};  // texture offset now
};

struct RenderStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int culled = 0;
};

class RenderDevice {
public:
    static constexpr int kMaxLights = 8;
    // The device of the current context, or null when running without GL.
    static RenderDevice* Get();
    // Creates the device for the context current on this thread; false when the context
    // cannot run our shaders (the error is logged).
    static bool Create();
    static void Destroy();

    ~RenderDevice();

    void BeginFrame(int width, int height);
    // The 3D view may be drawn at a fraction of the screen's resolution and stretched to it
    // (slow devices); the overlay is always drawn at full resolution. 1 draws directly.
    void BeginScene(float resolutionScale);
    void EndScene();
    // Viewport in pixels from the bottom-left corner.
    void SetViewport(int x, int y, int w, int h);
    void Clear(bool color, bool depth, Color c);
    void SetCamera(const Mat4& view, const Mat4& proj, Vec3 cameraPosition);
    void SetEnvironment(const Environment& env);
    void SetWaterDepth(WaterDepth d) { waterDepth_ = std::move(d); }
    void SetClouds(CloudLayer c) { clouds_ = std::move(c); }
    // How the sea is drawn: 0 its plain colour (the fast quality level), 1 with moving waves,
    // sun glitter, the depth tint and the shore foam.
    void SetWaterDetail(int level) { waterDetail_ = level; }

    void DrawMesh(Mesh& mesh, const Material& mat, const Mat4& model);
    // Many copies of one mesh with one material; each has its own transform and colour
    // (which replaces the material's colour).
    struct Instance {
        Mat4 model;
        Vec4 color;
    };
    void DrawInstanced(Mesh& mesh, const Material& mat, const Instance* instances, int count, bool mirrored = false);
    // Vertices already in world space (particles, flares, 3D text quads).
    void DrawDynamic(const std::vector<Vertex>& verts, const std::vector<uint32_t>& indices, const Material& mat,
                     bool depthWrite = false);
    // Background gradient at the far plane: call after the opaque objects (it fills the
    // pixels they left) and before transparent ones.
    void DrawSky(Vec3 top, Vec3 horizon, Vec3 ground, Color tint);

    // Screen-space coloured/textured triangles (pixels, top-left origin) for the GUI.
    struct GuiVertex {
        Vec2 pos;
        Vec2 uv;
        Vec4 color;
    };
    void BeginGui(int width, int height);
    void DrawGui(const std::vector<GuiVertex>& verts, Texture* tex, const Rect* clip);
    void EndGui();

    // Reads the back buffer (after drawing, before swapping), top row first, RGBA8.
    bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);

    const RenderStats& stats() const { return stats_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    RenderDevice() = default;
    bool Init();
    struct Program;
    // `radius`: how far the drawn geometry reaches from its centre, in metres; huge
    // surfaces are fogged per pixel.
    Program* ApplyMaterialState(const Material& mat, bool instanced, float radius = 0.f);
    // A program per set of what its pixels do (each linked program costs the driver memory).
    enum VariantBits {
        kDistort = 4, kRefr = 8, kCutoff = 32, kLights = 64, kTex = 128, kFogShift = 10, kWater = 4096, kFogPixel = 16384
    };
    // What a draw switches on in its program by uniforms.
    enum SwitchBits { kInstanced = 1, kVColor = 2, kLit = 4, kMetric = 8, kAdditive = 16 };
    Program* MainVariant(int key);
    Program* UseMain(int key);

    std::unique_ptr<Program> sky_, skyClouds_, gui_;
    std::unordered_map<int, std::unique_ptr<Program>> variants_;
    Program* current_ = nullptr;
    Environment env_;
    WaterDepth waterDepth_;
    CloudLayer clouds_;
    int waterDetail_ = 1;
    unsigned camVersion_ = 1, envVersion_ = 1;
    std::shared_ptr<Mesh> skyQuad_;
    uint32_t dynVao_ = 0, dynVbo_ = 0, dynEbo_ = 0;
    size_t dynVboCap_ = 0, dynEboCap_ = 0;
    uint32_t guiVao_ = 0, guiVbo_ = 0, instVbo_ = 0;
    size_t instCap_ = 0;
    uint32_t sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneW_ = 0, sceneH_ = 0, fullW_ = 0, fullH_ = 0;
    bool scaled_ = false;
    size_t guiVboCap_ = 0;
    Mat4 view_{1.f}, proj_{1.f}, viewProj_{1.f};
    Vec3 camPos_{0.f};
    RenderStats stats_;
    int width_ = 0, height_ = 0;
};

}  // namespace wf
