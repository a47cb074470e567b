/*
 * Gives the game's components one shared set of mutable static fields, which they read and write
 * directly, with no locking and no change notice. Step is the centre of it: MyGame moves it
 * between the step constants and chooses what the Back key does from it. InitMissions fills
 * AllMissions, and currentMISSION points into that vector. A new field needs its initial value
 * here and again in ResetForTests.
 */
#pragma once
// Process-wide settings and run-time state of the game. Static fields only: never
// instantiated. Values keep across scene loads; the settings are restored from storage
// by the first start-up component.
#include <string>
#include <vector>
#include "engine/core/Math.h"
#include "game/core/OneMission.h"

// Only pointers to these types are held here, so forward declarations are enough.
class Toast;
namespace wf {
class GUISkin;
}

class Config {
public:
    // Makes an accidental Config object a compile error.
    Config() = delete;

    static inline bool missionsInit = false;
    static inline bool DEBUG = false;
    static inline std::string BundleID = "com.tallow.WrenfieldAir";
    static inline int STARS = 0;
    static inline int CAR = 0;
    static inline wf::Color COLORCAR{0, 0, 0, 0};
    static inline float DistanceKM = 0;
    static inline float MaxSpeed = 0;
    static inline bool missionTutorial = true;
    static inline wf::Vec3 ForcePositionCopter{0, 0, 0};
    static inline wf::Quat ForceRotationCopter{1, 0, 0, 0};
    static inline bool isInitailzed = false;
    // MyGame::Awake reads this and then clears it, so a later flight map starts in stepRotation.
    static inline bool showIntro = true;
    static inline bool refreshObjectQuality = false;
    static inline float refreshObjectQualityTime = 0;
    static inline float ObjectDistance = 0;
    static inline Toast* myToast = nullptr;
    static inline bool Tablette = false;
    static inline bool MiniTablette = false;
    static inline bool Mini = false;
    static inline float FictifWidth = 800;
    static inline float FictifHeight = 480;
    static inline float HeightRealRatio = 480;
    static inline float WidthRatio = 1;
    static inline float HeightRatio = 1;
    static inline float screenDPI = 1;
    static inline const int Pad = 1;
    static inline int Quality = 0;
    static inline wf::GUISkin* guiskin = nullptr;
    // CosSinFast::Index uses this float both to reduce an angle and to scale it to a table index.
    static inline const float TwoPi = 6.2831855f;
    static inline bool showGUI = false;
    static inline int winNbStar = 0;
    static inline float currentScore = 0;
    static inline float currentScore2 = 0;
    static inline float currentScore3 = 0;
    static inline std::string winScore;
    static inline bool leftHand = false;
    // At 2, MyGame::Start hides the right on-screen stick even on a touch device.
    static inline int PadMode = 0;
    // Does not own the record. Null means no mission is selected; anything that clears or
    // reallocates AllMissions must repoint it.
    static inline OneMission* currentMISSION = nullptr;
    static inline int nbMission = 0;
    // The record with Id n sits at index n - 1, for example Id 12 at index 11.
    static std::vector<OneMission> AllMissions;
    static inline float AudioTime = 0;
    // Holds one of the step constants below; the initial 0 is stepRotation.
    static inline int Step = 0;
    // The state to return to when a pause ends.
    static inline int LastStep = 0;
    static inline int MissionStep = 0;
    static inline float SpeedAdjust = 4;
    static inline bool StatOnce = false;
    // Checked before the audio listener is released, so that resuming or entering a map does not
    // bring muted sound back.
    static inline bool muteAll = false;
    static inline bool muteMusic = false;
    static inline int PubProvider = 0;
    static inline int PubHz = 1;
    static inline bool hasOptedIntoPersonalisedAds = false;

    // Touch phases.
    static constexpr int touchNone = 0, touchDown = 1, touchMove = 2, touchUpIn = 3, touchUpOut = 4, touchUp = 5;
    // Flight states (Step).
    static constexpr int stepRotation = 0, stepInGame = 1, stepFin = 2, stepPause = 3, stepSlowMotion = 4,
                         stepInGameButNotReady = 5, stepFinFailed = 6, stepIntroCam = 7, stepLoadingMission = 8,
                         stepWinMission = 9;
    // Mission states (MissionStep).
    static constexpr int mstepNone = 0, mstepLoading = 1, mstepInGame = 2, mstepEnd = 3;
    // Mission kinds (OneMission::Type).
    static constexpr int typeFreeFlight = 0, typeParking = 2, typeCheckpoint = 5, typeFollowMe = 8, typeBirds = 19,
                         typeParcours = 22, typeRace = 24, typeNoEscape = 25, typeDemolition = 26,
                         typePedestrian = 27, typeSurvive = 28, typeDodge = 29, typeDemolitionCount = 30,
                         typeRescue = 31, typeRadar = 32, typeTutorial = 33, typeRescueHeli = 34,
                         typeCanadair = 35, typeTruck = 36, typeWreck = 37, typeTempest = 38,
                         typeDockerBoat = 39, typeNoEscapeRocket = 40, typeNoEscapeMagnet = 41,
                         typeSpotlightFind = 42, typeEscortShip = 43, typeDestroyTarget = 44;
    // Second-button kinds (OneMission::TypeSB).
    static constexpr int typeSBNone = 0, typeSBCanadair = 1;

    // Puts every field back to its initial value (tests; a real process never needs it).
    static void ResetForTests();
};
