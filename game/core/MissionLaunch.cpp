/*
 * Chooses the flight scene for a mission Id and registers two command-line options while the
 * program's globals are initialized. The mission option checks its value, then sets both the start
 * scene in the application options and requestedId. The tutorial option only raises a flag. Both
 * results are plain globals for the map to read later.
 */
#include "game/core/MissionLaunch.h"

#include <cstdlib>

#include "engine/app/App.h"

namespace MissionLaunch {

std::string SceneFor(int id) {
    if (id >= 1 && id <= 20) return "FreeFlight1";
    if (id >= 21 && id <= 41) return "FreeFlight2";
    return {};
}

namespace {
const bool registered = wf::RegisterGameOption(
    {"--mission", "ID", "open the map of mission ID (1-41) and launch it at once",
     [](const std::string& value, wf::AppOptions& o, std::string* error) {
         char* end = nullptr;
         const long id = std::strtol(value.c_str(), &end, 10);
         // strtol stops at the first character it can't use, so the whole text counts as a number
         // only when end stands on the terminator: "7" passes, "7x" doesn't.
         const std::string scene = (end && *end == 0 && !value.empty()) ? SceneFor(int(id)) : std::string();
         if (scene.empty()) {
             if (error) *error = "--mission needs a mission number from 1 to 41, not \"" + value + "\"";
             return false;
         }
         requestedId = int(id);
         o.scene = scene;
         return true;
     }});
const bool registeredNoTutorial = wf::RegisterGameOption(
    {"--no-tutorial", "", "do not launch the first-start flying lesson in this run (nothing is stored)",
     [](const std::string&, wf::AppOptions&, std::string*) {
         noTutorial = true;
         return true;
     }});
}  // namespace

}  // namespace MissionLaunch
