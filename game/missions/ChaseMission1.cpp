#include "game/missions/ChaseMission1.h"

float ChaseMission1::chasingProgress = 0.f;
bool ChaseMission1::isCHASING = false;
