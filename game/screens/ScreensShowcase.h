#pragma once
// Showcase of the four mission screens (scene "ScreensTest"): one after the other on a timeline
// of unscaled seconds, so that `--screenshot FILE --at T` can catch each of them:
//   0.5 loading screen of `missionId`, shot at 2
//   3   win with `winStars` stars (dialog at 4, stars grown by 5.5), shot at 6
//   7   lose screen of the running mission with its explanation (dialog at 8), shot at 9
//   10  pause screen during the mission, shot at 11
#include "engine/core/Reflect.h"

class ScreensShowcase : public wf::Component {
public:
    int missionId = 4;
    int winStars = 2;
    std::string winScore = "41.5";

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<ScreensShowcase>& t);

private:
    int stage_ = 0;
};
