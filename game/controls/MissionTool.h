#pragma once
// Which mission is running, as the controls see it: the catalogue type of the current mission
// while one is being played, -1 otherwise.
int RunningMissionType();
