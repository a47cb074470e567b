/*
 * Defines the mission vector and restores the initial state. The values in ResetForTests repeat
 * the initialisers in the header, so a changed default has to be changed in both places.
 */
#include "game/core/Config.h"

std::vector<OneMission> Config::AllMissions;

void Config::ResetForTests() {
    missionsInit = false;
    DEBUG = false;
    BundleID = "com.tallow.WrenfieldAir";
    STARS = 0;
    CAR = 0;
    COLORCAR = {0, 0, 0, 0};
    DistanceKM = 0;
    MaxSpeed = 0;
    missionTutorial = true;
    ForcePositionCopter = {0, 0, 0};
    ForceRotationCopter = {1, 0, 0, 0};
    isInitailzed = false;
    showIntro = true;
    refreshObjectQuality = false;
    refreshObjectQualityTime = 0;
    ObjectDistance = 0;
    myToast = nullptr;
    Tablette = MiniTablette = Mini = false;
    FictifWidth = 800;
    FictifHeight = 480;
    HeightRealRatio = 480;
    WidthRatio = HeightRatio = 1;
    screenDPI = 1;
    Quality = 0;
    guiskin = nullptr;
    showGUI = false;
    winNbStar = 0;
    currentScore = currentScore2 = currentScore3 = 0;
    winScore.clear();
    leftHand = false;
    PadMode = 0;
    // Cleared before AllMissions is emptied, because it points at an element of that vector and
    // would otherwise dangle.
    currentMISSION = nullptr;
    nbMission = 0;
    AllMissions.clear();
    AudioTime = 0;
    // Zero is stepRotation for Step and LastStep, and mstepNone for MissionStep.
    Step = LastStep = MissionStep = 0;
    SpeedAdjust = 4;
    StatOnce = false;
    muteAll = muteMusic = false;
    PubProvider = 0;
    PubHz = 1;
    hasOptedIntoPersonalisedAds = false;
}
