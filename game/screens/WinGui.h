#pragma once
// The win screen on "WinBox": the stars earned (they grow and spin in, one chime per star),
// the score against the three goals, continue and replay.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class UIText;
class UIImage;
class AudioSource;
class RawImage;
}  // namespace wf
class Write;

class WinGui : public wf::Component {
public:
    wf::Ptr<wf::UIImage> Star1, Star2, Star3;
    std::string StarOn, StarOff;  // texture names
    wf::Ptr<wf::AudioSource> audioWin, audioStar;
    wf::Ptr<wf::UIText> myScore, goalScore1, goalScore2, goalScore3;
    wf::Ptr<wf::GameObject> IASi6;
    wf::Ptr<wf::RawImage> i6Ads;
    wf::Ptr<Write> myWrite;  // found on "Main Camera"
    int StepDraw = 0;        // 1 while the stars animate
    float scaleStar = 0;

    // true: the win sound, the dialog 1 s later; false: close it.
    void showWin(bool yes);
    // The same, as methods callable by name ("showWin", "hideWin").
    void Open() { showWin(true); }
    void Close() { showWin(false); }
    void ShowWinDialog();
    void StartStarAnimation();
    void onClick_Continue();  // back to free flight
    void onClick_Replay();    // play the mission again

    // How many chimes the animation has played so far (one per lit star, at least one).
    int chimesPlayed() const { return chimes_; }

    void Awake() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<WinGui>& t);

private:
    void SetStarScale(float s, float angleDegrees);
    int chimes_ = 0;
    float spin_ = 0;
};
