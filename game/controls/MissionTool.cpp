/*
 * Reads the mission's Type only after the null and step checks pass.
 */
#include "game/controls/MissionTool.h"

#include "game/core/Config.h"

int RunningMissionType() {
    if (!Config::currentMISSION || Config::MissionStep != Config::mstepInGame) return -1;
    return Config::currentMISSION->Type;
}
