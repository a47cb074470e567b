// The built-in pilot's routines for the magnet missions: the wreck transport and the ship
// unloading (lower the magnet onto a load until the rope goes slack, lift it, carry it through
// the stars to the drop zone with a steady sling, set it down there, and land on the pad at the
// end), and the cow airlift (hover into the check zone over the cow, then carry the cow home
// and lower it into its pen). Everything is read from what is shown: the loads, the magnet and
// its rope, the zones, the stars and the pad.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/physics/Collider.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/missions/DropSpot.h"
#include "game/missions/FlyingCowMission.h"

using namespace wf;

namespace {

Vec3 Flat(Vec3 v) { return Vec3(v.x, 0.f, v.z); }
float FlatLength(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Positions and velocities of the objects the pilot watches, from one frame to the next.
class Watch {
public:
    PilotTarget Of(GameObject* g, float t) {
        const Vec3 p = g->transform()->position();
        auto it = seen_.find(g);
        PilotTarget out{p, Vec3(0.f)};
        if (it != seen_.end() && t > it->second.t + 1e-4f) {
            const Vec3 v = (p - it->second.p) / (t - it->second.t);
            out.velocity = it->second.v + (v - it->second.v) * 0.3f;
        } else if (it != seen_.end()) {
            out.velocity = it->second.v;
        }
        seen_[g] = {p, out.velocity, t};
        return out;
    }

private:
    struct Sample {
        Vec3 p, v;
        float t;
    };
    std::map<GameObject*, Sample> seen_;
};

// The zone's box seen from above: inside when within its half sizes (axis-aligned zones).
bool InsideZone(GameObject* zone, Vec3 p, float margin = 0.f) {
    if (!zone) return false;
    const Vec3 c = zone->transform()->position();
    Vec3 half(4.f);
    if (auto* b = zone->GetComponent<BoxCollider>()) half = b->size() * 0.5f;
    return std::fabs(p.x - c.x) < half.x - margin && std::fabs(p.z - c.z) < half.z - margin;
}

GameObject* First(const char* type) {
    auto v = PilotContext::VisibleWith(type);
    return v.empty() ? nullptr : v.front();
}

// Ends the opening shot with a tap once it can be ended (after two seconds).
class IntroTap {
public:
    void Step(PilotContext& c) {
        const PilotView& v = c.view();
        if (started_ < 0.f) started_ = v.time;
        if (tapped_ || v.time - started_ <= 2.2f) return;
        c.Tap({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.4f});
        tapped_ = true;
    }

private:
    float started_ = -1.f;
    bool tapped_ = false;
};

// Flies the sling missions: one load after the other from where it lies to the drop zone.
class SlingPilot : public PilotRoutine {
public:
    SlingPilot(const char* zoneType, const char* starType, float carryAbove, float setDownHeight)
        : zoneType_(zoneType), starType_(starType), carryAbove_(carryAbove), setDown_(setDownHeight) {}

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        intro_.Step(c);
        magnet_ = First("Aimant");
        zone_ = First(zoneType_);
        if (magnet_ && !v.onGround) {
            const float hang = v.position.y - magnet_->transform()->position().y;
            // The free hang is the longest the rope has been seen under a climbing helicopter.
            if (hang > freeHang_ && hang < 20.f) freeHang_ = hang;
        }
        // The pad blinks once everything is delivered: land.
        GameObject* padNow = PilotContext::Visible("EndMission");
        Clignote* blink = padNow ? padNow->GetComponent<Clignote>() : nullptr;
        if (zone_ && !LoadsLeft().empty() && !(blink && blink->isWarning)) {
            Work(c);
            return;
        }
        GameObject* pad = PilotContext::Visible("EndMission");
        if (!pad) {
            c.Note("stuck", "nothing to carry and no pad");
            Hover(c);
            return;
        }
        if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 16.f);
        c.Note("leg", "pad");
        c.Fly(*land_);
    }

protected:
    enum class Phase { ToLoad, Lower, Lift, Carry, SetDown };

    // Loads not yet put down in the drop zone, nearest first.
    std::vector<GameObject*> LoadsLeft() {
        std::vector<GameObject*> out;
        for (GameObject* g : PilotContext::VisibleWith("CanMagnet")) {
            if (g != carried_ && (delivered_.count(g) || InsideZone(zone_, g->transform()->position(), 0.5f))) continue;
            out.push_back(g);
        }
        return out;
    }

    void Hover(PilotContext& c) {
        const PilotView& v = c.view();
        if (!hold_) hold_ = v.position;
        PilotSticks& s = c.sticks();
        PilotLaw::Velocity(v, PilotLaw::ToPoint(v, *hold_, 4.f), s);
        s.altitude() = PilotLaw::Altitude(v, hold_->y);
    }

    void Work(PilotContext& c) {
        const PilotView& v = c.view();
        std::vector<GameObject*> left = LoadsLeft();
        if (!load_ || std::find(left.begin(), left.end(), load_) == left.end()) {
            // The next load: the nearest of those left.
            load_ = nullptr;
            float best = 1e9f;
            for (GameObject* g : left) {
                const float d = PilotHorizontalDistance(v.position, g->transform()->position());
                if (d < best) best = d, load_ = g;
            }
            phase_ = Phase::ToLoad;
            to_.reset();
            carried_ = nullptr;
            if (load_) {
                restY_ = load_->transform()->position().y;
                loadReach_ = LoadHalfHeight(load_) + 0.6f;
            }
        }
        if (!load_) return;
        const PilotTarget load = watch_.Of(load_, v.time);
        const Vec3 magnet = magnet_ ? magnet_->transform()->position() : v.position - Vec3(0, freeHang_, 0);
        c.Note("load", load_->name());
        c.Note("loadAt", {int(load.position.x), int(load.position.y), int(load.position.z)});
        c.Note("magnetAt", {int(magnet.x), int(magnet.y), int(magnet.z)});
        // The load follows the magnet: it is on it.
        const bool onMagnet = glm::length(load.position - magnet) < loadReach_ + 1.5f &&
                              load.position.y > restY_ + 0.8f;
        switch (phase_) {
            case Phase::ToLoad: {
                c.Note("leg", "to load");
                if (onMagnet) {
                    // Already on the magnet (it stuck on the way down): off with it.
                    phase_ = Phase::Lift;
                    liftFrom_ = v.position.y;
                    liftFor_ = 0.f;
                    break;
                }
                const Vec3 over = load.position + Vec3(0.f, freeHang_ + loadReach_ + 5.f, 0.f);
                if (!to_) to_ = std::make_unique<FlyTo>(over, 24.f, 2.5f, true, 14.f);
                to_->SetPoint(over);
                if (c.Fly(*to_) == PilotStatus::Done) {
                    phase_ = Phase::Lower;
                    lowerFor_ = 0.f;
                    slackFor_ = 0.f;
                }
                break;
            }
            case Phase::Lower: {
                c.Note("leg", "lower");
                lowerFor_ += v.dt;
                // Keep over the load, the magnet's swing damped, and sink slowly until the
                // magnet sits on the load.
                // The magnet's underside is half a metre under its centre.
                const float gap = (magnet.y - 0.5f) - (load.position.y + loadReach_ - 0.6f);
                const float off = FlatLength(Flat(load.position - magnet));
                slackFor_ = gap < 0.4f && off < 0.9f ? slackFor_ + v.dt : 0.f;
                PilotSticks& s = c.sticks();
                const Vec3 swing = Flat(magnet - v.position);
                Vec3 wanted = Flat(load.position - v.position) * 0.5f + swing * 1.2f;
                if (FlatLength(wanted) > 6.f) wanted *= 6.f / FlatLength(wanted);
                PilotLaw::Velocity(v, wanted, s);
                s.turn() = PilotLaw::Heading(v, v.yaw);
                const bool over = off < 1.5f && FlatLength(Flat(magnet - v.position)) < 1.5f;
                const float above = load.position.y + freeHang_ + loadReach_;
                s.altitude() = over ? PilotLaw::VerticalSpeed(v, gap > 3.f ? -1.5f : gap > 0.1f ? -0.6f : 0.f)
                                    : PilotLaw::Altitude(v, std::max(v.position.y, above + 1.f), 2.f, 1.5f);
                c.Note("gap", gap);
                if (slackFor_ > 0.3f || onMagnet) {
                    phase_ = Phase::Lift;
                    liftFrom_ = v.position.y;
                    liftFor_ = 0.f;
                }
                if (lowerFor_ > 40.f) phase_ = Phase::ToLoad, to_.reset();  // start over from above
                break;
            }
            case Phase::Lift: {
                c.Note("leg", "lift");
                liftFor_ += v.dt;
                PilotSticks& s = c.sticks();
                PilotLaw::Velocity(v, Flat(load.position - v.position) * 0.3f - Flat(v.velocity) * 0.3f, s);
                s.altitude() = PilotLaw::Altitude(v, liftFrom_ + 6.f, 2.f, 2.f);
                if (onMagnet && v.position.y > liftFrom_ + 3.f) {
                    phase_ = Phase::Carry;
                    carried_ = load_;
                    stars_ = PilotContext::VisibleWith(starType_);
                    sling_.reset();
                } else if (liftFor_ > 5.f) {
                    // The load stayed down: lower again.
                    phase_ = Phase::Lower;
                    lowerFor_ = 0.f;
                    slackFor_ = 0.f;
                }
                break;
            }
            case Phase::Carry: {
                if (!onMagnet && glm::length(load.position - magnet) > loadReach_ + 4.f) {
                    // Lost on the way: fetch it again where it fell.
                    phase_ = Phase::ToLoad;
                    to_.reset();
                    carried_ = nullptr;
                    break;
                }
                // Through the stars still shown, nearest first, then to the zone.
                stars_.erase(std::remove_if(stars_.begin(), stars_.end(),
                                            [](GameObject* s) { return !s || !s->activeInHierarchy(); }),
                             stars_.end());
                GameObject* star = nullptr;
                float best = 1e9f;
                for (GameObject* s : stars_) {
                    const float d = PilotHorizontalDistance(v.position, s->transform()->position());
                    if (d < best) best = d, star = s;
                }
                const Vec3 goal = star ? star->transform()->position() : DropPoint();
                float height = star ? goal.y : goal.y + freeHang_ + loadReach_ + carryAbove_;
                height = std::max(height, PilotLaw::SafeHeight(v, c.world(), goal, freeHang_ + loadReach_ + 12.f));
                if (star) {
                    // The star is taken by the helicopter itself: fly the rotor through it.
                    c.Note("leg", "star");
                    CarryTowards(c, load, goal, height, 12.f);
                    if (PilotHorizontalDistance(v.position, goal) < 2.f) stars_.erase(std::find(stars_.begin(), stars_.end(), star));
                } else {
                    c.Note("leg", "carry");
                    CarryTowards(c, load, goal, height, 12.f);
                    if (PilotHorizontalDistance(load.position, goal) < 2.5f && FlatLength(load.velocity) < 1.f &&
                        FlatLength(Flat(load.position - v.position)) < 1.5f) {
                        phase_ = Phase::SetDown;
                        setDownY_ = v.position.y;
                        dropAt_ = goal;
                    }
                }
                break;
            }
            case Phase::SetDown: {
                c.Note("leg", "set down");
                // Lower the load gently into the zone; the zone lets it go.
                const Vec3 goal = dropAt_;
                const float floorY = goal.y + freeHang_ + loadReach_ + setDown_;
                setDownY_ = std::max(floorY, setDownY_ - (setDownY_ - floorY > 3.f ? 1.2f : 0.5f) * v.dt);
                CarryTowards(c, load, goal, setDownY_, 2.f);
                if (!onMagnet && glm::length(load.position - magnet) > loadReach_ + 1.f) {
                    // Let go in the zone: that one is done, even if it rolls out of it.
                    delivered_.insert(load_);
                    load_ = nullptr;
                    carried_ = nullptr;
                }
                break;
            }
        }
        c.Note("phase", int(phase_));
    }

    // Where in the drop zone the load goes: a spot that keeps it clear of the loads already
    // lying in or near the zone, whichever way it turns as it comes down.
    Vec3 DropPoint() {
        dropspot::Zone z{zone_->transform()->position(), 4.f, 4.f};
        if (auto* b = zone_->GetComponent<BoxCollider>()) z.halfX = b->size().x * 0.5f, z.halfZ = b->size().z * 0.5f;
        std::vector<dropspot::Footprint> there;
        for (GameObject* g : PilotContext::VisibleWith("CanMagnet"))
            if (g != carried_ && g != load_ && InsideZone(zone_, g->transform()->position(), -4.f))
                there.push_back(FootprintOf(g));
        const dropspot::Footprint self = load_ ? FootprintOf(load_) : dropspot::Footprint{};
        return dropspot::Choose(z, self.halfX, self.halfZ, there);
    }

    static dropspot::Footprint FootprintOf(GameObject* g) {
        dropspot::Footprint f;
        f.centre = g->transform()->position();
        f.right = g->transform()->right();
        f.forward = g->transform()->forward();
        if (BoxCollider* b = SolidBox(g)) {
            const Vec3 s = g->transform()->lossyScale();
            f.halfX = std::fabs(b->size().x * s.x) * 0.5f;
            f.halfZ = std::fabs(b->size().z * s.z) * 0.5f;
        }
        return f;
    }

    // The load's own box, not the wider volume that shows the magnet's reach.
    static BoxCollider* SolidBox(GameObject* g) {
        for (BoxCollider* b : g->GetComponents<BoxCollider>())
            if (!b->isTrigger()) return b;
        return nullptr;
    }

    // Moves the helicopter so that the load comes to the goal, leaning into its swing.
    void CarryTowards(PilotContext& c, const PilotTarget& load, Vec3 goal, float height, float maxSpeed) {
        const PilotView& v = c.view();
        PilotSticks& s = c.sticks();
        const Vec3 swing = Flat(load.position - v.position);
        const float dist = FlatLength(Flat(goal - load.position));
        const float speed = std::min(maxSpeed, 2.f + dist * 0.25f);
        Vec3 toGoal = Flat(goal - load.position);
        toGoal = dist > 1e-3f ? toGoal / dist * std::min(speed, dist * 0.5f + 0.5f) : Vec3(0.f);
        Vec3 wanted = toGoal + swing * 0.8f - Flat(load.velocity - v.velocity) * 0.3f;
        const float l = FlatLength(wanted);
        if (l > maxSpeed) wanted *= maxSpeed / l;
        PilotLaw::Velocity(v, wanted, s);
        s.turn() = PilotLaw::Heading(v, dist > 25.f ? PilotHeadingTo(v.position, goal) : v.yaw);
        s.altitude() = PilotLaw::Altitude(v, height, 3.f, 2.f);
    }

    static float LoadHalfHeight(GameObject* g) {
        if (auto* b = g->GetComponent<BoxCollider>()) return b->size().y * 0.5f;
        return 1.f;
    }

    const char* zoneType_;
    const char* starType_;
    float carryAbove_, setDown_;
    IntroTap intro_;
    float freeHang_ = 8.f;
    GameObject* magnet_ = nullptr;
    GameObject* zone_ = nullptr;
    GameObject* load_ = nullptr;
    GameObject* carried_ = nullptr;
    std::vector<GameObject*> stars_;
    std::set<GameObject*> delivered_;
    Phase phase_ = Phase::ToLoad;
    float restY_ = 0.f, loadReach_ = 1.f, lowerFor_ = 0.f, slackFor_ = 0.f, liftFrom_ = 0.f, liftFor_ = 0.f;
    float setDownY_ = 0.f;
    Vec3 dropAt_{0.f};
    Watch watch_;
    std::unique_ptr<FlyTo> to_;
    std::unique_ptr<HoldSling> sling_;
    std::unique_ptr<LandOn> land_;
    std::optional<Vec3> hold_;
};

class WreckPilot : public SlingPilot {
public:
    WreckPilot() : SlingPilot("WreckEnd", "WreckStar", 10.f, 2.5f) {}
    const char* Name() const override { return "WreckTransport"; }
};

class DockerPilot : public SlingPilot {
public:
    DockerPilot() : SlingPilot("DockerBend", "DockerBstar", 8.f, 0.6f) {}
    const char* Name() const override { return "UnloadShip"; }
};

// The cow: into the check zone over it, then home with the cow hanging under the hook.
class CowPilot : public PilotRoutine {
public:
    const char* Name() const override { return "CowAirlift"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        intro_.Step(c);
        GameObject* carried = PilotContext::Visible("CowNm");
        if (!carried) {
            GameObject* check = First("LadderCheck1");
            if (!check) {
                c.Note("stuck", "no cow to hook");
                return;
            }
            c.Note("leg", "to the cow");
            const Vec3 p = check->transform()->position();
            if (!to_) to_ = std::make_unique<FlyTo>(p, 22.f, 1.2f, true, 12.f);
            c.Fly(*to_);
            return;
        }
        const PilotTarget cow = watch_.Of(carried, v.time);
        GameObject* home = First("CowEnter");
        if (!home) {
            c.Note("leg", "home");
            return;
        }
        auto stars = PilotContext::VisibleWith("DockerBstar1");
        GameObject* star = nullptr;
        float best = 1e9f;
        for (GameObject* s : stars) {
            const float d = PilotHorizontalDistance(v.position, s->transform()->position());
            if (d < best) best = d, star = s;
        }
        const Vec3 goal = star ? star->transform()->position() : home->transform()->position();
        const float hang = v.position.y - cow.position.y;
        float height = star ? goal.y : goal.y + hang + 4.f;
        if (star || PilotHorizontalDistance(cow.position, goal) > 12.f)
            height = std::max(height, PilotLaw::SafeHeight(c.view(), c.world(), goal, hang + 10.f));
        c.Note("leg", star ? "star" : "pen");
        PilotSticks& s = c.sticks();
        // The cow hangs on a short fixed line: fly its point to the goal.
        const Vec3 from = star ? v.position : cow.position;
        const float dist = FlatLength(Flat(goal - from));
        Vec3 wanted = dist > 1e-3f ? Flat(goal - from) / dist * std::min(14.f, dist * 0.4f + 0.5f) : Vec3(0.f);
        PilotLaw::Velocity(v, wanted, s);
        s.turn() = PilotLaw::Heading(v, dist > 20.f ? PilotHeadingTo(v.position, goal) : v.yaw);
        s.altitude() = PilotLaw::Altitude(v, height, 4.f, 2.5f);
    }

private:
    IntroTap intro_;
    Watch watch_;
    std::unique_ptr<FlyTo> to_;
};

}  // namespace

// ------------------------------------------------------------------ drop spots

namespace dropspot {

float Footprint::DistanceTo(Vec3 p) const {
    auto flatUnit = [](Vec3 a, Vec3 fallback) {
        a.y = 0.f;
        const float l = std::sqrt(a.x * a.x + a.z * a.z);
        return l > 1e-4f ? a / l : fallback;
    };
    const Vec3 ax = flatUnit(right, Vec3(1, 0, 0)), az = flatUnit(forward, Vec3(0, 0, 1));
    const Vec3 d = Flat(p - centre);
    const float ox = std::fabs(glm::dot(d, ax)) - halfX, oz = std::fabs(glm::dot(d, az)) - halfZ;
    if (ox <= 0.f && oz <= 0.f) return std::max(ox, oz);
    return std::sqrt(std::max(ox, 0.f) * std::max(ox, 0.f) + std::max(oz, 0.f) * std::max(oz, 0.f));
}

float Clearance(Vec3 spot, float radius, const std::vector<Footprint>& there) {
    float gap = 1e9f;
    for (const Footprint& f : there) gap = std::min(gap, f.DistanceTo(spot) - radius);
    return gap;
}

Vec3 Choose(const Zone& zone, float halfX, float halfZ, const std::vector<Footprint>& there, float enough) {
    constexpr float kStep = 0.5f;
    const float radius = std::sqrt(halfX * halfX + halfZ * halfZ);
    const float keep = std::min(halfX, halfZ) + 0.5f;
    const int nx = int(std::max(0.f, zone.halfX - keep) / kStep), nz = int(std::max(0.f, zone.halfZ - keep) / kStep);
    Vec3 best = zone.centre;
    float bestGap = -1e9f, bestFromCentre = 1e9f;
    for (int i = -nx; i <= nx; ++i)
        for (int k = -nz; k <= nz; ++k) {
            const Vec3 p = zone.centre + Vec3(float(i) * kStep, 0.f, float(k) * kStep);
            const float gap = std::min(enough, Clearance(p, radius, there));
            const float fromCentre = std::sqrt(float(i * i + k * k)) * kStep;
            if (gap > bestGap + 1e-3f || (gap > bestGap - 1e-3f && fromCentre < bestFromCentre - 1e-4f))
                best = p, bestGap = gap, bestFromCentre = fromCentre;
        }
    return best;
}

}  // namespace dropspot

WF_PILOT_ROUTINE(37, WreckPilot)
WF_PILOT_ROUTINE(39, DockerPilot)
WF_PILOT_ROUTINE(FlyingCowMission::kType, CowPilot)
