#pragma once

// Rocket escapes: vehicles to stop before they get away. The shared switch read by the
// mission text writer: set when the mission counts destroyed vehicles rather than crashes.
class NoEscapeRocket {
public:
    static bool single;
};
