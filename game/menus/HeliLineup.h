#pragma once
// The helicopter line-up: for each helicopter number (from 1) its storage id, flight template,
// rating bars, unlock rule, default paint and flight tuning, read from "menus/helicopters.json".
// The garage shows it, the menu shows the selected one and start-up flies it.
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace wf {
class GameObject;
class Transform;
}

struct HeliSpec {
    std::string ID;           // storage id, "car1" ...
    std::string model;        // flight template, "heli/Heli1" ...
    float Acc100 = 50, Speed100 = 50, Hand100 = 50;
    int StarToUnlock = 0;
    bool TimeToUnlock = false;
    float TimeToUnlockDay = 1;
    bool DateToUnlock = false;
    bool CompleteMapUnlock = false;
    int mapNubmerUnlock = 0;
    wf::Color defaultColor = wf::Color::White();
    std::vector<std::string> paint;  // paths (below the template root) of the painted parts
    nlohmann::json tuning = nlohmann::json::object();  // {"Component": {"field": value}}
};

namespace HeliLineup {
// The line-up (loaded once; a missing or broken table logs and leaves one plain Heli1).
const std::vector<HeliSpec>& All();
// Helicopter number n (from 1), clamped into the line-up.
const HeliSpec& Get(int number);
int Count();
// Parses a table (tests); problems are appended to `errors`.
std::vector<HeliSpec> Parse(const nlohmann::json& j, std::vector<std::string>* errors);
// Replaces the line-up (tests).
void SetForTests(std::vector<HeliSpec> specs);
void Reload();

// Storage key of "unlocked with stars or video".
std::string UnlockKey(const std::string& id);

// The flight template of helicopter n with its tuning merged into the components; falls back
// to "heli/Heli1" (logged) when the template is missing. Null when nothing can be built.
nlohmann::json FlightTemplate(int number, std::string* usedModel = nullptr);
// Creates the flying helicopter n, painted `paint`.
wf::GameObject* SpawnFlying(int number, wf::Vec3 pos, wf::Quat rot, wf::Color paint);
// Creates a still showcase copy of helicopter n (meshes only: no physics, input or sound).
wf::GameObject* SpawnShowcase(int number, wf::Vec3 pos, wf::Quat rot, wf::Transform* parent = nullptr);
// Sets the colour of the painted parts of a built helicopter.
void Paint(wf::GameObject* heli, const HeliSpec& spec, wf::Color c);
}  // namespace HeliLineup
