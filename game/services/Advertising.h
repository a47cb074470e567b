#pragma once
// Rewarded video adverts. A platform build plugs in its ad network through SetProvider; the
// desktop has none and shows a short placeholder panel instead ("services/RewardedVideo"),
// which the player may skip, then reports completion.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class UIText;
}

namespace Advertising {
using Done = std::function<void(const std::string& result)>;
// Plays a rewarded video; `done` runs once, on the main thread, with "completed".
void ShowRewardedVideo(Done done);
// An ad network: shows the video and calls `done` when the player has earned the reward.
void SetProvider(std::function<void(Done)> provider);
}  // namespace Advertising

// The placeholder panel: counts `duration` seconds (unscaled) down, or less when skipped.
class RewardedVideoPanel : public wf::Component {
public:
    float duration = 3.f;
    wf::Ptr<wf::UIText> countdown;

    void Update() override;
    void Skip();
    void Finish();
    static void Reflect(wf::TypeBuilder<RewardedVideoPanel>& t);

    Advertising::Done done;

private:
    float elapsed = 0.f;
    bool finished = false;
};
