// A small diagnostic component for scenes used by automation tests: it moves its object,
// counts key presses and publishes what it sees to the trace.
#include "engine/core/Reflect.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"

namespace wf {

class TraceProbe : public Component {
public:
    std::string key = "probe";
    Vec3 velocity{0, 0, 1};
    float jitter = 0.f;  // random wander per second (uses the seeded generator)
    int presses = 0;
    int fixedSteps = 0;

    static void Reflect(TypeBuilder<TraceProbe>& t) {
        t.Field("key", &TraceProbe::key).Field("velocity", &TraceProbe::velocity).Field("jitter", &TraceProbe::jitter);
    }
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override {
        Vec3 p = transform()->position() + velocity * Time::deltaTime();
        if (jitter > 0) p += Random::insideUnitSphere() * jitter * Time::deltaTime();
        transform()->SetPosition(p);
        if (Input::GetKeyDown(KeyCode::Space)) ++presses;
        Trace::Set(key + ".pos", {p.x, p.y, p.z});
        Trace::Set(key + ".presses", presses);
        Trace::Set(key + ".fixedSteps", fixedSteps);
        Trace::Set(key + ".touches", Input::touchCount());
    }
};

}  // namespace wf

WF_COMPONENT(wf::TraceProbe)
