/*
 * Leads cars round a closed loop by giving a car its next point once it comes within
 * changeDistance of the current one. Cars enter through Add, from a caller or from the scan of the
 * cars group, and a Runner then keeps the point index and the number of points passed. Laps are
 * that number divided by the size of the loop, so they count from where the car joined.
 */
#include "game/traffic/TrackLapDriver.h"

#include <algorithm>
#include <cmath>
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/CarAIControlLighto.h"

using namespace wf;

void TrackLapDriver::CollectPoints() {
    points_.clear();
    for (Transform* c : transform()->children()) points_.emplace_back(c);
    if (faceNextPoint && points_.size() > 1) {
        for (size_t i = 0; i < points_.size(); ++i) {
            Transform* p = points_[i].get();
            // The modulo makes the last point face the first.
            Transform* n = points_[(i + 1) % points_.size()].get();
            Vec3 d = n->position() - p->position();
            d.y = 0.f;
            // Points that coincide on the ground plane give no heading, so such a point keeps its
            // rotation.
            if (Vector3::Magnitude(d) > 1e-3f) p->SetRotation(Quaternion::LookRotation(d));
        }
    }
}

void TrackLapDriver::Start() {
    CollectPoints();
    if (points_.empty()) Log::Warn("TrackLapDriver on '{}' has no route points", gameObject()->name());
    PickUpCars();
}

Transform* TrackLapDriver::Point(int i) const {
    if (points_.empty()) return nullptr;
    int n = int(points_.size());
    // Wraps both ways: with 5 points, -1 gives 4 and 7 gives 2.
    return points_[size_t(((i % n) + n) % n)].get();
}

void TrackLapDriver::Add(CarAIControlLighto* ai) {
    if (!ai || points_.empty()) return;
    // A car already on the route keeps its progress, which lets PickUpCars offer the whole group
    // again.
    for (auto& r : runners_)
        if (r.ai.get() == ai) return;
    Transform* car = ai->transform();
    // Stays 0 when no point qualifies, so such a car heads for the first point.
    int best = 0;
    float bestDist = 1e30f;
    for (int i = 0; i < int(points_.size()); ++i) {
        Vec3 local = car->InverseTransformPoint(points_[size_t(i)]->position());
        float d = Vector3::Magnitude(local);
        if (local.z <= 0.f || d < changeDistance) continue;  // behind or too close
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    runners_.push_back({Ptr<CarAIControlLighto>(ai), best, 0});
    ai->SetTarget(points_[size_t(best)].get());
}

void TrackLapDriver::PickUpCars() {
    Transform* root = cars.get();
    if (!root) return;
    for (Transform* c : root->children()) {
        if (!c->gameObject()->activeInHierarchy()) continue;
        if (auto* ai = c->gameObject()->GetComponent<CarAIControlLighto>()) Add(ai);
    }
}

void TrackLapDriver::FixedUpdate() {
    if (points_.empty()) return;
    if (cars && size_t(cars->childCount()) != runners_.size()) PickUpCars();
    // Destroyed cars must go before the loops below, which dereference ai unchecked.
    std::erase_if(runners_, [](const Runner& r) { return !r.ai; });
    const int n = int(points_.size());
    for (auto& r : runners_) {
        CarAIControlLighto* ai = r.ai.get();
        Transform* p = points_[size_t(r.index)].get();
        if (!p) continue;
        // A car pulled off the route (target changed by someone else) is left alone.
        if (ai->target.get() != p) continue;
        if (Vector3::Distance(ai->transform()->position(), p->position()) < changeDistance) {
            r.index = (r.index + 1) % n;
            // Unlike index this never wraps: with 8 points, 17 passed is 2 laps.
            ++r.passed;
            ai->target = points_[size_t(r.index)].get();
        }
    }
    if (Trace::Enabled()) {
        // "track.<car>.laps", ".speed" (m/s), ".gear" for --trace.
        for (auto& r : runners_) {
            const std::string key = "track." + r.ai->gameObject()->name();
            Trace::Set(key + ".laps", r.passed / n);
            if (auto* car = r.ai->carController.get()) {
                Trace::Set(key + ".speed", std::round(double(car->CurrentSpeed()) * 100.0) / 100.0);
                Trace::Set(key + ".gear", car->GearNum());
            }
        }
    }
}

int TrackLapDriver::LapsOf(const CarAIControlLighto* ai) const {
    for (auto& r : runners_)
        if (r.ai.get() == ai) return points_.empty() ? 0 : r.passed / int(points_.size());
    return 0;
}

void TrackLapDriver::Reflect(TypeBuilder<TrackLapDriver>& t) {
    t.Field("cars", &TrackLapDriver::cars);
    t.Field("changeDistance", &TrackLapDriver::changeDistance);
    t.Field("faceNextPoint", &TrackLapDriver::faceNextPoint);
}

WF_COMPONENT(TrackLapDriver)
