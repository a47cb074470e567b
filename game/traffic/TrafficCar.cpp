#include "game/traffic/TrafficCar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/InstDestroyTraffic.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/traffic/Waypoint.h"
#include "game/traffic/WheelLighto.h"

using namespace wf;

// ---------------------------------------------------------------- TrafficCar

void TrafficCar::Awake() {
    carLighto = GetComponent<CarControllerLighto>();
    if (!aiControl) aiControl = GetComponent<CarAIControlLighto>();
}

bool TrafficCar::PlaceOnRoute(Waypoints_Holder* holder, int index) {
    if (!holder || !holder->At(index)) return false;
    LeaveJunction();
    wayHolder = holder;
    CurrentWayPoint = index;
    TurnPointNow = false;
    if (started()) {
        AimAtCurrent();
        firstLook();
    }
    return true;
}

void TrafficCar::Start() {
    if (carLighto) maxSpeed = carLighto->maxSpeed;
    if (!wayHolder || !wayHolder->At(CurrentWayPoint)) {
        Log::Warn("TrafficCar on '{}' has no route (chain {}, waypoint {}); it stays parked", gameObject()->name(),
                  wayHolder ? wayHolder->gameObject()->name() : std::string("none"), CurrentWayPoint);
        wayHolder = nullptr;
        return;
    }
    AimAtCurrent();
    firstLook();
    // Spawned on a road with a turning loop it cannot get round: gone before it shows.
    if (auto* inst = GetComponent<InstDestroyTraffic>(); inst && inst->setByTrafficManager && !TurnPointNow &&
                                                         !CanDriveAhead(wayHolder.get(), CurrentWayPoint))
        inst->goHide = true;
}

void TrafficCar::AimAtCurrent() {
    wayPoint = wayHolder->At(CurrentWayPoint);
    if (aiControl && wayPoint) aiControl->target = wayPoint->transform();
}

namespace {
// The waypoint a car heads for after taking exit e (its 1-based number used as an index).
Waypoint* AfterExit(Waypoint* e) {
    Transform* p = e ? e->transform()->parent() : nullptr;
    auto* h = p ? p->gameObject()->GetComponent<Waypoints_Holder>() : nullptr;
    return h && h->Count() > 0 ? h->At(e->id < h->Count() ? e->id : 0) : nullptr;
}
}  // namespace

float TrafficCar::ExitRadius(Waypoint* x, int k) {
    // The circle that leaves the junction waypoint along its lane and runs through the
    // waypoint after the exit: the car drives about that arc.
    Waypoint* a = x && k >= 0 && k < int(x->Turns.size()) ? AfterExit(x->Turns[size_t(k)].get()) : nullptr;
    if (!a) return 1e9f;
    Vec3 h = x->transform()->forward(), d = a->transform()->position() - x->transform()->position();
    h.y = d.y = 0.f;
    const float dl = Vector3::Magnitude(d), hl = Vector3::Magnitude(h);
    if (dl < 1e-3f || hl < 1e-3f) return 1e9f;
    const float cosT = Mathf::Clamp(Vector3::Dot(h, d) / (hl * dl), -1.f, 1.f);
    const float sinT = std::sqrt(std::max(0.f, 1.f - cosT * cosT));
    if (cosT > 0.f && sinT < 0.05f) return 1e9f;  // straight on
    return cosT <= 0.f ? dl * 0.5f * std::max(sinT, 0.05f) : dl / (2.f * sinT);
}

float TrafficCar::TurningRadius() {
    if (turningRadius_ >= 0.f) return turningRadius_;
    turningRadius_ = 0.f;
    if (!carLighto) return turningRadius_;
    // Wheelbase from the steered and the fixed wheels, over the tangent of the steering lock.
    float front = 0.f, rear = 0.f;
    int nf = 0, nr = 0;
    for (auto& w : carLighto->wheels) {
        if (!w) continue;
        const float z = transform()->InverseTransformPoint(w->transform()->position()).z;
        if (w->steerable) front += z, ++nf;
        else rear += z, ++nr;
    }
    const float lock = std::tan(carLighto->MaxSteerAngle() * Mathf::Deg2Rad);
    if (nf > 0 && nr > 0) wheelbase_ = std::fabs(front / float(nf) - rear / float(nr));
    if (lock > 1e-3f) turningRadius_ = wheelbase_ / lock;
    return turningRadius_;
}

float TrafficCar::BendSpeed(float radius, float topSpeed) {
    if (TurningRadius() <= 0.f || !carLighto || topSpeed <= 0.f) return topSpeed;
    const float grip = std::sqrt(bendGrip * radius);
    // The steering the radius needs (with a tenth to spare for the aim at the waypoint),
    // against what the car has at speed v: lock × (1 − (1 − (1 − v/top)²) × (1 − share at top)).
    const float need = std::atan(wheelbase_ / radius) * Mathf::Rad2Deg * 1.1f;
    const float lock = carLighto->MaxSteerAngle(), keep = carLighto->maxSpeedSteerAngle;
    if (need >= lock) return std::min(grip, 1.f);  // tighter than it can turn: walking pace
    const float curved = keep < 1.f ? (1.f - need / lock) / (1.f - keep) : 1.f;
    const float share = curved >= 1.f ? 1.f : 1.f - std::sqrt(1.f - curved);
    return std::min(grip, share * topSpeed);
}

namespace {
// Radius of the arc a car drives through b, from a to c: the turn at b spread over the
// mean of the two legs (a car does not turn on the spot at a waypoint; where a short leg
// into a loop follows a long straight one, the circle through the three points would be
// far tighter than the way it drives). Huge when they line up.
float ArcRadius(Vec3 a3, Vec3 b3, Vec3 c3) {
    const Vec2 a(a3.x, a3.z), b(b3.x, b3.z), c(c3.x, c3.z);
    const float ab = glm::length(b - a), bc = glm::length(c - b);
    if (ab < 1e-3f || bc < 1e-3f) return 1e9f;
    const float cosT = Mathf::Clamp(glm::dot(b - a, c - b) / (ab * bc), -1.f, 1.f);
    const float half = std::sin(std::acos(cosT) * 0.5f);
    return half < 1e-4f ? 1e9f : (ab + bc) * 0.5f / (2.f * half);
}
}  // namespace

bool TrafficCar::CanDriveAhead(Waypoints_Holder* h, int index) {
    const int n = h ? h->Count() : 0;
    if (n < 3 || turnAheadSpeed <= 0.f || TurningRadius() <= 0.f) return true;
    for (int k = 0, j = index; k < n; ++k, j = (j + 1) % n) {
        Waypoint* w = h->At(j);
        Waypoint* prev = h->At((j + n - 1) % n);
        Waypoint* next = h->At((j + 1) % n);
        if (!w || !prev || !next || !w->Turns.empty()) break;
        const Vec3 a = w->transform()->position(), b = next->transform()->position();
        const float run = std::hypot(b.x - a.x, b.z - a.z);
        if (run > 1.f && (b.y - a.y) / run > maxClimb) {
            if (getenv("WF_AHEAD_DEBUG")) Log::Warn("ahead {} at {}: climb {:.2f}", gameObject()->name(), w->gameObject()->name(), (b.y - a.y) / run);
            return false;
        }
        const float radius = ArcRadius(prev->transform()->position(), a, b);
        if (radius >= bendRadius) continue;
        // Asked before the car has started too (its base speed is then its car's).
        const float base = maxSpeed > 0.f ? maxSpeed : carLighto ? carLighto->maxSpeed : 0.f;
        const float top = changeMaxSpeed ? base * std::min(w->percentspeed, next->percentspeed) / 100.f : base;
        if (BendSpeed(radius, top) < turnAheadSpeed) {
            if (getenv("WF_AHEAD_DEBUG")) Log::Warn("ahead {} at {}: radius {:.1f} top {:.1f} speed {:.2f}", gameObject()->name(), w->gameObject()->name(), radius, top, BendSpeed(radius, top));
            return false;
        }
    }
    return true;
}

float TrafficCar::BendAhead() {
    if (!wayHolder || !wayPoint) return 0.f;
    const int n = wayHolder->Count();
    if (n < 3) return 0.f;
    float cap = 0.f;
    auto bend = [&](Waypoint* a, Waypoint* b, Waypoint* c, float pct, float dist) {
        if (!a || !b || !c) return;
        const float radius = ArcRadius(a->transform()->position(), b->transform()->position(), c->transform()->position());
        if (radius >= bendRadius) return;
        const float v = BendSpeed(radius, changeMaxSpeed ? maxSpeed * pct / 100.f : maxSpeed);
        const float here = std::sqrt(v * v + 2.f * bendBrake * dist);
        cap = cap > 0.f ? std::min(cap, here) : here;
    };
    // The bend the car is still in: round the waypoint it has just left for this one, or,
    // out of a junction, round the junction waypoint (a loop may run straight into one).
    if (TurnPointNow) {
        Waypoint* x = junctionAt_.get();
        Transform* parent = x ? x->transform()->parent() : nullptr;
        auto* own = parent ? parent->gameObject()->GetComponent<Waypoints_Holder>() : nullptr;
        if (own && own->Count() > 1)
            bend(own->At((x->id - 2 + own->Count()) % own->Count()), x, wayPoint.get(), wayPoint->percentspeed, 0.f);
    } else if (Waypoint* last = wayHolder->At((CurrentWayPoint + n - 1) % n); last && last->Turns.empty()) {
        bend(wayHolder->At((CurrentWayPoint + n - 2) % n), last, wayPoint.get(), wayPoint->percentspeed, 0.f);
    }
    // And those ahead, braking for them in time, up to the next junction (its own rules
    // from there).
    float along = Vector3::Distance(transform()->position(), wayPoint->transform()->position());
    lineCap_ = 0.f;
    for (int k = 0, j = CurrentWayPoint; k < bendLook; ++k, j = (j + 1) % n) {
        Waypoint* w = wayHolder->At(j);
        Waypoint* next = wayHolder->At((j + 1) % n);
        if (w && !w->Turns.empty() && junction_ != Junction::Crossing && !TurnPointNow) {
            // A junction ahead, its way not granted yet: no faster than lets it stop at the
            // line (it asks only junctionAsk out; from full speed it stood in the junction's
            // mouth, where the turning cars swept it aside).
            const float line = std::max(0.f, along - halfLength_ - junctionStop);
            lineCap_ = std::sqrt(junctionRoll * junctionRoll + 2.f * bendBrake * line);
        }
        if (!w || !next || !w->Turns.empty()) break;
        bend(wayHolder->At((j + n - 1) % n), w, next, std::min(w->percentspeed, next->percentspeed), k == 0 ? 0.f : along);
        along += Vector3::Distance(w->transform()->position(), next->transform()->position());
    }
    // Not below a crawl: slower, a heavy vehicle rolls back on a slope (the routes keep long
    // vehicles away from bends they cannot take at that).
    return cap > 0.f ? std::max(cap, bendCrawl) : 0.f;
}

int TrafficCar::PickExit(bool first) {
    const int exits = wayPoint ? int(wayPoint->Turns.size()) : 0;
    int k = Random::Range(0, std::max(1, exits));
    if (!first && KnowPath) {
        k = pathNow < int(path.size()) ? path[size_t(pathNow)] : 0;
        ++pathNow;
        if (pathNow >= int(path.size())) {
            if (loopPath) pathNow = 0;
            else KnowPath = false;
        }
        return k;
    }
    // A bus does not take a corner tighter than it can turn: it would swing across the
    // other lanes and wedge itself in the junction. Among the exits it can take, at random.
    // Nor into a road whose turning loop it cannot get round.
    if (exits > 1 && TurningRadius() > 0.f) {
        std::vector<int> ok;
        for (int i = 0; i < exits; ++i) {
            // (Turned at the speed its steering allows there, for a long vehicle.)
            const float arc = ExitRadius(wayPoint.get(), i);
            if (arc < tightTurn * turningRadius_) continue;
            const float top = changeMaxSpeed ? maxSpeed * wayPoint->percentspeed / 100.f : maxSpeed;
            if (turnAheadSpeed > 0.f && arc < bendRadius && BendSpeed(arc, top) < turnAheadSpeed) continue;
            Waypoint* e = wayPoint->Turns[size_t(i)].get();
            Transform* parent = e ? e->transform()->parent() : nullptr;
            auto* h = parent ? parent->gameObject()->GetComponent<Waypoints_Holder>() : nullptr;
            if (h && !CanDriveAhead(h, e->id < h->Count() ? e->id : 0)) continue;
            ok.push_back(i);
        }
        if (!ok.empty() && int(ok.size()) < exits && std::find(ok.begin(), ok.end(), k) == ok.end())
            k = ok[size_t(Random::Range(0, int(ok.size())))];
    }
    return k;
}

void TrafficCar::ChooseNext(bool first) {
    Waypoint* x = wayPoint.get();
    if (!x || !wayHolder) return;
    if (TurnPointNow || x->Turns.empty()) {
        if (TurnPointNow && getenv("WF_TRAFFIC_JUNCTIONS")) Log::Warn("J {:.2f} out {}#{}", Time::time(), gameObject()->name(), gameObject()->GetInstanceID());
        TurnPointNow = false;
        CurrentWayPoint = CurrentWayPoint >= wayHolder->Count() - 1 ? 0 : CurrentWayPoint + 1;
    } else {
        if (getenv("WF_TRAFFIC_JUNCTIONS")) Log::Warn("J {:.2f} turn {}#{}", Time::time(), gameObject()->name(), gameObject()->GetInstanceID());
        TurnPointNow = true;
        const int exits = int(x->Turns.size());
        // The exit asked for on the way to the junction, else chosen now.
        int k = pendingExit_ >= 0 && junctionAt_.get() == x ? pendingExit_ : PickExit(first);
        pendingExit_ = -1;
        Waypoint* e = k >= 0 && k < exits ? x->Turns[size_t(k)].get() : nullptr;
        Waypoints_Holder* h = nullptr;
        if (e && e->transform()->parent()) h = e->transform()->parent()->gameObject()->GetComponent<Waypoints_Holder>();
        if (h && h->Count() > 0) {
            wayHolder = h;
            // The exit's 1-based number is the index of the waypoint after it; an exit at the
            // end of its chain continues with the chain's first waypoint.
            CurrentWayPoint = e->id < h->Count() ? e->id : 0;
        } else {
            Log::Warn("TrafficCar '{}': junction {} has no usable exit {}; going straight on", gameObject()->name(),
                      x->gameObject()->name(), k);
            CurrentWayPoint = CurrentWayPoint >= wayHolder->Count() - 1 ? 0 : CurrentWayPoint + 1;
        }
    }
    AimAtCurrent();
}

void TrafficCar::firstLook() {
    ChooseNext(true);
    if (!SetFirstPoint) {
        if (auto* inst = GetComponent<InstDestroyTraffic>()) {
            inst->SPLook = wayPoint ? wayPoint->transform() : nullptr;
            inst->canSetPos = true;
        }
        SetFirstPoint = true;
    }
}

void TrafficCar::changeWayPoint() {
    if (!wayPoint || !wayHolder) return;
    const Vec3 me = transform()->position();
    Transform* wp = wayPoint->transform();
    nowDistance = Vector3::Distance(me, wp->position());
    // A car that went wide of its waypoint (a long vehicle in a tight turning loop) would
    // circle it for ever: once the waypoint is behind the car and the car has crossed the
    // waypoint's own line across the lane, close by, it counts as reached.
    const Vec3 off = me - wp->position();
    const bool passed = nowDistance < missedDistance * changeDistance && Vector3::Dot(off, wp->forward()) > 0.f &&
                        transform()->InverseTransformPoint(wp->position()).z < 0.f;
    if (nowDistance < changeDistance || passed) {
        ChooseNext(false);
        if (changeMaxSpeed && carLighto && wayPoint) carLighto->maxSpeed = maxSpeed * wayPoint->percentspeed / 100.f;
    }
}

void TrafficCar::Update() {
    LookUp();
    // Into a junction only with its way across granted.
    if (wayPoint && !TurnPointNow && !wayPoint->Turns.empty() && junction_ != Junction::Crossing)
        nowDistance = Vector3::Distance(transform()->position(), wayPoint->transform()->position());
    else
        changeWayPoint();
    UpdateJunction();
    UpdateGridlock(Time::deltaTime());
    UpdateCaution();
    UpdateStuck(Time::deltaTime());
    // Standing: since it dropped below stuckSpeed and until it has got standRadius away
    // from there (cars pushing against each other jitter about one spot).
    const Vec3 at = transform()->position();
    if (stoppedFor_ > 0.f) {
        if (Vector3::Distance(at, stoodAt_) > standRadius) stoppedFor_ = 0.f;
        else stoppedFor_ += Time::deltaTime();
    } else if (carLighto && std::fabs(carLighto->CurrentSpeed()) <= stuckSpeed) {
        stoodAt_ = at;
        stoppedFor_ = Time::deltaTime();
    }
}

float TrafficCar::RouteSpeed() const {
    return changeMaxSpeed && wayPoint ? maxSpeed * wayPoint->percentspeed / 100.f : maxSpeed;
}

void TrafficCar::UpdateCaution() {
    if (!aiControl) return;
    if (baseMinSpeed_ < 0.f) baseMinSpeed_ = aiControl->cautiousMinSpeed;
    float floor = baseMinSpeed_;
    if (crossingJunction()) floor = std::max(floor, junctionSpeed);
    if (creeping()) floor = std::max(floor, creepSpeed);
    // In a tight bend at the speed it can take it: neither crawling for the angle to its
    // target nor, across a junction, at more than it can steer.
    const float bend = BendAhead();
    if (bend > 0.f) floor = bend;
    float cap = bend;
    if (lineCap_ > 0.f) cap = cap > 0.f ? std::min(cap, lineCap_) : lineCap_, floor = std::min(floor, cap);
    aiControl->cautiousMinSpeed = floor;
    aiControl->cautiousMaxSpeed = cap;
}

void TrafficCar::OnDisable() { LeaveJunction(); }
void TrafficCar::OnDestroy() { LeaveJunction(); }

// ---------------------------------------------------------------- junctions

namespace {
// Cars waiting for or crossing a junction, in no particular order; a few at a time.
std::vector<Ptr<TrafficCar>>& AtJunctions() {
    static std::vector<Ptr<TrafficCar>> cars;
    return cars;
}
long long lastTicket = 0;

// Closest horizontal distance between the segments ab and cd.
float SegmentGap(Vec3 a3, Vec3 b3, Vec3 c3, Vec3 d3) {
    const Vec2 a(a3.x, a3.z), b(b3.x, b3.z), c(c3.x, c3.z), d(d3.x, d3.z);
    auto cross = [](Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; };
    const Vec2 r = b - a, q = d - c;
    const float den = cross(r, q);
    if (std::fabs(den) > 1e-6f) {
        const float t = cross(c - a, q) / den, u = cross(c - a, r) / den;
        if (t >= 0.f && t <= 1.f && u >= 0.f && u <= 1.f) return 0.f;
    }
    auto toSeg = [](Vec2 p, Vec2 s0, Vec2 s1) {
        const Vec2 e = s1 - s0;
        const float l2 = glm::dot(e, e);
        const float t = l2 > 0.f ? Mathf::Clamp01(glm::dot(p - s0, e) / l2) : 0.f;
        return glm::length(p - (s0 + e * t));
    };
    return std::min({toSeg(a, c, d), toSeg(b, c, d), toSeg(c, a, b), toSeg(d, a, b)});
}
}  // namespace

bool TrafficCar::CrossingWay(Vec3& from, Vec3& to) const {
    Waypoint* x = junctionAt_.get();
    if (junction_ == Junction::None || !x || !wayHolder) return false;
    // Where the exit leads: the waypoint after it, as ChooseNext will aim.
    Waypoint* after = nullptr;
    const int k = pendingExit_;
    // The car's own length, from its tail to its nose.
    const Vec3 me = transform()->position();
    Vec3 fwd = transform()->forward();
    fwd.y = 0.f;
    const Vec3 tail = me - fwd * halfLength_;
    if (junction_ == Junction::Crossing && !TurnPointNow && junctionAt_.get() != wayPoint.get()) {
        from = tail;  // past the exit, leaving the junction
        to = me + fwd * halfLength_;
        return true;
    }
    if (junction_ == Junction::Crossing && TurnPointNow) {
        after = wayPoint.get();
    } else if (k >= 0 && k < int(x->Turns.size())) {
        after = AfterExit(x->Turns[size_t(k)].get());
    }
    if (!after) return false;
    // In the turn, what is still ahead of the car's tail.
    from = junction_ == Junction::Crossing && TurnPointNow ? tail : x->transform()->position();
    to = after->transform()->position();
    return true;
}

Vec3 TrafficCar::ExitHeading() const {
    // The lane the car leaves the junction on: the waypoint after its exit faces along it.
    Waypoint* after = nullptr;
    Waypoint* x = junctionAt_.get();
    if (TurnPointNow || (x && wayPoint.get() != x)) {
        after = wayPoint.get();
    } else if (x && pendingExit_ >= 0 && pendingExit_ < int(x->Turns.size())) {
        after = AfterExit(x->Turns[size_t(pendingExit_)].get());
    }
    Vec3 f = after ? after->transform()->forward() : transform()->forward();
    f.y = 0.f;
    const float m = Vector3::Magnitude(f);
    return m > 1e-4f ? f / m : Vec3(0.f, 0.f, 1.f);
}

bool TrafficCar::JunctionWayClear() const {
    Vec3 a, b;
    if (!CrossingWay(a, b)) return true;
    for (const Ptr<TrafficCar>& p : AtJunctions()) {
        const TrafficCar* o = p.get();
        if (!o || o == this || o->junction_ == Junction::None) continue;
        // A car still waiting holds no one up until it has waited junctionPatience: then no
        // car may start across its way (cars already crossing drive on), so that it goes
        // next; among cars waited that long, the one that asked first goes first. Until
        // then cars go as their ways allow, in streams, rather than taking turns one by one.
        if (o->junction_ == Junction::Waiting) {
            if (!o->Overdue()) continue;
            if (Overdue() && ticket_ < o->ticket_) continue;
        }
        // From the same lane: the front sensors keep the order, and the car in front goes
        // first.
        if (o->junctionAt_.get() == junctionAt_.get()) {
            if (o->junction_ == Junction::Waiting && o->ticket_ < ticket_) {
                blockedBy_ = -o->gameObject()->GetInstanceID();
                return false;
            }
            continue;
        }
        Vec3 c, d;
        if (o->CrossingWay(c, d) && SegmentGap(a, b, c, d) < junctionClear) {
            blockedBy_ = o->gameObject()->GetInstanceID() * (o->junction_ == Junction::Crossing ? 1 : -1);
            return false;
        }
    }
    return true;
}

void TrafficCar::UpdateJunction() {
    Waypoint* x = wayPoint.get();
    if (!x || !wayHolder || !aiControl) {
        LeaveJunction();
        return;
    }
    if (junction_ == Junction::Crossing) {
        // The cars waiting in the sensor may get their own way meanwhile: look again.
        if (!creeping())
            if (AIChecker* ck = Checker()) goBrake(!ck->Holds());
        // Out of the junction once past the waypoint after the exit and junctionLeave from
        // the junction waypoint: a long vehicle turning tightly reaches that waypoint still
        // across the other lanes. At the next junction at the latest.
        if (TurnPointNow || junctionAt_.get() == x) return;
        Waypoint* at = junctionAt_.get();
        const bool far = !at || Vector3::Distance(transform()->position(), at->transform()->position()) > junctionLeave;
        if (!far && x->Turns.empty()) return;
        LeaveJunction();
    }
    const bool ahead = !TurnPointNow && !x->Turns.empty();
    if (!ahead || (junction_ == Junction::Waiting && junctionAt_.get() != x)) {
        LeaveJunction();
        return;
    }
    if (junction_ == Junction::None) {
        if (nowDistance - halfLength_ > junctionAsk) return;
        // Queued behind another car: the one at the front asks first; but a car following
        // one that is already at this junction asks too, so that it can follow it across
        // while the way is open.
        if (AIChecker* ck = Checker(); ck && ck->count > 0 && !ck->OnlyAt(x)) return;
        junctionAt_ = x;
        pendingExit_ = PickExit(false);
        ticket_ = ++lastTicket;
        askedAt_ = Time::time();
        junction_ = Junction::Waiting;
        AtJunctions().emplace_back(this);
        if (getenv("WF_TRAFFIC_JUNCTIONS")) Log::Warn("J {:.2f} ask {}#{} at {} exit {}", Time::time(), gameObject()->name(), gameObject()->GetInstanceID(), x->gameObject()->name(), pendingExit_);
    }
    AIChecker* ck = Checker();
    if (JunctionWayClear()) {
        if (getenv("WF_TRAFFIC_JUNCTIONS")) Log::Warn("J {:.2f} grant {}#{} at {}", Time::time(), gameObject()->name(), gameObject()->GetInstanceID(), x->gameObject()->name());
        junction_ = Junction::Crossing;
        if (rolling_ && carLighto) carLighto->maxSpeed = RouteSpeed();
        rolling_ = false;
        if (!creeping()) goBrake(!ck || !ck->Holds());
    } else {
        // Up to the line, slowly enough to stop on it.
        if (nowDistance - halfLength_ > junctionStop && carLighto) {
            carLighto->maxSpeed = std::min(RouteSpeed(), junctionRoll);
            rolling_ = true;
        }
        goBrake(!ck || !ck->Holds());
    }
}

void TrafficCar::LeaveJunction() {
    if (junction_ == Junction::None) return;
    const bool held = junction_ == Junction::Waiting;
    if (getenv("WF_TRAFFIC_JUNCTIONS")) Log::Warn("J {:.2f} leave {}#{} {}", Time::time(), gameObject()->name(), gameObject()->GetInstanceID(), held ? "waiting" : "crossing");
    junction_ = Junction::None;
    junctionAt_ = nullptr;
    pendingExit_ = -1;
    auto& all = AtJunctions();
    std::erase_if(all, [this](const Ptr<TrafficCar>& p) { return !p || p.get() == this; });
    if (rolling_ && carLighto && !IsDestroyed()) carLighto->maxSpeed = RouteSpeed();
    rolling_ = false;
    if (held && aiControl && !IsDestroyed()) {
        AIChecker* ck = checker_.get();
        goBrake(!ck || !ck->Holds());
    }
}

int TrafficCar::stuckRemoved = 0;
int TrafficCar::ringRemoved = 0;

void TrafficCar::LookUp() {
    if (lookedUp_) return;
    lookedUp_ = true;
    checker_ = GetComponentInChildren<AIChecker>();
    inst_ = GetComponent<InstDestroyTraffic>();
    // Half the body length, from the ground probes at its ends.
    if (InstDestroyTraffic* inst = inst_.get(); inst && inst->tg1 && inst->tg2)
        halfLength_ = std::max(std::fabs(inst->tg1->localPosition().z), std::fabs(inst->tg2->localPosition().z)) + 0.8f;
}

bool TrafficCar::BehindLine() const {
    return nowDistance - halfLength_ > junctionStop - 2.f;
}

bool TrafficCar::Leaving() const {
    const InstDestroyTraffic* inst = inst_.get();
    return inst && inst->goHide;
}

AIChecker* TrafficCar::Checker() {
    LookUp();
    return checker_.get();
}

void TrafficCar::UpdateStuck(float dt) {
    if (!aiControl || !carLighto || !wayHolder) return;
    LookUp();
    InstDestroyTraffic* inst = inst_.get();
    if (!inst || !inst->setByTrafficManager || !inst->fullInst || inst->goHide) return;
    // Turned round (pushed aside by a long vehicle turning in at a junction): it would only
    // make its U-turn across the verge to get back to its lane; it fades out instead.
    if (wayPoint) {
        Vec3 to = wayPoint->transform()->position() - transform()->position(), f = transform()->forward();
        to.y = f.y = 0.f;
        const float m = Vector3::Magnitude(to) * Vector3::Magnitude(f);
        turnedFor_ = m > 1e-3f && Vector3::Dot(to, f) < -0.5f * m ? turnedFor_ + dt : 0.f;
        if (turnedFor_ > turnedTime) {
            inst->goHide = true;
            ++stuckRemoved;
            return;
        }
    }
    // Under the player's helicopter (it came down on a pad beside the road on top of the car,
    // and neither could move): after a few seconds the car goes.
    if (!player_ && !playerLooked_) {
        playerLooked_ = true;
        player_ = GameObject::Find("Player");
    }
    if (GameObject* pl = player_.get(); pl && stoppedFor_ > 0.f) {
        const Vec3 d = pl->transform()->position() - transform()->position();
        underFor_ = std::hypot(d.x, d.z) < 4.5f && d.y > -1.f && d.y < 3.5f ? underFor_ + dt : 0.f;
        if (underFor_ > underTime) {
            inst->goHide = true;
            ++stuckRemoved;
            return;
        }
    }
    bool waiting = stoppedFor_ > 0.f;
    bool ring = false;
    if (waiting) {
        AIChecker* checker = Checker();
        ring = checker && checker->count > 0 && checker->InRing();
        // Trying to drive and not getting anywhere: wedged.
        if (!ring && !aiControl->driving) waiting = checker && checker->count > 0 && checker->HeldOnlyByTraffic();
    }
    if (!waiting) {
        stuckFor_ = 0.f;
        stuckLimit_ = -1.f;
        stuckRing_ = false;
        return;
    }
    // Cars nose to nose (each in the other's sensor, or a ring of them) never get out by
    // themselves: one of them goes soon. A queue behind a wedged car waits longer.
    // Out of the ring (the other car is going) it waits like any other car.
    if (stuckLimit_ < 0.f || ring != stuckRing_) {
        stuckLimit_ = (ring ? ringTime : stuckTime) * Random::Range(1.f, 1.35f);
        stuckRing_ = ring;
    }
    stuckFor_ += dt;
    if (stuck()) {
        inst->goHide = true;
        ++stuckRemoved;
        if (stuckRing_) ++ringRemoved;
    }
}

void TrafficCar::UpdateGridlock(float dt) {
    if (!aiControl || !carLighto) return;
    if (creepLeft_ > 0.f) {
        creepLeft_ -= dt;
        carLighto->maxSpeed = std::min(carLighto->maxSpeed, creepSpeed);
        if (creepLeft_ <= 0.f) {
            if (wayPoint) carLighto->maxSpeed = changeMaxSpeed ? maxSpeed * wayPoint->percentspeed / 100.f : maxSpeed;
            AIChecker* checker = Checker();
            goBrake(!checker || !checker->Holds());
            heldFor_ = 0.f;
        }
        return;
    }
    AIChecker* checker = aiControl->driving || waitingAtJunction() ? nullptr : Checker();
    if (!checker || checker->count <= 0 || !checker->OnlyWaitingCars()) {
        heldFor_ = 0.f;
        return;
    }
    if (patienceNow_ < 0.f) patienceNow_ = patience * Random::Range(0.8f, 1.6f);
    heldFor_ += dt;
    if (heldFor_ >= patienceNow_) {
        patienceNow_ = -1.f;
        creepLeft_ = creepTime;
        goBrake(true);
    }
}

void TrafficCar::goBrake(bool CanDriving) {
    if (!aiControl) return;
    // Waiting for its way across a junction holds the car at the line whatever the sensor says.
    if (junction_ == Junction::Waiting && nowDistance - halfLength_ <= junctionStop) CanDriving = false;
    aiControl->driving = CanDriving;
    aiControl->brakeSensitivity = CanDriving ? 2.f : 5000.f;
}

void TrafficCar::Reflect(TypeBuilder<TrafficCar>& t) {
    t.Field("aiControl", &TrafficCar::aiControl).Field("wayHolder", &TrafficCar::wayHolder);
    t.Field("CurrentWayPoint", &TrafficCar::CurrentWayPoint).Field("changeDistance", &TrafficCar::changeDistance);
    t.Field("KnowPath", &TrafficCar::KnowPath).Field("path", &TrafficCar::path).Field("pathNow", &TrafficCar::pathNow);
    t.Field("loopPath", &TrafficCar::loopPath).Field("changeMaxSpeed", &TrafficCar::changeMaxSpeed);
    t.Field("patience", &TrafficCar::patience).Field("creepSpeed", &TrafficCar::creepSpeed);
    t.Field("creepTime", &TrafficCar::creepTime).Field("stuckTime", &TrafficCar::stuckTime);
    t.Field("stuckSpeed", &TrafficCar::stuckSpeed).Field("missedDistance", &TrafficCar::missedDistance);
    t.Field("junctionAsk", &TrafficCar::junctionAsk).Field("junctionClear", &TrafficCar::junctionClear);
    t.Field("junctionLeave", &TrafficCar::junctionLeave).Field("ringTime", &TrafficCar::ringTime);
    t.Field("junctionStop", &TrafficCar::junctionStop).Field("junctionRoll", &TrafficCar::junctionRoll);
    t.Field("junctionSpeed", &TrafficCar::junctionSpeed).Field("junctionPatience", &TrafficCar::junctionPatience);
    t.Field("bendRadius", &TrafficCar::bendRadius).Field("bendGrip", &TrafficCar::bendGrip);
    t.Field("bendBrake", &TrafficCar::bendBrake).Field("bendLook", &TrafficCar::bendLook);
    t.Field("bendCrawl", &TrafficCar::bendCrawl).Field("turnAheadSpeed", &TrafficCar::turnAheadSpeed);
    t.Field("maxClimb", &TrafficCar::maxClimb);
    t.Method("firstLook", &TrafficCar::firstLook);
}
WF_COMPONENT(TrafficCar)

// ---------------------------------------------------------------- AIChecker

void AIChecker::Awake() {
    if (!trafficCar) trafficCar = GetComponentInParent<TrafficCar>();
    if (!beepAudio) beepAudio = GetComponent<AudioSource>();
}

bool AIChecker::OnlyWaitingCars(int depth) const {
    for (size_t i = 0; i < aiCars.size(); ++i) {
        if (!aiCars[i]) continue;
        auto* other = CarIn(i);
        if (!other || other == trafficCar.get() || !other->aiControl) return false;
        if (other->aiControl->driving && !other->creeping()) return false;  // it will move on by itself
        // A car waiting for its way across a junction moves on once the way is clear; but
        // when this car is the one crossing, it waits for us: edge past it.
        if (other->waitingAtJunction()) {
            if (trafficCar && trafficCar->crossingJunction()) continue;
            return false;
        }
        // A car waiting for the player or a load ahead of it: queue behind it.
        if (depth > 0)
            if (auto* ahead = other->Checker(); ahead && !ahead->OnlyWaitingCars(depth - 1))
                return false;
    }
    return true;
}

bool AIChecker::OnlyAt(const Waypoint* junction) const {
    for (size_t i = 0; i < aiCars.size(); ++i) {
        if (!aiCars[i]) continue;
        auto* other = CarIn(i);
        // (Or crossing it from another lane: the car behind it would otherwise ask only once
        // it is out of the way, too close to stop at its line, and stand in the mouth of the
        // junction, where the turning cars sweep.)
        if (!other || other == trafficCar.get()) return false;
        if (other->junctionAt_.get() != junction && !other->crossingJunction()) return false;
    }
    return true;
}

bool AIChecker::Holds() const {
    if (count <= 0) return false;
    // A car crossing a junction swings through the mouths of the other lanes, where cars
    // stand at their lines waiting for it to pass: those are no reason to stop (one that
    // came up past its line is: it would be run into).
    const bool crossing = trafficCar && trafficCar->crossingJunction();
    if (!crossing) return true;
    // Nor are cars standing in the lane the other way (the queue on the road it turns into,
    // seen as it turns).
    const Vec3 exit = trafficCar->ExitHeading();
    for (size_t i = 0; i < aiCars.size(); ++i) {
        if (!aiCars[i]) continue;
        auto* other = CarIn(i);
        if (!other || other == trafficCar.get()) return true;
        if (other->waitingAtJunction() && other->BehindLine()) continue;
        const bool standing = other->stoppedFor() > 0.f;
        const Vec3 f = other->transform()->forward();
        if (!standing || Vector3::Dot(Vec3(f.x, 0.f, f.z), exit) > -0.7f * Vector3::Magnitude(Vec3(f.x, 0.f, f.z)))
            return true;
    }
    return false;
}

void AIChecker::OnTriggerEnter(Collider* other) {
    GameObject* go = other->gameObject();
    aiCars.emplace_back(go);
    aiTraffic_.emplace_back(go->GetComponentInParent<TrafficCar>());
    ++count;
    if (trafficCar && !trafficCar->creeping()) trafficCar->goBrake(!Holds());
    if (go->layer() == playerLayer && beepAudio && !beepAudio->isPlaying() && !beepClips.empty()) {
        const auto& clip = beepClips[size_t(Random::Range(0, int(beepClips.size())))];
        beepAudio->SetClip(clip.ptr);
        beepAudio->loop = false;
        beepAudio->Play();
        ++beeps_;
    }
}

void AIChecker::OnTriggerExit(Collider* other) {
    --count;
    if (count <= 0) {
        aiCars.clear();
        aiTraffic_.clear();
    } else {
        GameObject* go = other->gameObject();
        for (size_t i = 0; i < aiCars.size(); ++i)
            if (aiCars[i].get() == go) {
                aiCars.erase(aiCars.begin() + std::ptrdiff_t(i));
                if (i < aiTraffic_.size()) aiTraffic_.erase(aiTraffic_.begin() + std::ptrdiff_t(i));
                break;
            }
    }
    if (trafficCar && !trafficCar->creeping()) trafficCar->goBrake(!Holds());
}

void AIChecker::Reflect(TypeBuilder<AIChecker>& t) {
    t.Field("trafficCar", &AIChecker::trafficCar).Field("beepClips", &AIChecker::beepClips);
    t.Field("beepAudio", &AIChecker::beepAudio).Field("playerLayer", &AIChecker::playerLayer);
}
WF_COMPONENT(AIChecker)

bool AIChecker::InRing() const {
    std::vector<const TrafficCar*> seen{trafficCar.get()};
    return trafficCar && ReachesBack(seen, 8);
}

bool AIChecker::ReachesBack(std::vector<const TrafficCar*>& seen, int depth) const {
    for (size_t i = 0; i < aiCars.size(); ++i) {
        if (!aiCars[i]) continue;
        auto* other = CarIn(i);
        if (!other || !other->carLighto) continue;
        if (other == seen.front()) return true;
        if (other->Leaving() || std::find(seen.begin(), seen.end(), other) != seen.end()) continue;
        if (other->stoppedFor() <= 0.f) continue;
        seen.push_back(other);
        AIChecker* ahead = other->Checker();
        if (depth > 0 && ahead && ahead->count > 0 && ahead->ReachesBack(seen, depth - 1)) return true;
    }
    return false;
}

bool AIChecker::HeldOnlyByTraffic(bool* ring) const {
    std::vector<const TrafficCar*> seen{trafficCar.get()};
    bool back = false;
    const bool held = HeldOnlyByTraffic(seen, back);
    if (ring) *ring = held && back;
    return held;
}

bool AIChecker::HeldOnlyByTraffic(std::vector<const TrafficCar*>& seen, bool& back) const {
    for (size_t i = 0; i < aiCars.size(); ++i) {
        if (!aiCars[i]) continue;
        auto* other = CarIn(i);
        if (!other || !other->aiControl || !other->carLighto) return false;
        if (std::find(seen.begin(), seen.end(), other) != seen.end()) {  // round the ring
            back |= other == seen.front();
            continue;
        }
        seen.push_back(other);
        if (other->stoppedFor() <= 0.f) return false;
        if (other->aiControl->driving) continue;  // trying to move and not moving: wedged
        // Waiting at a junction for the crossing car this sensor belongs to.
        if (other->waitingAtJunction() && seen.front() && seen.front()->crossingJunction()) continue;
        AIChecker* ahead = other->Checker();
        if (!ahead || ahead->count <= 0 || !ahead->HeldOnlyByTraffic(seen, back)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- giveWay

void giveWay::Awake() {
    transform()->SetLocalPosition({0, 0, 0});
    if (!trafficControl) trafficControl = GetComponentInParent<TrafficCar>();
    if (!aiControl) aiControl = GetComponentInParent<CarAIControlLighto>();
}

void giveWay::OnTriggerEnter(Collider*) {
    // The stopping point is to the right and, for a moving car, far enough ahead to be
    // reached: a point level with a car doing 10 m/s lies inside its turning circle.
    float ahead = 0.f;
    if (auto* car = aiControl ? aiControl->carController.get() : nullptr) ahead = std::max(0.f, car->CurrentSpeed() * 1.5f);
    transform()->SetLocalPosition({sideOffset, 0, ahead});
    if (trafficControl) trafficControl->SetEnabled(false);
    transform()->SetParent(nullptr, true);
    // The stopping point stays where it is; its trigger has done its work.
    for (Collider* c : GetComponents<Collider>()) c->SetEnabled(false);
    if (aiControl) {
        aiControl->target = transform();
        aiControl->stopWhenTargetReached = true;
        // Slow down on the way in rather than by the bends of the road.
        aiControl->brakeCondition = CarAIControlLighto::BrakeCondition::TargetDistance;
        aiControl->cautiousMaxDistance = 30.f;
    }
    Destroy(this);
}

void giveWay::Reflect(TypeBuilder<giveWay>& t) {
    t.Field("trafficControl", &giveWay::trafficControl).Field("aiControl", &giveWay::aiControl);
    t.Field("sideOffset", &giveWay::sideOffset);
}
WF_COMPONENT(giveWay)

// ---------------------------------------------------------------- SetMissionWay

void SetMissionWay::Awake() {
    auto* car = GetComponent<TrafficCar>();
    GameObject* sys = GameObject::Find("LightoFastTraffisys");
    auto* mgr = sys ? sys->GetComponent<LigtoFastTraffic>() : nullptr;
    if (!car || !mgr) {
        Log::Warn("SetMissionWay on '{}': no {}", gameObject()->name(), car ? "traffic network" : "TrafficCar");
        return;
    }
    Waypoints_Holder* h = mgr->Holder(wayhold - 1);
    if (!h || !car->PlaceOnRoute(h, way - 1))
        Log::Warn("SetMissionWay on '{}': no waypoint {} on chain {}", gameObject()->name(), way, wayhold);
}

void SetMissionWay::Reflect(TypeBuilder<SetMissionWay>& t) {
    t.Field("wayhold", &SetMissionWay::wayhold).Field("way", &SetMissionWay::way);
}
WF_COMPONENT(SetMissionWay)
