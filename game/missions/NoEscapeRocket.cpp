#include "game/missions/NoEscapeRocket.h"

bool NoEscapeRocket::single = false;
