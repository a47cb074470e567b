#pragma once
// The lose screen on "LostBox": the failure with its explanation (written by the text layer),
// retry (or respawn after a crash in free flight) and abort.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class UIText;
class AudioSource;
class RawImage;
}  // namespace wf
class Write;

class LostGui : public wf::Component {
public:
    wf::Ptr<wf::UIText> myRetry;              // text of the retry button
    wf::Ptr<wf::GameObject> myBTAbortMission;  // the abort button
    wf::Ptr<wf::GameObject> IASi6;
    wf::Ptr<wf::RawImage> i6Ads;
    wf::Ptr<Write> myWrite;  // found on "Main Camera"
    wf::Ptr<wf::AudioSource> audioLost;

    // true: the dialog 1 s later; false: close it.
    void showLost(bool yes);
    // The same, as methods callable by name ("showLost", "hideLost").
    void Open() { showLost(true); }
    void Close() { showLost(false); }
    void ShowLostDialog();
    void onClick_Home();
    void onClick_Retry();
    void onClick_Abort();

    void Awake() override;
    static void Reflect(wf::TypeBuilder<LostGui>& t);
};
