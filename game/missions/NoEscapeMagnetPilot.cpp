// The built-in pilot's routine for the magnet escape: get ahead of the leading gangster car on
// its road, hang the magnet low over the lane so that the car drives into it, lift the car off
// the road, drop it beside the road with the button, and go for the next one still driving.
// Once the pad blinks, land on it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/PilotRoutine.h"
#include "game/missions/EscapePilotRoad.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/missions/Aimant.h"
#include "game/traffic/AIMain.h"

using namespace wf;
using escapepilot::Nearest;
using escapepilot::Road;

namespace {

Vec3 Flat(Vec3 v) { return Vec3(v.x, 0.f, v.z); }
float FlatLength(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class MagnetEscapePilot : public PilotRoutine {
public:
    const char* Name() const override { return "MagnetEscape"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        GameObject* magnet = nullptr;
        if (auto m = PilotContext::VisibleWith("Aimant"); !m.empty()) magnet = m.front();
        const Vec3 magnetAt = magnet ? magnet->transform()->position() : v.position - Vec3(0, hang_, 0);
        if (!v.onGround && magnet && !carrying_) {
            // The longest the rope has been seen hanging (it stretches a little under speed).
            const float h = v.position.y - magnetAt.y;
            if (h > hang_ && h < 20.f) hang_ = h;
        }
        if (GameObject* pad = PilotContext::Visible("EndMissionCopter"))
            if (auto* blink = pad->GetComponent<Clignote>(); blink && blink->isWarning) {
                // Nothing hanging on the magnet for the landing.
                if (Hanging() && v.time - lastDrop_ > 1.f) {
                    c.PressFire();
                    lastDrop_ = v.time;
                }
                if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 14.f);
                c.Note("leg", "pad");
                c.Fly(*land_);
                return;
            }
        if (v.onGround) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(hang_ + 6.f);
            c.Fly(*climb_);
            return;
        }
        const std::vector<Vec3> road = Road();
        if (GameObject* load = Hanging()) {
            Carry(c, load, road);
            return;
        }
        carrying_ = false;
        GameObject* car = Leader(road);
        if (!car || road.size() < 3) {
            Hold(c, v.position);
            c.Note("leg", "wait");
            return;
        }
        Meet(c, car, road, magnetAt);
    }

private:
    // Hangs the magnet over the lane ahead of the car, low enough for its bonnet to reach it.
    void Meet(PilotContext& c, GameObject* car, const std::vector<Vec3>& road, Vec3 magnetAt) {
        const PilotView& v = c.view();
        const Vec3 carPos = car->transform()->position();
        Vec3 carVel(0.f);
        if (auto* rb = car->GetComponent<Rigidbody>()) carVel = Flat(rb->velocity());
        const int carAt = Nearest(road, carPos);
        if (car != target_ || carAt > stationAt_) {
            target_ = car;
            stationAt_ = std::min(carAt + kAhead, int(road.size()) - 1);
            arrived_ = false;
            move_.reset();
        }
        Vec3 station = road[size_t(stationAt_)];
        // Once it comes, move onto the line it actually drives along.
        const float carSpeed = FlatLength(carVel);
        const float toStation = PilotHorizontalDistance(carPos, station);
        if (carSpeed > 2.f && toStation < 35.f) {
            const Vec3 dir = carVel / carSpeed;
            const Vec3 rel = Flat(station - carPos);
            Vec3 shift = Flat(carPos + dir * glm::dot(rel, dir) - station);
            // A small correction only: on a bend its heading says little about the lane ahead.
            if (FlatLength(shift) > kMaxShift) shift *= kMaxShift / FlatLength(shift);
            station += shift;
        }
        // The lane's surface where they meet: the car's own wheels tell it best once it is near.
        float roadY = std::min(station.y, c.world().GroundHeight(station.x, station.z));
        if (toStation < 40.f) roadY = std::min(roadY, carPos.y);
        c.Note("range", toStation);
        if (!arrived_ && PilotHorizontalDistance(v.position, station) > 12.f) {
            const Vec3 over = station + Vec3(0.f, hang_ + 8.f, 0.f);
            if (!move_) move_ = std::make_unique<FlyTo>(over, 24.f, 6.f, true, hang_ + 8.f);
            move_->SetPoint(over);
            c.Fly(*move_);
            c.Note("leg", "ahead");
            return;
        }
        arrived_ = true;
        c.Note("leg", "meet");
        // Put the magnet, not the helicopter, over the point, leaning into its swing.
        PilotSticks& s = c.sticks();
        const Vec3 swing = Flat(magnetAt - v.position);
        Vec3 wanted = Flat(station - magnetAt) * 0.6f + swing * 1.1f;
        if (FlatLength(wanted) > 6.f) wanted *= 6.f / FlatLength(wanted);
        PilotLaw::Velocity(v, wanted, s);
        s.turn() = PilotLaw::Heading(v, PilotHeadingTo(station, carPos));
        // Down to the meeting height only once the magnet hangs over the lane.
        const bool over = FlatLength(Flat(station - magnetAt)) < 2.f && FlatLength(swing) < 2.f;
        // The height is flown by the magnet's own height over the lane.
        const float magnetWant = roadY + (over ? kMagnetOverRoad : kMagnetOverRoad + 1.5f);
        s.altitude() = PilotLaw::Altitude(v, v.position.y + (magnetWant - magnetAt.y), 2.f, 2.5f);
        c.Note("off", FlatLength(Flat(station - magnetAt)));
        c.Note("magnetOverRoad", magnetAt.y - roadY);
    }

    // A car on the magnet: up off the road, aside, and let it go.
    void Carry(PilotContext& c, GameObject* load, const std::vector<Vec3>& road) {
        const PilotView& v = c.view();
        if (!carrying_) {
            carrying_ = true;
            liftFrom_ = v.position.y;
            // Beside the road, away from where the others come.
            Vec3 side = v.Right();
            if (road.size() >= 2) {
                const int at = Nearest(road, v.position);
                const Vec3 a = road[size_t(std::max(0, at - 1))], b = road[size_t(std::min(int(road.size()) - 1, at + 1))];
                Vec3 along = Flat(b - a);
                if (FlatLength(along) > 1e-3f) along /= FlatLength(along);
                side = Vec3(along.z, 0.f, -along.x);
            }
            dropAt_ = v.position + side * kDropAside;
        }
        c.Note("leg", "carry");
        const Vec3 loadAt = load->transform()->position();
        PilotSticks& s = c.sticks();
        const float high = liftFrom_ + 5.f;
        const Vec3 swing = Flat(loadAt - v.position);
        Vec3 wanted = v.position.y > liftFrom_ + 3.f ? Flat(dropAt_ - loadAt) * 0.4f + swing * 0.8f : swing * 0.5f;
        if (FlatLength(wanted) > 6.f) wanted *= 6.f / FlatLength(wanted);
        PilotLaw::Velocity(v, wanted, s);
        s.turn() = PilotLaw::Heading(v, v.yaw);
        s.altitude() = PilotLaw::Altitude(v, high, 3.f, 2.f);
        if (PilotHorizontalDistance(loadAt, dropAt_) < 3.f && v.time - lastDrop_ > 1.f) {
            c.PressFire();
            lastDrop_ = v.time;
        }
    }

    void Hold(PilotContext& c, Vec3 at) {
        if (!hover_) hover_ = std::make_unique<HoverOver>(at);
        c.Fly(*hover_);
    }

    // What hangs on the magnet now, if anything.
    static GameObject* Hanging() {
        for (GameObject* g : PilotContext::VisibleWith("CanMagnet"))
            if (auto* m = g->GetComponent<CanMagnet>(); m && m->isConnect) return g;
        return nullptr;
    }
    // The car still driving that is furthest along the road (it gets away first).
    static GameObject* Leader(const std::vector<Vec3>& road) {
        GameObject* best = nullptr;
        int bestAt = -1;
        for (GameObject* g : PilotContext::VisibleWith("AIMain")) {
            auto* ai = g->GetComponent<AIMain>();
            if (!ai || ai->isFinnish) continue;
            const int at = Nearest(road, g->transform()->position());
            if (at > bestAt) bestAt = at, best = g;
        }
        return best;
    }

    static constexpr int kAhead = 11;                // road points (about 20 m each)
    static constexpr float kMagnetOverRoad = 0.9f;  // the magnet's centre over the lane: bonnet height
    static constexpr float kDropAside = 16.f;
    static constexpr float kMaxShift = 2.5f;
    float hang_ = 8.f;
    GameObject* target_ = nullptr;
    int stationAt_ = 0;
    bool arrived_ = false, carrying_ = false;
    float liftFrom_ = 0.f, lastDrop_ = -10.f;
    Vec3 dropAt_{0.f};
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<FlyTo> move_;
    std::unique_ptr<HoverOver> hover_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

WF_PILOT_ROUTINE(41, MagnetEscapePilot)
