/*
 * On waking, wipes the stored keys, fills the first missions with 3 stars each, or does both, as
 * two flags ask; the wipe comes first so that it cannot erase the fill.
 */
#include "game/core/ProgressTool.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/core/Config.h"
#include "game/core/ProgressStore.h"

void ProgressTool::Reflect(wf::TypeBuilder<ProgressTool>& t) {
    t.Field("isdelete", &ProgressTool::isdelete);
    t.Field("completeLevels", &ProgressTool::completeLevels);
    t.Field("levelsCount", &ProgressTool::levelsCount);
}
WF_COMPONENT(ProgressTool)

void ProgressTool::Awake() {
    if (isdelete) {
        wf::Log::Warn("ProgressTool: deleting every stored key");
        wf::Prefs::DeleteAll();
        wf::Prefs::Save();
    }
    if (completeLevels) {
        for (int i = 1; i <= levelsCount; ++i) {
            const int a = std::clamp(wf::Prefs::GetInt(Progress::MissionKey(i), 0), 0, 3);
            wf::Prefs::SetInt(Progress::MissionKey(i), 3);
            // Adds just the missing stars: a stored 1 gives 2, a stored 3 gives 0.
            Config::STARS += 3 - a;
            wf::Prefs::SetInt(Progress::kStars, Config::STARS);
            wf::Prefs::Save();
        }
    }
}
