#pragma once
// The one random source of the game. Seeded once per run (--seed), so the same inputs
// and seed give the same run.
#include <cstdint>
#include "engine/core/Math.h"

namespace wf::Random {
void InitState(uint32_t seed);
uint32_t Seed();
float value();                     // [0, 1]
float Range(float min, float max);  // [min, max]
int Range(int min, int max);        // [min, max) ; returns min when max <= min
Vec3 insideUnitSphere();
Vec2 insideUnitCircle();
Vec3 onUnitSphere();
Quat rotation();
uint32_t NextU32();
}  // namespace wf::Random
