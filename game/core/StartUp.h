#pragma once
// Start-up component, one in every scene. The first one of the process does the one-time
// set-up (first-launch stamp, screen and device class, virtual screen, settings restored from
// storage, GUI skin, sine tables); every one makes sure the shared service objects exist and,
// in a flight map, creates the selected helicopter "Player" where the player last was.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class StartUp : public wf::Component {
public:
    bool initCAR = false;          // this scene is a flight map: create the helicopter
    int MapN = 1;                  // number of the map (1 or 2)
    wf::Vec3 defPos{0.f, 0.f, 0.f};  // start point when nothing is stored for this map

    void Awake() override;
    void Start() override;

    static void LoadPub();

    // Pieces of the one-time start-up, public so that tests can drive them directly.
    static void ClassifyScreen(int width, int height, float dpi);  // device class + virtual screen
    static void RestoreSettings();
    static void StampFirstLaunch();
    // Seconds from 1 January 2010 00:00 UTC to now.
    static double SecondsSince2010();
    // Instantiates the resource `name` as an object of that name unless one exists.
    static wf::GameObject* EnsureServiceObject(const std::string& name);
    // Creates "Player" from "heli/Heli" + Config::CAR at the stored (or default) pose.
    wf::GameObject* PlacePlayer();

    static void Reflect(wf::TypeBuilder<StartUp>& t);
};
