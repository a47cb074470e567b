/*
 * Simulates particles on the CPU and turns the live ones into quads. Update feeds the frame time
 * to Simulate, which first ages, moves and removes particles and then, while playing, emits new
 * ones through Emit and EmitOne. Particles are stored in world space or in the system's local
 * space depending on simulationSpace; gravity, spawning and BuildQuads each convert accordingly,
 * so these three must agree. Play and Stop control emission only: particles already alive keep
 * moving until their lifetime ends, unless they are cleared or the system is paused.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace wf {

namespace {
std::vector<ParticleSystem*>& Systems() {
    static std::vector<ParticleSystem*> v;
    return v;
}
constexpr float kGravity = 9.81f;
}  // namespace

ParticleSystem::ParticleSystem() { Systems().push_back(this); }
ParticleSystem::~ParticleSystem() { std::erase(Systems(), this); }
const std::vector<ParticleSystem*>& ParticleSystem::Registry() { return Systems(); }

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startRotation", &ParticleSystem::startRotation);
    t.Field("angularVelocity", &ParticleSystem::angularVelocity);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("drag", &ParticleSystem::drag);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("enableEmission", &ParticleSystem::enableEmission);
    t.Field("emissionRate", &ParticleSystem::emissionRate);
    t.Field("burstCount", &ParticleSystem::burstCount);
    t.Field("shapeType", &ParticleSystem::shapeType);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("shapeBox", &ParticleSystem::shapeBox);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    t.Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier);
    t.Field("texture", &ParticleSystem::texture);
    t.Field("additive", &ParticleSystem::additive);
    t.Field("lit", &ParticleSystem::lit);
    t.Field("stretch", &ParticleSystem::stretch);
    t.Method("Play", &ParticleSystem::Play);
    // Bound to StopEmitting, which takes no argument, so a reflected "Stop" lets live particles
    // finish.
    t.Method("Stop", &ParticleSystem::StopEmitting);
    t.Method("Clear", &ParticleSystem::Clear);
    t.Method("Pause", &ParticleSystem::Pause);
}

float ParticleSystem::Rand01() {
    // SplitMix64: effects draw from their own stream so that gameplay randomness does not
    // depend on how many particles were shown.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but never reaches
    // 1.
    return float(z >> 40) / float(1ull << 24);
}

void ParticleSystem::Awake() {
    // Seeding from the instance ID gives each system its own sequence, so identical effects side
    // by side do not move in step.
    rng_ = 0x1234567ull + uint64_t(GetInstanceID()) * 7919ull;
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    // A hidden system shows nothing when it comes back.
    particles_.clear();
}

// On a system that is already playing this only lifts a pause; the clock and the burst start over
// only after a stop or a finished one-shot. Live particles are kept either way.
void ParticleSystem::Play() {
    if (!playing_) {
        time_ = 0.f;
        burstDone_ = false;
        emitAccumulator_ = 0.f;
    }
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    if (clear) particles_.clear();
}

// Leaves playing_ set: Simulate returns early while paused, which freezes motion, ageing and
// emission until Play or Stop.
void ParticleSystem::Pause() { paused_ = true; }
void ParticleSystem::Clear() { particles_.clear(); }

// Works whether or not the system is playing. Particles beyond maxParticles are dropped, not
// postponed, and a negative maximum counts as zero.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && int(particles_.size()) < std::max(0, maxParticles); ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    if (int(particles_.size()) >= std::max(0, maxParticles)) return;
    Particle p;
    Vec3 pos(0.f), dir(0, 1, 0);
    auto onSphere = [&] {
        // Equal slices of height on a sphere have equal area, so a uniform z with a uniform angle
        // covers it without crowding the poles.
        float z = RandRange({-1.f, 1.f}), a = Rand01() * 6.2831853f, r = std::sqrt(std::max(0.f, 1 - z * z));
        return Vec3(r * std::cos(a), z, r * std::sin(a));
    };
    if (shapeType == "sphere" || shapeType == "hemisphere") {
        dir = onSphere();
        if (shapeType == "hemisphere") dir.y = std::fabs(dir.y);
        // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a draw
        // of 0.125 gives half the radius.
        pos = dir * shapeRadius * std::cbrt(Rand01());
    } else if (shapeType == "box") {
        // Centred on the origin, with shapeBox as full dimensions; the direction stays at local
        // +Y.
        pos = (Vec3(Rand01(), Rand01(), Rand01()) - 0.5f) * shapeBox;
    } else if (shapeType == "point") {
        dir = onSphere();
    } else {  // cone opening along local +Y from a disc of shapeRadius
        // Area grows with the square of the radius, hence the root: a draw of 0.25 lands at half
        // the radius.
        float a = Rand01() * 6.2831853f, rr = shapeRadius * std::sqrt(Rand01());
        pos = Vec3(rr * std::cos(a), 0, rr * std::sin(a));
        float half = glm::radians(std::clamp(shapeAngle, 0.f, 90.f));
        // Directions spread evenly over the cone's cap; points nearer the rim lean outwards.
        float cosT = 1 - Rand01() * (1 - std::cos(half));
        float sinT = std::sqrt(std::max(0.f, 1 - cosT * cosT));
        // Reusing the position's angle tilts the direction away from the axis on the side where
        // the particle starts. At the centre there is no such side, so a new angle is drawn.
        float b = shapeRadius > 0 && rr > 0 ? a : Rand01() * 6.2831853f;
        dir = Vec3(sinT * std::cos(b), cosT, sinT * std::sin(b));
    }
    Vec3 vel = dir * RandRange(startSpeed);
    // World-space particles are converted once at birth, so later movement of the system does not
    // drag them along.
    if (worldSpace() && transform()) {
        Transform* t = transform();
        pos = t->TransformPoint(pos);
        vel = t->TransformDirection(vel);
    }
    p.position = pos;
    p.velocity = vel;
    // The minimum keeps the division of age by lifetime in BuildQuads away from zero.
    p.lifetime = std::max(0.01f, RandRange(startLifetime));
    p.size = std::max(0.f, RandRange(startSize));
    p.rotation = glm::radians(RandRange(startRotation));
    p.angularVelocity = glm::radians(RandRange(angularVelocity));
    p.color = startColor;
    particles_.push_back(p);
}

Color ParticleSystem::ColorAt(float t) const {
    if (colorOverLifetime.empty()) return Color::White();
    if (colorOverLifetime.size() == 1) return colorOverLifetime[0];
    // With three keys and t = 0.75, x is 1.5, which blends keys 1 and 2 halfway. At t = 1, x is 2
    // and the limit on i keeps the pair at 1 and 2 with full weight on the last.
    float x = Mathf::Clamp01(t) * float(colorOverLifetime.size() - 1);
    size_t i = std::min(size_t(x), colorOverLifetime.size() - 2);
    return Color::Lerp(colorOverLifetime[i], colorOverLifetime[i + 1], x - float(i));
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// Emission comes after the movement pass, so new particles have age 0 and stay at their spawn
// point until the next step.
void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0.f) return;
    // Age and move the live particles.
    Vec3 g(0, -kGravity * gravityModifier, 0);
    // Gravity points down in the world, so a rotated local system needs it expressed in its own
    // axes.
    if (!worldSpace() && transform()) g = transform()->InverseTransformDirection(g);
    // Clamped so that a long step stops a particle instead of reversing it: drag 4 with dt 0.5
    // would give -1.
    float keep = std::max(0.f, 1.f - drag * dt);
    // Survivors move down to index w, which never passes i, so the array is compacted in place and
    // keeps its order.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        particles_[w++] = p;
    }
    particles_.resize(w);

    if (!playing_) return;
    float prev = time_;
    time_ += dt;
    // Covers the first loop after Play; later loops burst at the wrap below.
    if (!burstDone_ && burstCount > 0) {
        Emit(burstCount);
        burstDone_ = true;
    }
    float dur = std::max(0.01f, duration);
    float emitTime = dt;
    if (time_ >= dur) {
        if (looping) {
            // The overshoot carries into the next loop: a time of 5.02 with duration 5 continues
            // at 0.02. A step spanning several loops still bursts once here.
            time_ = std::fmod(time_, dur);
            if (burstCount > 0) Emit(burstCount);
        } else {
            // Only the part of the step before the end emits: from 4.98 with dt 0.05 and duration
            // 5, that is 0.02 seconds.
            emitTime = std::max(0.f, dur - prev);
            playing_ = false;  // one-shot: no more emission, the live ones finish
        }
    }
    if (enableEmission && emissionRate > 0.f) {
        // Carries fractions between steps. At 10 per second and dt 0.016 each step adds 0.16, so
        // the seventh reaches 1.12, emits one and keeps 0.12.
        emitAccumulator_ += emissionRate * emitTime;
        int n = int(emitAccumulator_);
        emitAccumulator_ -= float(n);
        Emit(n);
    }
}

Material& ParticleSystem::renderMaterial() {
    if (!material_) {
        material_ = std::make_shared<Material>();
        material_->name = "particles";
        material_->unlit = !lit;
        material_->transparent = true;
        material_->additive = additive;
        // Each particle's colour reaches the shader through the vertices that BuildQuads writes.
        material_->vertexColors = true;
        std::shared_ptr<Texture> tex;
        if (!texture.empty()) {
            tex = Resources::Load<Texture>(texture);
            if (!tex) Log::Error("ParticleSystem on \"{}\": texture \"{}\" not found", gameObject() ? gameObject()->name() : "?", texture);
        }
        material_->SetMainTexture(tex ? tex : Texture::SoftDisc());
    }
    // Refreshed on every call, so additive can change at run time; lit and texture are read only
    // when the material is created.
    material_->additive = additive;
    return *material_;
}

void ParticleSystem::BuildQuads(Vec3 camPos, Vec3 camRight, Vec3 camUp, std::vector<Vertex>& verts,
                                std::vector<uint32_t>& indices) const {
    if (particles_.empty()) return;
    Mat4 toWorld = !worldSpace() && transform() ? transform()->localToWorldMatrix() : Mat4(1.f);
    bool local = !worldSpace() && transform();
    float scale = 1.f;
    // A quad has one size for both directions, so a non-uniform scale is reduced to its largest
    // axis.
    if (local) scale = std::max({transform()->lossyScale().x, transform()->lossyScale().y, transform()->lossyScale().z});
    // Back to front for blended smoke; additive glows need no order.
    std::vector<std::pair<float, const Particle*>> order;
    order.reserve(particles_.size());
    for (auto& p : particles_) {
        Vec3 wp = local ? Vec3(toWorld * Vec4(p.position, 1)) : p.position;
        // The negated squared distance sorts the farthest first: a particle 3 away has key -9 and
        // comes before one 1 away with -1.
        order.push_back({additive ? 0.f : -glm::dot(wp - camPos, wp - camPos), &p});
    }
    if (!additive)
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Vec3 fwd = glm::cross(camRight, camUp);
    for (auto& [key, pp] : order) {
        const Particle& p = *pp;
        float t = p.age / p.lifetime;
        float sizeMul = sizeOverLifetime.keys().empty() ? Mathf::LerpUnclamped(1.f, endSizeMultiplier, t)
                                                      : sizeOverLifetime.Evaluate(t);
        float half = 0.5f * p.size * sizeMul * scale;
        if (half <= 0.f) continue;
        Color c = p.color * ColorAt(t);
        Vec4 col(c.r, c.g, c.b, c.a);
        Vec3 center = local ? Vec3(toWorld * Vec4(p.position, 1)) : p.position;
        Vec3 ax, ay;
        if (stretch > 0.f) {
            // A w of 0 leaves out the translation, as a velocity has no position.
            Vec3 v = local ? Vec3(toWorld * Vec4(p.velocity, 0)) : p.velocity;
            // Removes the part of the velocity along the view axis, so a particle flying straight
            // at the camera is not stretched.
            Vec3 vp = v - fwd * glm::dot(v, fwd);
            float len = glm::length(vp);
            Vec3 dir = len > 1e-4f ? vp / len : camUp;
            // Only the length grows with speed: half 0.1, speed 10 and stretch 0.05 give 0.35,
            // while the width stays at 0.1. Rotation is not used in this mode.
            ay = dir * (half + len * stretch * 0.5f);
            ax = glm::normalize(glm::cross(fwd, dir)) * half;
        } else {
            float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            ax = (camRight * cs + camUp * sn) * half;
            ay = (camUp * cs - camRight * sn) * half;
        }
        // Indices start from the vertices already in the buffer, so quads can be appended after
        // other content.
        uint32_t b = uint32_t(verts.size());
        Vec3 n = -fwd;
        verts.push_back({center - ax - ay, n, {0, 0}, col});
        verts.push_back({center + ax - ay, n, {1, 0}, col});
        verts.push_back({center + ax + ay, n, {1, 1}, col});
        verts.push_back({center - ax + ay, n, {0, 1}, col});
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
}

}  // namespace wf

WF_COMPONENT(wf::ParticleSystem)
