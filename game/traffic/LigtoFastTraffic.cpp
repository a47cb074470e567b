#include "game/traffic/LigtoFastTraffic.h"

bool LigtoFastTraffic::inMission = false;
bool LigtoFastTraffic::desibleSpawn = false;
