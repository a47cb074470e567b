#pragma once
// Table-driven sine and cosine for the per-step turbulence: 1024 entries over one turn.

class CosSinFast {
public:
    static constexpr int TableSize = 1024;

    // Builds both tables; start-up calls it once per process. Sine/Cose build them on demand
    // if nobody did, so a component tested on its own still gets real values.
    static void InitTab();
    static bool IsInitialised();

    // x in radians, any value: reduced into 0..2pi, then looked up (no interpolation).
    static float Sine(float x);
    static float Cose(float x);

    // Index into the tables for an angle (exposed for tests).
    static int Index(float x);

private:
    static float sinTab[TableSize];
    static float cosTab[TableSize];
    static bool ready;
};
