#pragma once
// CPU particle systems for dust, water spray, fire, smoke, sparks, rain and explosions.
// Simulated in Update with the scaled frame time (so pausing freezes them), in headless runs
// too; drawn as camera-facing quads, one draw per system.
#include <string>
#include <vector>
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace wf {

struct Particle {
    Vec3 position{0.f};  // world space, or local to the system when simulated in local space
    Vec3 velocity{0.f};
    float age = 0.f, lifetime = 1.f;
    float size = 1.f;
    float rotation = 0.f, angularVelocity = 0.f;
    Color color = Color::White();
};

class ParticleSystem : public Component {
public:
    // ---- main ----
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.f;
    int maxParticles = 1000;
    Vec2 startLifetime{1.5f, 2.5f};  // random between x and y
    Vec2 startSpeed{2.f, 4.f};
    Vec2 startSize{0.5f, 1.f};
    Vec2 startRotation{0.f, 360.f};  // degrees
    Vec2 angularVelocity{0.f, 0.f};  // degrees per second
    Color startColor = Color::White();
    float gravityModifier = 0.f;  // times 9.81 m/s² downwards
    float drag = 0.f;             // fraction of speed lost per second
    std::string simulationSpace = "local";  // "local" | "world"
    // ---- emission ----
    bool enableEmission = true;
    float emissionRate = 10.f;  // particles per second while emitting
    int burstCount = 0;         // emitted at once at the start of every loop
    // ---- shape ----
    std::string shapeType = "cone";  // "cone" | "sphere" | "hemisphere" | "box" | "point"
    float shapeAngle = 25.f;         // cone half angle, degrees
    float shapeRadius = 0.5f;
    Vec3 shapeBox{1.f};
    // ---- over lifetime ----
    std::vector<Color> colorOverLifetime;  // evenly spaced keys multiplied with the start colour
    AnimationCurve sizeOverLifetime;       // size multiplier by normalised age (empty = 1)
    float endSizeMultiplier = 1.f;         // used when the curve is empty
    // ---- look ----
    std::string texture;  // "" = a soft disc
    bool additive = false;
    bool lit = false;
    float stretch = 0.f;  // > 0: quads stretched along the velocity (rain, sparks)

    ParticleSystem();
    ~ParticleSystem() override;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    void Play();
    void Stop(bool clear = false);  // stops emitting; live particles finish unless clear
    void StopEmitting() { Stop(false); }
    void Pause();
    void Clear();
    void Emit(int count);
    void Simulate(float dt);  // advances the simulation (called by Update)

    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return playing_ && enableEmission; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    float time() const { return time_; }
    bool worldSpace() const { return simulationSpace == "world"; }
    const std::vector<Particle>& particles() const { return particles_; }

    void SetEmissionEnabled(bool on) { enableEmission = on; }
    void SetEmissionRate(float r) { emissionRate = r; }

    Material& renderMaterial();
    static const std::vector<ParticleSystem*>& Registry();
    // Appends camera-facing quads for the live particles (world space).
    void BuildQuads(Vec3 camPos, Vec3 camRight, Vec3 camUp, std::vector<Vertex>& verts,
                    std::vector<uint32_t>& indices) const;

private:
    void EmitOne();
    Color ColorAt(float t) const;
    std::vector<Particle> particles_;
    float time_ = 0.f, emitAccumulator_ = 0.f;
    bool playing_ = false, paused_ = false, burstDone_ = false;
    std::shared_ptr<Material> material_;
    uint64_t rng_ = 0;
    float Rand01();
    float RandRange(Vec2 r) { return r.x + (r.y - r.x) * Rand01(); }
};

}  // namespace wf
