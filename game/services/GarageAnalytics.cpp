/*
 * Reports how the player responds to the garage invitation and what they do in the garage, as
 * events of one category. Setup reads the stored flags, ShowMessage records that the invitation
 * appeared, and the remaining methods report the answer and the later actions. Purchases and
 * colour changes share the counter stepAction, which gives their events a running number and
 * decides whether JustExitGarage reports anything.
 */
#include "game/services/GarageAnalytics.h"

#include "engine/core/Prefs.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/services/GoogleAnalytics.h"

namespace {
bool setUp = false;
const char* const kCategory = "Action After Garage Message";
void Event(const std::string& action, const std::string& label = "") {
    GoogleAnalytics::LogEvent(kCategory, action, label, 0);
}
void Note(const std::string& msg) {
    if (Config::DEBUG) AnselUtils::Log(msg);
}
}  // namespace

void GarageAnalytics::Setup() {
    // The presence of the key counts, not its value, so even a stored 0 reads as shown.
    showedGarage = wf::Prefs::HasKey("GarageMessageShowed");
    visitedGarage = wf::Prefs::HasKey("visitedGarage");
    // Later calls leave the remaining time alone; otherwise a repeated Setup would start the ten
    // minutes again.
    if (!setUp) gameplayTime = 600.f;  // play time counts over the whole process
    setUp = true;
}

void GarageAnalytics::ShowMessage() {
    Event("Showed Garage Message After 10 Minutes Gameplay");
    showedGarage = true;
    wf::Prefs::SetInt("GarageMessageShowed", 1);
    wf::Prefs::Save();
    Note("Showed Garage Message");
}

void GarageAnalytics::messageOk() {
    Event("Select OK and going to garage");
    startSession = true;
    Note("MessageOk");
}

void GarageAnalytics::messageCancel() {
    Event("Select Cancel and resume game");
    Note("MessageCancel");
}

void GarageAnalytics::buyCarAfterMessage(int numberCar) {
    ++stepAction;
    const std::string step = "Action Number Step" + std::to_string(stepAction);
    // The index starts at 0 but the label at 1: a first action with numberCar 2 sends "Action
    // Number Step1" and a label ending in 3.
    Event(step, " Buy a new car for Stars Number " + std::to_string(numberCar + 1));
    Note("Action After Garage Message Action Number Step " + std::to_string(stepAction) + " Buy a new car Number " +
         std::to_string(numberCar + 1));
}

void GarageAnalytics::ChangeColorAfterMessage(int numberCar) {
    ++stepAction;
    const std::string step = "Action Number Step" + std::to_string(stepAction);
    Event(step, " Change Color Car Number " + std::to_string(numberCar + 1));
    Note("Action After Garage Message Action Number Step " + std::to_string(stepAction) + " Change Color Car Number " +
         std::to_string(numberCar + 1));
}

void GarageAnalytics::JustExitGarage() {
    // One counted purchase or colour change is enough to suppress this event.
    if (stepAction != 0) return;
    Event("Player Just Exit the garage without any actions");
    Note("Just ExitGarage");
}
