// The built-in pilot's routine for the firefighting missions: end the opening shot with a tap,
// lift off until the bucket hangs clear, fly to the water mark and dip the bucket until it is
// full (counting the seconds it sits under the surface, as a player watches the gauge), take
// the stars on the way, then bring the bucket over each fire still burning, release the water
// (the second button) and hold it there until the flames die. An empty bucket goes back to the
// water; once every fire is out it lands on the blinking pad.
//
// It reads only what is on screen: the fires and their flames, the bucket and the water in it,
// the falling water, the stars, the water mark and the pad.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

Vec3 FlatV(Vec3 v) { return Vec3(v.x, 0.f, v.z); }
float FlatLen(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
Vec3 Clamp(Vec3 v, float max) {
    const float l = FlatLen(v);
    return l > max && l > 0.f ? FlatV(v) * (max / l) : FlatV(v);
}

GameObject* Child(GameObject* parent, const char* path) {
    if (!parent) return nullptr;
    Transform* t = parent->transform()->Find(path);
    return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
}

class FirefightPilot : public PilotRoutine {
public:
    const char* Name() const override { return "Firefight"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (started_ < 0.f) started_ = v.time;
        if (!tapped_ && v.time - started_ > 2.2f) {
            c.Tap({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.4f});
            tapped_ = true;
        }
        mission_ = PilotContext::Visible("Mission");
        if (!mission_) return;
        bucket_ = Child(mission_, "Sling/Bucket");

        GameObject* fire = NearestBurning(v);
        if (!fire) {
            StopReleasing(c);
            Land(c);
            return;
        }
        if (v.onGround || !bucket_) {
            // Up until the sling has unrolled under the hook.
            Note(c, "climb");
            if (!climb_) climb_ = std::make_unique<ClimbTo>(kRope + 8.f);
            c.Fly(*climb_);
            return;
        }
        const bool hasWater = Child(bucket_, "WaterLevel") != nullptr;
        if (filling_ || !hasWater) {
            if (!filling_) {
                filling_ = true;
                dipped_ = 0.f;
                approach_.reset();
            }
            Fill(c);
            return;
        }
        if (GameObject* star = NextStar()) {
            Pass(c, star);
            return;
        }
        Fight(c, fire);
    }

private:
    void Note(PilotContext& c, const char* leg) { c.Note("leg", leg); }

    // The fire nearest to the bucket that still shows its glow.
    GameObject* NearestBurning(const PilotView& v) {
        GameObject* all = Child(mission_, "AllFire");
        GameObject* best = nullptr;
        float bestD = 1e30f;
        const Vec3 from = bucket_ ? bucket_->transform()->position() : v.position;
        for (GameObject* f : PilotContext::VisibleChildren(all)) {
            if (!Child(f, "ColFire")) continue;
            const float d = FlatLen(f->transform()->position() - from);
            // Stay on the fire in hand unless it is out: no dithering between two.
            const float bias = f == fire_ ? -15.f : 0.f;
            if (d + bias < bestD) {
                bestD = d + bias;
                best = f;
            }
        }
        if (best != fire_) {
            fire_ = best;
            over_ = 0.f;
            fly_.reset();
        }
        return best;
    }

    GameObject* NextStar() {
        if (starsSkipped_) return nullptr;
        for (const char* name : {"Star1", "Star2"})
            if (GameObject* s = Child(mission_, name)) return s;
        return nullptr;
    }

    bool Releasing() const {
        GameObject* wf = bucket_ ? Child(bucket_, "WaterFall") : nullptr;
        auto* ps = wf ? wf->GetComponent<ParticleSystem>() : nullptr;
        return ps && ps->isEmitting();
    }

    void Press(PilotContext& c) {
        const float now = c.view().time;
        if (now - lastPress_ < 0.6f) return;
        lastPress_ = now;
        c.PressFire();
    }

    void StopReleasing(PilotContext& c) {
        if (bucket_ && Releasing()) Press(c);
    }

    // Holds the helicopter so that the bucket comes to rest over `goal`, damping its swing:
    // the rotor is pushed toward the side the bucket hangs out to.
    void HoldBucketOver(PilotContext& c, Vec3 goal, float heliY, float maxSpeed) {
        const PilotView& v = c.view();
        PilotSticks& s = c.sticks();
        const Vec3 b = bucket_->transform()->position();
        const Vec3 swing = FlatV(b - v.position);
        const Vec3 want = Clamp((goal - b) * 0.5f + swing * 1.2f, maxSpeed);
        PilotLaw::Velocity(v, want, s);
        s.turn() = PilotLaw::Heading(v, v.yaw);
        s.altitude() = PilotLaw::Altitude(v, heliY, 4.f, 3.f);
    }

    void Fill(PilotContext& c) {
        const PilotView& v = c.view();
        GameObject* mark = Child(mission_, "WaterMark");
        if (!mark) {
            c.Note("stuck", "no water mark in sight");
            return;
        }
        const Vec3 m = mark->transform()->position();
        const float waterY = m.y;
        const Vec3 b = bucket_->transform()->position();
        if (FlatLen(m - v.position) > 12.f && !overWater_) {
            Note(c, "to water");
            if (!approach_) approach_ = std::make_unique<FlyTo>(m + Vec3(0.f, kRope + 7.f, 0.f), 24.f, 6.f, true, 14.f);
            c.Fly(*approach_);
            return;
        }
        overWater_ = true;
        Note(c, "fill");
        // Sink until the bucket is under the surface, never with the helicopter itself low.
        const bool under = b.y < waterY - 0.3f;
        if (under) dipped_ += v.dt;
        const float sinkTo = v.position.y - (b.y - (waterY - 1.0f));
        const float heliY = std::max(sinkTo, waterY + 4.5f);
        HoldBucketOver(c, m, std::min(heliY, waterY + kRope + 7.f), 5.f);
        c.Note("dipped", dipped_);
        if (dipped_ > kFillSeconds) {
            filling_ = false;
            overWater_ = false;
            approach_.reset();
        }
    }

    void Pass(PilotContext& c, GameObject* star) {
        if (star != star_) {
            star_ = star;
            starFly_ = std::make_unique<FlyTo>(star->transform()->position(), 18.f, 1.5f, true, 12.f);
            starSince_ = c.view().time;
        }
        Note(c, "star");
        if (c.view().time - starSince_ > 60.f) starsSkipped_ = true;  // not reachable: fires first
        c.Fly(*starFly_);
    }

    void Fight(PilotContext& c, GameObject* fire) {
        const PilotView& v = c.view();
        const Vec3 f = fire->transform()->position();
        const float heliY = std::max(f.y, c.world().GroundHeight(f.x, f.z)) + kFireHeight;
        const Vec3 b = bucket_->transform()->position();
        if (FlatLen(f - v.position) > 20.f && over_ <= 0.f) {
            Note(c, "to fire");
            StopReleasing(c);
            if (!fly_) fly_ = std::make_unique<FlyTo>(Vec3(f.x, heliY, f.z), 20.f, 8.f, true, 14.f);
            c.Fly(*fly_);
            return;
        }
        Note(c, "over fire");
        HoldBucketOver(c, f, heliY, 6.f);
        const float off = FlatLen(f - b);
        if (off < 2.5f) over_ += v.dt;
        else if (off > 5.f) over_ = std::max(0.f, over_ - v.dt);
        // Water on once the bucket is over the flames; off again when drifting away.
        if (off < 2.5f && over_ > 0.3f && !Releasing()) Press(c);
        if (off > 6.f && Releasing()) Press(c);
    }

    void Land(PilotContext& c) {
        GameObject* pad = PilotContext::Visible("EndMission");
        if (!pad) {
            c.Note("stuck", "no fire and no pad in sight");
            return;
        }
        Note(c, "pad");
        if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 16.f);
        c.Fly(*land_);
    }

    static constexpr float kRope = 9.f;         // hook to the bucket's bottom
    static constexpr float kFireHeight = 20.f;  // helicopter over the fire while dropping
    static constexpr float kFillSeconds = 7.6f; // an empty bucket is full after about 7.1 s

    GameObject* mission_ = nullptr;
    GameObject* bucket_ = nullptr;
    GameObject* fire_ = nullptr;
    GameObject* star_ = nullptr;
    float started_ = -1.f;
    bool tapped_ = false;
    bool filling_ = false;
    bool overWater_ = false;
    bool starsSkipped_ = false;
    float dipped_ = 0.f;
    float over_ = 0.f;
    float lastPress_ = -1e9f;
    float starSince_ = 0.f;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<FlyTo> approach_, fly_, starFly_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

WF_PILOT_ROUTINE(35, FirefightPilot)
