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

    // Draws the scene as `cam` sees it into the current viewport (used by Render()).
    void RenderCamera(Camera* cam, bool first);
};

}  // namespace wf
