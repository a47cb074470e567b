#pragma once
// The invitation to visit the garage, shown once after ten minutes of play, and what the
// player then does in the garage. Static state: the flight map's mission manager sets it up.
#include <string>

class GarageAnalytics {
public:
    GarageAnalytics() = delete;

    static inline bool visitedGarage = false;  // the garage was ever visited ("visitedGarage")
    static inline bool showedGarage = false;   // the invitation was shown ("GarageMessageShowed")
    static inline float gameplayTime = 600.f;  // seconds of play left before the invitation
    static inline bool startSession = false;   // the player accepted the invitation
    static inline int stepAction = 0;          // garage actions since then
    static inline int heliName = 0;            // helicopter index the garage opens on (0 = none)

    // Restores the flags from storage; the countdown starts at 600 s once per process.
    static void Setup();
    static void ShowMessage();
    static void messageOk();
    static void messageCancel();
    // What the player does in the garage after accepting the invitation (index from 0).
    static void buyCarAfterMessage(int numberCar);
    static void ChangeColorAfterMessage(int numberCar);
    static void JustExitGarage();
};
