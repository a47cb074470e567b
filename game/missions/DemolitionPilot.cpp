// The built-in pilot's routine for the road clearing: end the opening shot with a tap, lift
// off, and for each road block still standing hover on the road's shoulder at the block's height,
// facing it, and fire a rocket (again if it missed, once the pod is ready); with the road
// clear, land on the pad.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"
#include "game/missions/WeaponSystem.h"

using namespace wf;

namespace {

class RoadClearPilot : public PilotRoutine {
public:
    const char* Name() const override { return "RoadClear"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (started_ < 0.f) started_ = v.time;
        if (!tapped_ && v.time - started_ > 2.2f) {
            c.Tap({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.4f});
            tapped_ = true;
        }
        if (v.onGround && !landing_) {
            if (!climb_) climb_ = std::make_unique<ClimbTo>(8.f);
            c.Fly(*climb_);
            return;
        }
        if (!airborne_) {
            // Up to a safe height over the marker first.
            airborne_ = !climb_ || c.Fly(*climb_) == PilotStatus::Done;
            if (!airborne_) return;
        }
        GameObject* block = NextBlock(v);
        if (!block) {
            GameObject* pad = PilotContext::Visible("EndMission");
            if (!pad) return;
            landing_ = true;
            if (!land_) land_ = std::make_unique<LandOn>(pad->transform()->position(), 14.f);
            c.Note("leg", "pad");
            c.Fly(*land_);
            return;
        }
        Attack(c, block);
    }

private:
    // The first block still standing, in road order (a player sees which are blown apart).
    static GameObject* NextBlock(const PilotView&) {
        for (GameObject* g : PilotContext::VisibleWith("DemolitionHeliOne"))
            if (auto* d = g->GetComponent<DemolitionHeliOne>(); d && !d->isDead) return g;
        return nullptr;
    }

    void Attack(PilotContext& c, GameObject* block) {
        const PilotView& v = c.view();
        const Vec3 target = block->transform()->position() + Vec3(0.f, 1.4f, 0.f);
        if (block != current_) {
            current_ = block;
            ++blocks_;
            shots_ = 0;
            // Beside the road, on its shoulder: level with the block, out of the way of the
            // debris, which flies along the road; the lower side when one is higher.
            Vec3 side = block->transform()->right();
            side.y = 0.f;
            side = glm::length(side) > 1e-3f ? glm::normalize(side) : Vec3(1, 0, 0);
            Vec3 along = block->transform()->forward();
            along.y = 0.f;
            along = glm::length(along) > 1e-3f ? glm::normalize(along) : Vec3(0, 0, 1);
            // Where the ground is lowest around the spot (a slope or a bank next to the road
            // would be in the way), up to a few metres either side of it.
            float best = 1e9f;
            for (const Vec3& dir : {side, -side, -along})
                for (float spread : {0.f, 4.f, -4.f}) {
                    const Vec3 cross = glm::normalize(Vec3(-dir.z, 0.f, dir.x));
                    const Vec3 p = target + dir * kRange + cross * spread;
                    float h = -1e9f;
                    for (float r : {-3.f, 0.f, 3.f})
                        for (float q : {-3.f, 0.f, 3.f}) h = std::max(h, c.world().GroundHeight(p.x + r, p.z + q));
                    if (h < best) best = h, station_ = p;
                }
            hover_ = std::make_unique<HoverOver>(station_, 2.5f, 0.6f);
        }
        c.Note("leg", blocks_);
        // The pod hangs under the helicopter: hold the height that puts it level with the block.
        float podDrop = 1.5f;
        if (GameObject* pod = PilotContext::Visible("RocketPod")) podDrop = v.position.y - pod->transform()->position().y;
        float floor = -1e9f;
        for (float r : {-3.f, 0.f, 3.f})
            for (float q : {-3.f, 0.f, 3.f})
                floor = std::max(floor, c.world().GroundHeight(station_.x + r, station_.z + q) + 3.5f);
        hover_->SetPoint(Vec3(station_.x, std::max(target.y + podDrop, floor), station_.z));
        const PilotStatus s = c.Fly(*hover_);
        // Face the block whatever the hover asks for the turn.
        const float want = PilotHeadingTo(v.position, target);
        c.sticks().turn() = PilotLaw::Heading(v, want);
        const float off = PilotAngleDelta(v.yaw, want);
        const bool aimed = std::abs(off) < 3.f && std::abs(v.yawRate) < 8.f;
        c.Note("aim", off);
        // Held off the exact station (debris, a gust), it fires from where it hovers once close.
        nearFor_ = hover_->Remaining(v) < 7.f ? nearFor_ + v.dt : 0.f;
        const bool placed = s == PilotStatus::Done || nearFor_ > 3.f;
        if (placed && aimed && v.time - lastShot_ > 2.6f) {
            c.PressFire();
            lastShot_ = v.time;
            ++shots_;
            c.Note("shots", shots_);
        }
    }

    static constexpr float kRange = 12.f;
    float started_ = -1.f, lastShot_ = -10.f, nearFor_ = 0.f;
    bool tapped_ = false, landing_ = false, airborne_ = false;
    int blocks_ = 0, shots_ = 0;
    GameObject* current_ = nullptr;
    Vec3 station_{0.f};
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<HoverOver> hover_;
    std::unique_ptr<LandOn> land_;
};

}  // namespace

std::unique_ptr<PilotRoutine> MakeTouchClearPilot();  // DemolitionCountPilot.cpp

namespace {
// Type 30 is cleared with rockets, or in the older variant by touching the objects.
class Type30Pilot : public PilotRoutine {
public:
    const char* Name() const override { return routine_ ? routine_->Name() : "Type30"; }
    void Step(PilotContext& c) override {
        if (!routine_) {
            if (c.view().missionStep != Config::mstepInGame) return;
            if (!PilotContext::VisibleWith("DemolitionCount").empty()) routine_ = MakeTouchClearPilot();
            else routine_ = std::make_unique<RoadClearPilot>();
        }
        routine_->Step(c);
    }

private:
    std::unique_ptr<PilotRoutine> routine_;
};
}  // namespace

WF_PILOT_ROUTINE(30, Type30Pilot)
