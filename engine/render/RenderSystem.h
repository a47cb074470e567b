#pragma once
// Draws the scene once per frame: every enabled camera in depth order, then the GUI
// overlay. Does nothing without a GL device (pure headless runs).
#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"

namespace wf {

class Camera;

class RenderSystem : public EngineSystem {
public:
    int Order() const override { return 100; }  // after the GUI system has built its overlay
    void Init() override;
    void Shutdown() override;
    void OnSceneLoaded(Scene&, const nlohmann::json& settings) override;
    void OnSceneUnloading(Scene&) override;
    void Render() override;
    void EndGUI() override;

    // Figures of the last frame (all cameras and the overlay).
    static const RenderStats& LastStats();
    // Level-of-detail distance factor for terrains (quality settings: 0.5 coarse .. 2 fine).
    static void SetTerrainDetail(float f);
    static float TerrainDetail();
    // Resolution of the 3D view relative to the screen (0.5 .. 1; the overlay stays sharp).
    static void SetResolutionScale(float s);
    static float ResolutionScale();
    // The most pixels the 3D view may have in a window (0: no limit): a large window draws the
    // view at a lower scale so that it costs about what a small one does. Headless runs (and
    // their screenshots) ignore it and draw at the resolution scale, the same every time.
    static void SetPixelBudget(float pixels);
    static float PixelBudget();
    // The scale the 3D view of a `width` x `height` screen is drawn at: the resolution scale,
    // lowered to stay within the pixel budget when `windowed` (never below 0.5).
    static float SceneScale(int width, int height, bool windowed);

    // Draws the scene as `cam` sees it into the current viewport (used by Render()).
    void RenderCamera(Camera* cam, bool first);
};

}  // namespace wf
