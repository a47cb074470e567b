#pragma once
// The loading screen on "LoadingMissionBox": the selected mission's title, objective and
// briefing, its goals and stored stars, and Go.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class UIText;
class UIImage;
}  // namespace wf

class LoadingMissionGui : public wf::Component {
public:
    wf::Ptr<wf::GameObject> UILoadingMission;  // the mission panel
    wf::Ptr<wf::UIText> NbMission, NameMission, goalScore1, goalScore2, goalScore3, Label1, Label2, Label3,
        Objective, Loading;
    wf::Ptr<wf::UIImage> Star1, Star2, Star3;
    std::string StarOn, StarOff;  // texture names
    wf::Ptr<wf::GameObject> BtGo, BtLoading;
    float countLoading = 0, countLoading2 = 0;
    int StepLoading = 0;
    int typeLoading = 0;  // always 0: the mission variant

    void showLoadingMission(bool yes, int type);
    // The mission variant opened or closed, as methods callable by name ("showLoadingMission",
    // "hideLoadingMission").
    void Open() { showLoadingMission(true, 0); }
    void Close() { showLoadingMission(false, 0); }
    void onClick_Go();

    // The per-frame step of a freshly opened screen is pending.
    bool stepping() const { return stepping_; }

    void Awake() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<LoadingMissionGui>& t);

private:
    bool stepping_ = false;
};
