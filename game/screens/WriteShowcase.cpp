/*
 * Stages a running mission when the scene starts, so that the text layer on the main camera has
 * something to draw. It chooses the mission and sets the shared Config state first, then hands
 * Write a goal line, an alert line and an instruction to type. Without a camera, a Write component
 * or a mission id within the list, it returns before any of that.
 */
#include "game/screens/WriteShowcase.h"

#include "engine/core/GameObject.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"

void WriteShowcase::Reflect(wf::TypeBuilder<WriteShowcase>& t) {
    t.Field("instructionTime", &WriteShowcase::instructionTime);
    t.Field("missionId", &WriteShowcase::missionId);
}
WF_COMPONENT(WriteShowcase)

void WriteShowcase::Start() {
    wf::GameObject* cam = wf::GameObject::Find("Main Camera");
    Write* w = cam ? cam->GetComponent<Write>() : nullptr;
    if (!w) return;
    if (Config::AllMissions.empty()) InitMissions::setAllMissions();
    if (missionId < 1 || missionId > int(Config::AllMissions.size())) return;
    // Ids count from 1 and the list from 0, so missionId 5 takes entry 4. The pointer refers to
    // the list's own element.
    Config::currentMISSION = &Config::AllMissions[size_t(missionId - 1)];
    Config::MissionStep = Config::mstepInGame;
    Config::Step = Config::stepInGame;
    Config::showGUI = true;
    Config::currentScore = 1;
    Config::currentScore2 = 1;
    w->ecrireTopLeft(FPLocalization::Line({FPLocalization::TS("msg_fire_ext"), " : ", FPLocalization::Digits("1 / 3")}),
                     0, true);
    w->ecrireLimit(true, FPLocalization::Line({FPLocalization::TS("found_stars"), " (",
                                               FPLocalization::Digits("4 / 10"), ")"}));
    w->InstructionMsg(FPLocalization::Item("level_help_message_fire_forest", 0), instructionTime, 0.2f);
}
