/*
 * Searches for dry, level and uncluttered ground near a landing place and moves the object there
 * when it wakes. Awake gathers the siblings that are already placed, passes them to Search as
 * spots to keep clear of, and then stands its snapping children on the ground again. Because the
 * placed_ flag decides who counts as a neighbour, siblings that wake earlier have first choice.
 */
#include "game/core/LandingSpot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "game/world/Props.h"

using namespace wf;

void LandingSpot::Reflect(TypeBuilder<LandingSpot>& t) {
    t.Field("searchRadius", &LandingSpot::searchRadius).Field("footprint", &LandingSpot::footprint);
    t.Field("maxRise", &LandingSpot::maxRise).Field("minAboveWater", &LandingSpot::minAboveWater);
}

bool LandingSpot::Cluttered(float x, float groundY, float z, float footprint) {
    // A helicopter needs its rotor's room: no tree, mast or wall over the spot.
    constexpr int kSolidScenery = ~((1 << 2) | (1 << 4) | (1 << 8) | (1 << 10) | (1 << 16));
    // The sphere's lowest point is 1 m above groundY, which keeps it off flat ground: a footprint
    // of 7 covers heights from 1 to 15 m.
    return Physics::CheckSphere({x, groundY + footprint + 1.f, z}, footprint, kSolidScenery, QueryTriggerInteraction::Ignore);
}

Vec2 LandingSpot::Search(float x, float z, float radius, float footprint, float maxRise, float minAboveWater,
                         const std::vector<Vec2>& taken, float spacing) {
    Terrain* t = Terrain::activeTerrain();
    if (!t) return {x, z};
    const float water = t->transform()->position().y + t->waterLevel;
    auto fits = [&](float px, float pz) {
        for (const Vec2& o : taken)
            if (glm::distance(o, Vec2(px, pz)) < spacing) return false;
        float lo = 1e9f, hi = -1e9f;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) {
                // Nine samples, at the centre, edges and corners, stand for the whole square.
                const float h = t->WorldHeight(px + i * footprint, pz + j * footprint);
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
        return lo > water + minAboveWater && hi - lo <= maxRise && !Cluttered(px, hi, pz, footprint);
    };
    if (fits(x, z)) return {x, z};
    // Rings of growing radius, 12 m apart, sampled every ~10 m of circumference.
    for (float r = 12.f; r <= radius; r += 12.f) {
        // At least 8 samples per ring: r = 12 gives int(7.5) = 7, raised to 8, while r = 24 gives
        // 15.
        const int n = std::max(8, int(2.f * 3.14159265f * r / 10.f));
        for (int k = 0; k < n; ++k) {
            const float a = 2.f * 3.14159265f * float(k) / float(n);
            const float px = x + r * std::cos(a), pz = z + r * std::sin(a);
            if (fits(px, pz)) return {px, pz};
        }
    }
    return {x, z};
}

void LandingSpot::Awake() {
    const Vec3 p = transform()->position();
    std::vector<Vec2> taken;
    if (Transform* parent = transform()->parent())
        for (Transform* c : parent->children())
            if (LandingSpot* other = c->gameObject()->GetComponent<LandingSpot>(); other && other != this && other->placed_) {
                const Vec3 q = c->position();
                taken.emplace_back(q.x, q.z);
            }
    const Vec2 s = Search(p.x, p.z, searchRadius, footprint, maxRise, minAboveWater, taken, spacing);
    float y = p.y;
    if (Terrain* t = Terrain::activeTerrain())
        y = std::max(t->WorldHeight(s.x, s.y), t->transform()->position().y + t->waterLevel);
    transform()->SetPosition({s.x, y, s.y});
    for (Transform* c : transform()->children())
        if (SnapToGround* snap = c->gameObject()->GetComponent<SnapToGround>()) snap->Awake();
    // Set last, so siblings waking later keep their spacing from the final position.
    placed_ = true;
}

WF_COMPONENT(LandingSpot)
