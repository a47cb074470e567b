#pragma once
// The --mission option: which mission to launch as soon as its map is up, and the last
// result shown in the trace.
#include <string>

namespace MissionLaunch {
// Catalogue Id asked for on the command line (0: none). The map's mission manager takes it
// once and launches the mission as if the player had landed in its marker and pressed Go.
inline int requestedId = 0;
// --no-tutorial: this run does not launch the first-start flying lesson when a flight map
// opens (nothing is stored; the helicopter stays where the start-up put it). Tests and tools
// that open a flight map on a fresh profile set it to keep to free flight.
inline bool noTutorial = false;
// Stars of the last mission result (0 before any win).
inline int lastResultStars = 0;

// The flight scene of a mission: "FreeFlight1" for 1-20, "FreeFlight2" for 21-41, empty for
// an Id outside the catalogue.
std::string SceneFor(int id);
}  // namespace MissionLaunch
