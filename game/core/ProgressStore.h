#pragma once
// Saved progress: the game core's storage keys with their defaults, and the rule by which
// a won mission's stars are stored and counted.
#include <string>

namespace Progress {

// Keys (N is a map number, Id a catalogue Id, ID a bonus star's number).
inline const char* const kStars = "stars";
inline std::string MissionKey(int id) { return "mission_" + std::to_string(id); }
inline std::string FindStarsKey(int map) { return "findstars" + std::to_string(map); }
inline std::string BonusStarKey(int id) { return "star-" + std::to_string(id); }
inline std::string LastPosKey(char axis, int map) { return std::string("lastpos") + axis + std::to_string(map); }
inline std::string LastRotKey(char axis, int map) { return std::string("lastrot") + axis + std::to_string(map); }
inline std::string MissionEnterKey(int id) { return "MissionEnter" + std::to_string(id); }

// Defaults when a key is missing.
constexpr int kDefaultCar = 1;
constexpr float kDefaultColor[3] = {0.4862745f, 0.f, 0.f};
constexpr float kDefaultFuel = 1.f;
constexpr int kDefaultQuality = 1;
constexpr int kDefaultTutorial = 1;
constexpr int kDefaultPad = 0;

// The record whose stars a mission shares: the second map's tutorial (41) counts as the
// first one (1).
int StarRecordId(int id);

// Best stars stored for a mission (0-3); out-of-range stored values are clamped.
int BestStars(int id);

// Stores a won mission's stars (w = 1..3) when they beat the best result, adds the gain to
// Config::STARS, stores "stars" and flushes. Returns the gain (0 when nothing changed).
int StoreWonStars(int id, int w);

}  // namespace Progress
