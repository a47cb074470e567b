#pragma once
// Project-wide settings from assets/project.json: layer names, tags, which layers collide,
// gravity and the fixed step.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "engine/core/Math.h"

namespace wf::ProjectSettings {
bool Load();  // from assets/project.json; keeps defaults (and logs) when missing or malformed
const std::string& LayerName(int layer);
int NameToLayer(const std::string& name);  // -1 when unknown
// Bit mask of the named layers.
uint32_t GetMask(const std::vector<std::string>& names);
bool LayersCollide(int a, int b);
void SetLayersCollide(int a, int b, bool collide);
uint32_t CollisionMask(int layer);
Vec3 Gravity();
void SetGravity(Vec3 g);
float FixedDeltaTime();
// Colour of the frame shown while the first scene loads ("loadingColor": [r, g, b]).
Color LoadingColor();
const std::vector<std::string>& Tags();
}  // namespace wf::ProjectSettings
