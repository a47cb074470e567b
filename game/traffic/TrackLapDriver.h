#pragma once
// A closed route for computer-driven cars: the children of this object, in order, are the
// route points. Every car under `cars` (an object whose children carry CarAIControlLighto)
// is handed the next point ahead and moved on to the following one as it comes close, so
// the cars drive laps. Used by the test track and by the car benchmarks.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class CarAIControlLighto;

class TrackLapDriver : public wf::Component {
public:
    wf::Ptr<wf::Transform> cars;  // parent of the driven cars (picked up as they appear)
    float changeDistance = 10.f;  // move on to the next point when closer than this
    bool faceNextPoint = true;    // turn every point towards the next one at start

    struct Runner {
        wf::Ptr<CarAIControlLighto> ai;
        int index = 0;  // current target point
        int passed = 0; // route points passed since the car joined
    };

    void Start() override;
    void FixedUpdate() override;
    // Puts a car on the route, aiming at the nearest point ahead of it.
    void Add(CarAIControlLighto* ai);
    int PointCount() const { return int(points_.size()); }
    wf::Transform* Point(int i) const;
    // Whole laps driven by a car (0 when it is not on the route).
    int LapsOf(const CarAIControlLighto* ai) const;
    const std::vector<Runner>& runners() const { return runners_; }

    static void Reflect(wf::TypeBuilder<TrackLapDriver>& t);

private:
    void CollectPoints();
    void PickUpCars();
    std::vector<wf::Ptr<wf::Transform>> points_;
    std::vector<Runner> runners_;
};
