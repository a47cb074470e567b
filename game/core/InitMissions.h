#pragma once
// The mission catalogue: the game's 41 missions, built once per process into
// Config::AllMissions by the first start-up component (after the texts are loaded).
class InitMissions {
public:
    // Builds (or rebuilds) the 41 records in order of Id. The quantity and unit words are
    // translated now, in the language that is active.
    static void setAllMissions();
};
