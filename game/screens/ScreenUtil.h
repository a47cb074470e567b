#pragma once
// Texts the mission screens compose from the current catalogue record: the three goal lines
// shared by the loading and the win screen, the result line, and a scene switch that stays
// put (with a log line) when the scene is not part of this build.
#include <string>

#include "engine/core/Object.h"

class OneMission;
namespace wf {
class GameObject;
class RawImage;
}  // namespace wf

namespace ScreenUtil {

// Goal line n (1: complete the mission, 2: the two-star threshold, 3: the three-star one).
std::string GoalLine(const OneMission& m, int n);
// "<starmsg> : <score> <unit>" of a won mission.
std::string ResultLine(const OneMission& m, const std::string& score);
// Mission title shown on the loading screen (both tutorials share the first entry).
std::string Title(const OneMission& m);
// Objective and the three briefing lines: entry i (0-3) of the record's description list.
std::string Description(const OneMission& m, int i);
// Loads a scene by name; false (and an error in the log) when it does not exist.
bool LoadSceneIfPresent(const std::string& scene);
// The mission manager's entry points the screens' buttons call.
enum class Entry {
    LaunchMission,           // loading screen: Go
    WinEndMission,           // win screen: continue
    RetryMission,            // win screen: replay
    LostEndRetry,            // lose screen: retry or respawn
    LostEndAbort,            // lose screen: abort
    RetryDuringMission,      // pause screen: retry the mission
    AbortMission,            // pause screen: respawn or abort
    HomeClear,               // pause screen: before the menu loads
};
// The manager method name of an entry point ("onClickLaunchMission"...).
const char* EntryName(Entry e);
// Calls an entry point of the mission manager on "Missions". A map without a manager (a test
// or showcase scene) may answer the method by name instead; false (and a warning) when
// nothing answers.
bool CallManager(Entry e);
// Stores the stars of the mission just won through the manager (which refreshes its markers),
// or straight into the progress store when the map has none.
void StoreWonStars();
// The cross-promotion slot of an open dialog: takes its image and shows the slot only when
// it holds one or its advert element has one to show (otherwise it stays a hidden holder).
void ShowPromo(wf::GameObject* slot, wf::Ptr<wf::RawImage>& image);
void HidePromo(wf::GameObject* slot);

}  // namespace ScreenUtil
