// The built-in pilot's routine for the flying lesson: skip the two welcome messages with a tap
// each, as an impatient player does, take the lesson's two stars, then fly the course and land
// on its pad the way the ring courses are flown.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "game/controls/PilotRoutine.h"
#include "game/core/Config.h"

using namespace wf;

namespace {

class LessonPilot : public PilotRoutine {
public:
    const char* Name() const override { return "Lesson"; }

    void Step(PilotContext& c) override {
        const PilotView& v = c.view();
        if (v.missionStep != Config::mstepInGame) return;
        if (started_ < 0.f) started_ = v.time;
        const float t = v.time - started_;
        if (taps_ < 2 && t > 1.f + 0.8f * float(taps_)) {
            c.Tap({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.4f});
            ++taps_;
        }
        if (t < 1.f) return;
        for (GameObject* s : PilotContext::VisibleWith("CheckStar")) {
            if (v.onGround) {
                if (!climb_) climb_ = std::make_unique<ClimbTo>(8.f);
                c.Note("leg", "take-off");
                c.Fly(*climb_);
                return;
            }
            if (s != star_) {
                star_ = s;
                fly_ = std::make_unique<FlyTo>(s->transform()->position(), 14.f, 2.f, false, 10.f);
            }
            c.Note("leg", s->name());
            c.Fly(*fly_);
            return;
        }
        if (!course_) course_ = PilotRoutines::Create(Config::typeCheckpoint);
        if (course_) course_->Step(c);
    }

private:
    float started_ = -1.f;
    int taps_ = 0;
    GameObject* star_ = nullptr;
    std::unique_ptr<ClimbTo> climb_;
    std::unique_ptr<FlyTo> fly_;
    std::unique_ptr<PilotRoutine> course_;
};

}  // namespace

WF_PILOT_ROUTINE(33, LessonPilot)
