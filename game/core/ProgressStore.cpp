#include "game/core/ProgressStore.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/core/Config.h"

namespace Progress {

int StarRecordId(int id) { return id == 41 ? 1 : id; }

int BestStars(int id) {
    int v = wf::Prefs::GetInt(MissionKey(StarRecordId(id)), 0);
    return std::clamp(v, 0, 3);
}

int StoreWonStars(int id, int w) {
    if (w < 1) return 0;  // no stars won: nothing to store
    if (w > 3) {
        wf::Log::Warn("Progress: a win of {} stars for mission {} counts as 3", w, id);
        w = 3;
    }
    const int rec = StarRecordId(id);
    const int old = BestStars(rec);
    if (old >= w) return 0;
    // The best result and the total go to the store together: a crash never leaves one
    // without the other (the total would otherwise gain the stars again on the next win).
    wf::Prefs::Batch result;
    wf::Prefs::SetInt(MissionKey(rec), w);
    Config::STARS += w - old;
    wf::Prefs::SetInt(kStars, Config::STARS);
    wf::Prefs::Save();
    return w - old;
}

}  // namespace Progress
