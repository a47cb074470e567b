#pragma once
// Developer overlay of a flight map (Dear ImGui, at the top of the screen): step a mission
// number, jump to that marker's return point, wipe the stored progress, and read the
// helicopter's top speed. A tool for building missions: add it to a scene by hand, never to a
// shipped one ("Reset" deletes every stored key).
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class DebugMission : public wf::Component {
public:
    int number = 1;  // marker number shown, from 1

    void Minus();  // "--"
    void Plus();   // "++"
    void Go();     // "GO": the helicopter to the return point of marker `number`
    void Reset();  // "Reset": delete every stored key

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(wf::TypeBuilder<DebugMission>& t);

private:
    void Draw();
    int MarkerCount() const;
    int overlay_ = 0;
};

// Scene switches of the flight maps' buttons.
class BackToMenu : public wf::Component {
public:
    void Back();        // the menu
    void ToStandard();  // presentation scenes, when a build has them
    void ToRacer();
    void Main() {}
    static void Reflect(wf::TypeBuilder<BackToMenu>& t);
};
