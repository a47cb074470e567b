// The generated lanes of both flight maps lie on the roads: every few metres along every
// lane segment, straight down from the lane there is a road surface, a bridge deck or its ramp just
// under the waypoint height, never water, a house or a railing. Two kinds of way may leave
// the asphalt a little: the straight path across a junction cuts the corner of a right
// turn, and a turning loop at a road's end swings out over the verge; both stay on dry
// ground close to the road. A lane that leaves its bridge, crosses a lake on nothing or
// cuts across a field shows here with the waypoints it runs between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/MissionLaunch.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/traffic/Waypoint.h"
#include "game/world/MapBuilder.h"
#include "tests/traffic/TurningLoops.h"

using wf::Vec3;

namespace {
constexpr int kRoadProbeLayer = 30;  // unused by the game: the road surfaces made solid here
constexpr float kStep = 2.f;         // metres between samples along a segment
constexpr float kAbove = 0.5f;       // waypoints stand this far over the surface
// The surface may be this much off that height: the drawn strip's edges follow the ground
// at the kerbs, so where the ground dips across a wide road the asphalt stands up to about
// a metre over the ground the wheels roll on between them.
constexpr float kHeightSlack = 1.5f;
constexpr float kKerb = 0.75f;       // a lane across the inside of a bend may graze the verge
constexpr float kCornerCut = 4.f;    // a junction path: dry ground at most this far from a road
constexpr float kLoopVerge = 30.f;   // a turning loop: dry ground at most this far from a road

class LanesOnRoad : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        wf::Engine::Init(o);
        MissionLaunch::noTutorial = true;
        ASSERT_TRUE(wf::SceneManager::LoadSceneNow("FreeFlight" + std::to_string(GetParam())));
        wf::Engine::Frame(wf::Time::fixedDeltaTime());
        wf::GameObject* sys = wf::GameObject::Find("LightoFastTraffisys");
        ASSERT_NE(sys, nullptr);
        mgr = sys->GetComponent<LigtoFastTraffic>();
        ASSERT_NE(mgr, nullptr);
        mgr->maxCount = 0;
        // The road surfaces are drawn meshes only (the car wheels roll on the flattened
        // terrain under them): give the probe one collider made of all of them.
        std::vector<Vec3> verts;
        std::vector<int> tris;
        for (wf::MeshFilter* mf : wf::FindObjectsOfType<wf::MeshFilter>()) {
            if (mf->gameObject()->name() != "Surface") continue;
            auto mesh = mf->mesh();
            if (!mesh || mesh->name != "road") continue;
            const int base = int(verts.size());
            for (const auto& v : mesh->vertices) verts.push_back(mf->transform()->TransformPoint(v.position));
            for (uint32_t i : mesh->indices) tris.push_back(base + int(i));
        }
        ASSERT_FALSE(tris.empty()) << "no road surfaces in the map";
        wf::GameObject* probe = wf::GameObject::Create("RoadProbe");
        probe->SetLayer(kRoadProbeLayer);
        probe->AddComponent<wf::MeshCollider>()->SetMesh(std::move(verts), std::move(tris));
        wf::Engine::Frame(wf::Time::fixedDeltaTime());
        wf::GameObject* world = wf::GameObject::Find("World");
        ASSERT_NE(world, nullptr);
        builder = world->GetComponent<MapBuilder>();
        ASSERT_NE(builder, nullptr);
        sea = wf::GameObject::Find("Water")->transform()->position().y;
    }
    void TearDown() override {
        LigtoFastTraffic::ClearFlags();
        wf::Engine::Shutdown();
    }

    // Horizontal distance from (x, z) to the nearest road's edge (0 on a road).
    float FromRoad(float x, float z) const {
        float best = 1e9f;
        for (const auto& r : builder->roadLines())
            for (size_t i = 0; i + 1 < r.points.size(); ++i) {
                const wf::Vec2 a = r.points[i], ab = r.points[i + 1] - a, q(x, z);
                const float t = std::clamp(glm::dot(q - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.f, 1.f);
                best = std::min(best, std::max(0.f, glm::length(q - (a + ab * t)) - r.width * 0.5f));
            }
        return best;
    }

    // What is under a lane point: empty when it is road or deck at the lane's height with
    // nothing standing on it there (or, with `verge` > 0, dry ground at the lane's height
    // within `verge` metres of a road), else a short description. The terrain may show a
    // hand's breadth through the asphalt where the ground bulges across a road; the wheels
    // roll on the ground there anyway, so that still counts as road.
    std::string Under(Vec3 p, float verge) const {
        const float surface = p.y - kAbove;
        const auto hits = wf::Physics::RaycastAll(p + Vec3(0, 3, 0), wf::Vector3::down, 8.f,
                                                  (1 << kRoadProbeLayer) | (1 << 9), wf::QueryTriggerInteraction::Ignore);
        auto isRoad = [](const wf::RaycastHit& h) {
            const std::string& n = h.collider->gameObject()->name();
            return h.collider->gameObject()->layer() == kRoadProbeLayer || n == "Deck" || n == "Ramp";
        };
        const wf::RaycastHit* road = nullptr;
        const wf::RaycastHit* top = nullptr;
        for (const auto& h : hits) {
            if (isRoad(h) && std::fabs(h.point.y - surface) <= kHeightSlack && (!road || h.point.y > road->point.y)) road = &h;
            if (!top || h.point.y > top->point.y) top = &h;
        }
        std::ostringstream why;
        const bool ground = top && top->collider->gameObject()->name() == "Terrain";
        if (road) {
            if (isRoad(*top) || (ground && top->point.y < road->point.y + kHeightSlack)) return {};
            why << top->collider->gameObject()->name() << " on the road at y " << top->point.y;
        } else if (!top) {
            why << "nothing";
        } else if (ground && top->point.y < sea + 0.5f) {
            why << "water over the ground at y " << top->point.y;
        } else if (ground && verge > 0.f && std::fabs(top->point.y - surface) <= kHeightSlack &&
                   FromRoad(p.x, p.z) <= verge) {
            return {};
        } else {
            why << (isRoad(*top) ? "road surface" : top->collider->gameObject()->name()) << " at y " << top->point.y;
            if (ground) why << ", " << FromRoad(p.x, p.z) << " m from a road";
        }
        why << " (lane at " << surface << ")";
        return why.str();
    }

    LigtoFastTraffic* mgr = nullptr;
    MapBuilder* builder = nullptr;
    float sea = 0.f;
};

std::string Where(Vec3 p) {
    std::ostringstream os;
    os.precision(1);
    os << std::fixed << "(" << p.x << ", " << p.z << ")";
    return os.str();
}
}  // namespace

TEST_P(LanesOnRoad, EverySegmentAndJunctionPathIsOnARoadSurface) {
    struct Fault {
        std::string from, to, what;
        Vec3 at;
    };
    std::vector<Fault> faults;
    int samples = 0;
    auto check = [&](Waypoint* a, Waypoint* b, float verge) {
        const Vec3 pa = a->transform()->position(), pb = b->transform()->position();
        const int n = std::max(1, int(std::ceil(std::hypot(pb.x - pa.x, pb.z - pa.z) / kStep)));
        for (int k = 0; k < n; ++k) {
            const Vec3 p = pa + (pb - pa) * (float(k) / float(n));
            ++samples;
            if (std::string what = Under(p, verge); !what.empty()) {
                faults.push_back({a->gameObject()->name(), b->gameObject()->name(), what, p});
                return;  // one report per segment
            }
        }
    };
    for (auto& h : mgr->wayholders) {
        const int n = h->Count();
        for (int i = 0; i < n; ++i) {
            Waypoint* w = h->At(i);
            if (w->Turns.empty()) {
                Waypoint* next = h->At((i + 1) % n);
                // Out of a loop (sometimes straight into a junction close to the road's end) or
                // into one.
                const bool loop = turningloops::InLoop(h.get(), i) ||
                                  (next->Turns.empty() && turningloops::InLoop(h.get(), (i + 1) % n));
                check(w, next, loop ? kLoopVerge : kKerb);
            } else {
                // A junction waypoint is left through one of its exits, never along the
                // chain (at a road's end that would be the U-turn into the other lane).
                for (auto& t : w->Turns)
                    if (t) check(w, t.get(), kCornerCut);
            }
        }
    }
    ASSERT_GT(samples, 1000);
    std::ostringstream report;
    for (const Fault& f : faults) report << "\n  " << f.from << " -> " << f.to << " at " << Where(f.at) << ": " << f.what;
    EXPECT_TRUE(faults.empty()) << faults.size() << " lane segments leave the road:" << report.str();
}

INSTANTIATE_TEST_SUITE_P(BothMaps, LanesOnRoad, ::testing::Values(1, 2));
