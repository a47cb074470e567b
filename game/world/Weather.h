#pragma once
// The base look of a flight map and what missions do to it: mission lighting, fog changes,
// storm lightning, rain that follows the helicopter, the sky colours and a turning sky dome.
#include <string>
#include <vector>
#include "engine/core/Reflect.h"

namespace wf {
class AudioClip;
class AudioSource;
class Camera;
class Renderer;
}  // namespace wf

// One per map: restores the map's fog, ambient light and sun after every mission.
class fixWeather : public wf::Component {
public:
    wf::Color fogColor{0.68f, 0.78f, 0.88f, 1};
    float fogDensity = 0.002f;
    wf::Color ambientColor{0.42f, 0.45f, 0.5f, 1};
    int mapN = 1;
    wf::Ptr<wf::Camera> mainCamera;
    static inline bool changeFog = true;

    static void Reflect(wf::TypeBuilder<fixWeather>& t);
    void Awake() override;
    void Start() override;
    void fix();
    void ruinCam();
    // The map's instance (nullptr when the scene has none).
    static fixWeather* Current();
};

// In a mission's content: the mission's light, fog, ambient and sky colours.
class changeLighting : public wf::Component {
public:
    wf::Color directionLightColor{1, 1, 1, 1};
    wf::Color colorFog{0.5f, 0.5f, 0.55f, 1};
    wf::Color AmbientColor{0.3f, 0.3f, 0.35f, 1};
    wf::Color skyboxColor{0.6f, 0.6f, 0.65f, 1};
    std::vector<wf::Ptr<wf::Renderer>> skybox;
    wf::Ptr<wf::GameObject> skyboxObj;
    bool changeFog = true;

    static void Reflect(wf::TypeBuilder<changeLighting>& t);
    void Awake() override;
};

// On a mission object switched on and off: a fog colour and the lens-flare layer.
class changeFod : public wf::Component {
public:
    wf::Color fogcolor{0.5f, 0.5f, 0.5f, 1};
    bool enabl = true;
    bool firstCheck = false;

    static void Reflect(wf::TypeBuilder<changeFod>& t);
    void OnEnable() override;
};

// Storm lightning near the helicopter, with thunder and silent second flashes.
class LightningStrike : public wf::Component {
public:
    wf::Ptr<wf::GameObject> playerObj;
    wf::Ptr<wf::GameObject> mainLight;
    wf::Res<wf::AudioClip> storm1, storm2, storm3, storm4;
    float nextStrikeTimer = 0, skyboxLightTimer = 0;
    int dontPlay = 0;
    int strikes = 0;  // flashes so far (diagnostics and tests)

    static void Reflect(wf::TypeBuilder<LightningStrike>& t);
    void Start() override;
    void Update() override;
    void Strike();

private:
    wf::Res<wf::AudioClip> current_;
};

class UpdateRainPosition : public wf::Component {
public:
    wf::Ptr<wf::Transform> rainObj, targetObj;
    static void Reflect(wf::TypeBuilder<UpdateRainPosition>& t);
    void Update() override;
};

// On the sky box: publishes its renderers so the lightning can brighten the sky.
class ColorioBox : public wf::Component {
public:
    std::vector<wf::Ptr<wf::Renderer>> mt;
    static inline std::vector<wf::Ptr<wf::Renderer>> mts;
    bool cleroFlags = false;
    wf::Ptr<wf::Camera> mainCam;

    static void Reflect(wf::TypeBuilder<ColorioBox>& t);
    void Awake() override;
    void OnEnable() override;
    // Sets the colour property on every published sky renderer ("_Color" also tints the
    // engine's own sky dome).
    static void SetColorsSky(const std::string& name, wf::Color col);
};

// A slowly turning sky dome drawn by its own camera behind the listed cameras.
class RealSky : public wf::Component {
public:
    float skySpeed = 0.5f;
    bool syncSky = true;
    std::vector<wf::Ptr<wf::Camera>> cameras;
    int skyBoxLayer = 8;
    wf::Ptr<wf::Camera> skyCamera;

    static void Reflect(wf::TypeBuilder<RealSky>& t);
    void Awake() override;
    void Update() override;

private:
    bool rotating_ = false;
};
