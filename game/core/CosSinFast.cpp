/*
 * Trades precision for speed: an angle becomes one of 1024 slots, each about 0.35 degrees wide,
 * and the value at the slot's start is returned. Sine and Cose share Index and the ready flag.
 */
#include "game/core/CosSinFast.h"

#include <cmath>

#include "game/core/Config.h"

float CosSinFast::sinTab[CosSinFast::TableSize];
float CosSinFast::cosTab[CosSinFast::TableSize];
bool CosSinFast::ready = false;

void CosSinFast::InitTab() {
    for (int k = 0; k < TableSize; ++k) {
        double a = k * (2.0 * M_PI / TableSize);
        sinTab[k] = static_cast<float>(std::sin(a));
        cosTab[k] = static_cast<float>(std::cos(a));
    }
    ready = true;
}

bool CosSinFast::IsInitialised() { return ready; }

int CosSinFast::Index(float x) {
    const float twoPi = Config::TwoPi;
    if (!std::isfinite(x)) return 0;
    float r = std::fmod(x, twoPi);
    if (r < 0.f) r += twoPi;
    int i = static_cast<int>(std::floor(r * (TableSize / twoPi)));
    if (i < 0) i = 0;
    // A tiny negative angle such as -1e-9 becomes exactly twoPi after the addition, which can give
    // 1024, one past the end.
    if (i > TableSize - 1) i = TableSize - 1;
    return i;
}

float CosSinFast::Sine(float x) {
    if (!ready) InitTab();
    return sinTab[Index(x)];
}

float CosSinFast::Cose(float x) {
    if (!ready) InitTab();
    return cosTab[Index(x)];
}
