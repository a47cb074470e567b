/*
 * Builds the mission texts the screens show and carries out the actions their buttons share. The
 * text functions pick fields of a OneMission record and pass them through FPLocalization, which
 * supplies the catalogue entries and digits. The actions keep no state of their own: they look up
 * the "Missions" object on each call and use its ManageMission when there is one. Without it,
 * CallManager tries a receiver by method name and StoreWonStars writes to Progress directly.
 */
#include "game/screens/ScreenUtil.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gui/UI.h"
#include "game/controls/Receivers.h"
#include "game/core/Config.h"
#include "game/core/ManageMission.h"
#include "game/core/ProgressStore.h"
#include "game/core/OneMission.h"
#include "game/localization/FPLocalization.h"
#include "game/services/RUR_Handler.h"

namespace ScreenUtil {

namespace {
std::string T(const std::string& k) { return FPLocalization::TS(k); }
// Thresholds as the catalogue holds them: 38 for 38, 2.5 for 2.5, in the language's digits.
std::string D(float v) { return FPLocalization::Digits(fmt::format("{}", v)); }
// With starmsg "Time", sign "<", value 38 and unit "s", the pieces read ": Time < 38 s".
std::string Threshold(const OneMission& m, const std::string& sign, float value) {
    return FPLocalization::Line({": ", m.starmsg, " ", sign, " ", D(value), " ", m.starunite});
}
}  // namespace

std::string GoalLine(const OneMission& m, int n) {
    switch (n) {
        case 1:
            return FPLocalization::Line({": ", T("achive_the_mission")});
        case 2:
            return Threshold(m, m.starsigne2, m.star2);
        // Any n other than 1 or 2 gives the third goal. Some mission types have a fixed sentence
        // there instead of a number; a checkpoint mission does so only when opt1 is 0 and
        // otherwise shows its threshold.
        default:
            if (m.Type == Config::typeCheckpoint && m.opt1 == 0) return FPLocalization::Line({": ", T("no_rings_touched")});
            if (m.Type == Config::typeTruck) return FPLocalization::Line({": ", T("landing_backwards")});
            if (m.Type == Config::typeDockerBoat) return FPLocalization::Line({": ", T("correct_side_up")});
            return Threshold(m, m.starsigne3, m.star3);
    }
}

// The score arrives already formatted as text; only its digits are converted for the language.
std::string ResultLine(const OneMission& m, const std::string& score) {
    return FPLocalization::Line({m.starmsg, " : ", FPLocalization::Digits(score), " ", m.starunite});
}

std::string Title(const OneMission& m) {
    // Entries count from 0, so Id 5 reads entry 4. Id 41 shares entry 0 with Id 1, and Ids below 1
    // go there too, which keeps the subtraction from wrapping to a huge size_t.
    const size_t entry = (m.Id == 1 || m.Id == 41 || m.Id < 1) ? 0 : size_t(m.Id - 1);
    return FPLocalization::Item("level_titles", entry);
}

std::string Description(const OneMission& m, int i) {
    // The same mapping as in Title, but the number becomes part of the list name: Id 5 reads
    // "level_description_4". The index i must not be negative, because it is cast to size_t.
    const int n = (m.Id == 41 || m.Id < 1) ? 0 : m.Id - 1;
    return FPLocalization::Item("level_description_" + std::to_string(n), size_t(i));
}

bool LoadSceneIfPresent(const std::string& scene) {
    if (!wf::SceneManager::ResolveSceneName(scene)) {
        wf::Log::Error("Screens: there is no scene \"{}\" in this build; staying here", scene);
        return false;
    }
    wf::SceneManager::LoadScene(scene);
    return true;
}

namespace {
// Looked up anew on each call, so no pointer is held across a scene change.
ManageMission* Manager() {
    wf::GameObject* g = wf::GameObject::FindIncludingInactive("Missions");
    return g ? g->GetComponent<ManageMission>() : nullptr;
}
}  // namespace

// These strings are used to find and call methods by name, so they must match the method names
// exactly. A new Entry needs a case both here and in CallManager.
const char* EntryName(Entry e) {
    switch (e) {
        case Entry::LaunchMission: return "onClickLaunchMission";
        case Entry::WinEndMission: return "onClickWinEndMission";
        case Entry::RetryMission: return "onClickRetryMission";
        case Entry::LostEndRetry: return "onClickLostEndRetry";
        case Entry::LostEndAbort: return "onClickLostEndAbort";
        case Entry::RetryDuringMission: return "onClickRetryMissionDuringMission";
        case Entry::AbortMission: return "onClickAbortMission";
        case Entry::HomeClear: return "HomeClickClear";
    }
    return "";
}

// With a manager present the result is true whatever the method did, as the calls report nothing
// back. Without one, the result is that of CallMethod.
bool CallManager(Entry e) {
    if (ManageMission* m = Manager()) {
        switch (e) {
            case Entry::LaunchMission: m->onClickLaunchMission(); break;
            case Entry::WinEndMission: m->onClickWinEndMission(); break;
            case Entry::RetryMission: m->onClickRetryMission(); break;
            case Entry::LostEndRetry: m->onClickLostEndRetry(); break;
            case Entry::LostEndAbort: m->onClickLostEndAbort(); break;
            case Entry::RetryDuringMission: m->onClickRetryMissionDuringMission(); break;
            case Entry::AbortMission: m->onClickAbortMission(); break;
            case Entry::HomeClear: m->HomeClickClear(); break;
        }
        return true;
    }
    wf::Component* c = FindReceiver("Missions", EntryName(e));
    if (!c) {
        wf::Log::Warn("Screens: nothing on \"Missions\" answers {}", EntryName(e));
        return false;
    }
    return c->CallMethod(EntryName(e));
}

void StoreWonStars() {
    const OneMission* m = Config::currentMISSION;
    // No mission or no stars means there is nothing to store. A count above 3, say 5, is stored as
    // 3 on the path without a manager.
    if (!m || Config::winNbStar <= 0) return;
    if (ManageMission* mm = Manager()) mm->StoreWinStars();
    else Progress::StoreWonStars(m->Id, std::clamp(Config::winNbStar, 1, 3));
}

// Also hands the slot's RawImage back through image; with a null slot the caller's pointer is left
// unchanged. A slot without a RawImage is hidden even if its advert element has something to show.
void ShowPromo(wf::GameObject* slot, wf::Ptr<wf::RawImage>& image) {
    if (!slot) return;
    image = slot->GetComponent<wf::RawImage>();
    // An advert element shows once the promotion has an image for it (it takes the image
    // when it is enabled); a blank slot stays hidden.
    const RUR_AdElement* ad = slot->GetComponent<RUR_AdElement>();
    slot->SetActive(image && (image->tex() || !image->texture.empty() || (ad && ad->HasAdvert())));
}

void HidePromo(wf::GameObject* slot) {
    if (slot) slot->SetActive(false);
}

}  // namespace ScreenUtil
