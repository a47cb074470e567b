/*
 * Plays a rewarded video through the registered provider or, without one, through a placeholder
 * panel that counts down and then reports completion. ShowRewardedVideo hands its callback to the
 * provider or to the panel it instantiates. On the panel, both the timer in Update and Skip end in
 * Finish, which runs the callback.
 */
#include "game/services/Advertising.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/gui/UI.h"
#include "game/localization/FPLocalization.h"

namespace {
std::function<void(Advertising::Done)>& Provider() {
    static std::function<void(Advertising::Done)> p;
    return p;
}
}  // namespace

namespace Advertising {
// An empty function brings the placeholder back, since each request tests the stored provider
// again.
void SetProvider(std::function<void(Done)> provider) { Provider() = std::move(provider); }

void ShowRewardedVideo(Done done) {
    if (Provider()) {
        Provider()(std::move(done));
        return;
    }
    const wf::Prefab* p = wf::Resources::LoadPrefab("services/RewardedVideo");
    wf::GameObject* go = p ? wf::Instantiate(p) : nullptr;
    auto* panel = go ? go->GetComponent<RewardedVideoPanel>() : nullptr;
    if (!panel) {
        // Without the panel the player still gets what the video promised.
        wf::Log::Error("rewarded video placeholder \"services/RewardedVideo\" is missing; granting the reward");
        if (done) done("completed");
        return;
    }
    go->SetName("RewardedVideo");
    panel->done = std::move(done);
}
}  // namespace Advertising

void RewardedVideoPanel::Update() {
    if (finished) return;
    elapsed += wf::Time::unscaledDeltaTime();
    if (countdown) {
        // Rounding up shows started seconds: with duration 3 and elapsed 0.4, ceil(2.6) gives 3.
        // The lower bound keeps a long last frame from showing a negative number.
        int left = std::max(0, int(std::ceil(duration - elapsed)));
        countdown->text = FPLocalization::Digits(std::to_string(left));
    }
    if (elapsed >= duration) Finish();
}

void RewardedVideoPanel::Skip() { Finish(); }

void RewardedVideoPanel::Finish() {
    if (finished) return;
    finished = true;
    // Moved to a local first, so the call after Destroy does not depend on this component's
    // members.
    auto cb = std::move(done);
    done = nullptr;
    wf::Destroy(gameObject());
    if (cb) cb("completed");
}

void RewardedVideoPanel::Reflect(wf::TypeBuilder<RewardedVideoPanel>& t) {
    t.Field("duration", &RewardedVideoPanel::duration).Field("countdown", &RewardedVideoPanel::countdown);
    t.Method("Skip", &RewardedVideoPanel::Skip);
}

WF_COMPONENT(RewardedVideoPanel)
