/*
 * Totals the stored stars per map and shows them as text. checkArray reads one stored value per
 * catalogue record, so Config::AllMissions must be built first; with an empty catalogue the totals
 * are all 0. MapsProgress finds the counter, makes it count again, and copies the formatted
 * results into whichever labels are set.
 */
#include "game/core/ProgressCounts.h"

#include <algorithm>
#include <string>

#include "engine/core/Prefs.h"

#include "engine/core/GameObject.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/core/ProgressStore.h"

void checkCompleteLevels::Reflect(wf::TypeBuilder<checkCompleteLevels>& t) {
    t.Field("completeMap1", &checkCompleteLevels::completeMap1);
    t.Field("completeMap2", &checkCompleteLevels::completeMap2);
    t.Field("stars1", &checkCompleteLevels::stars1);
    t.Field("stars2", &checkCompleteLevels::stars2);
    t.Method("checkArray", &checkCompleteLevels::checkArray);
}
WF_COMPONENT(checkCompleteLevels)

void checkCompleteLevels::Start() { checkArray(); }

void checkCompleteLevels::checkArray() {
    // Reset first, so repeated calls do not add up. The map-complete flags are not reset here:
    // once set, they stay set.
    completeMap1 = completeMap2 = stars1 = stars2 = 0;
    tabStar.assign(Config::AllMissions.size(), 0);
    for (size_t i = 0; i < Config::AllMissions.size(); ++i) {
        const int id = Config::AllMissions[i].Id;
        // Read the record's own key: record 41 never has stars of its own.
        const int a = std::clamp(wf::Prefs::GetInt(Progress::MissionKey(id), 0), 0, 3);
        // Clamped to 0..3, so a damaged stored value of 7 counts as 3 and -1 as 0.
        tabStar[i] = a;
        // Split by position: indexes 0 to 19 are the first map, the rest the second.
        if (i < 20) {
            if (a > 0) {
                ++completeMap1;
                if (completeMap1 == 20) map1Complete = true;
            }
            stars1 += a;
        } else {
            if (a > 0) {
                ++completeMap2;
                // The second map has 21 records, but 20 completed ones are enough because the last
                // never earns stars.
                if (completeMap2 == 20) map2Complete = true;
            }
            stars2 += a;
        }
    }
}

// Only formats; the counts must already be up to date.
MapsProgressTexts MapsProgressTextsFor(const checkCompleteLevels& c) {
    MapsProgressTexts t;
    t.levels1 = "Missions: " + std::to_string(c.completeMap1) + "/20";
    t.levels2 = "Missions: " + std::to_string(c.completeMap2) + "/20";
    t.stars1 = "Stars: " + std::to_string(c.stars1) + "/90";
    t.stars2 = "Stars: " + std::to_string(c.stars2) + "/90";
    return t;
}

void MapsProgress::Reflect(wf::TypeBuilder<MapsProgress>& t) {
    t.Field("check", &MapsProgress::check);
    t.Field("levels1", &MapsProgress::levels1);
    t.Field("levels2", &MapsProgress::levels2);
    t.Field("stars1", &MapsProgress::stars1);
    t.Field("stars2", &MapsProgress::stars2);
}
WF_COMPONENT(MapsProgress)

void MapsProgress::Start() {
    // A counter assigned beforehand is kept; the search is only a fallback.
    if (!check)
        if (wf::GameObject* m = wf::GameObject::Find("Managers")) check = m->GetComponent<checkCompleteLevels>();
    if (!check) return;
    // Counts again here, so the texts do not depend on whether the counter's own Start has already
    // run.
    check->checkArray();
    const MapsProgressTexts t = MapsProgressTextsFor(*check);
    if (levels1) levels1->text = t.levels1;
    if (levels2) levels2->text = t.levels2;
    if (stars1) stars1->text = t.stars1;
    if (stars2) stars2->text = t.stars2;
}
