#include "game/services/GarageAnalytics.h"

#include "engine/core/Prefs.h"
#include "game/core/AnselUtils.h"

namespace {
bool setUp = false;
void Event(const std::string& action) { AnselUtils::Log("event Action After Garage Message / " + action); }
}  // namespace

void GarageAnalytics::Setup() {
    showedGarage = wf::Prefs::HasKey("GarageMessageShowed");
    visitedGarage = wf::Prefs::HasKey("visitedGarage");
    if (!setUp) gameplayTime = 600.f;  // play time counts over the whole process
    setUp = true;
}

void GarageAnalytics::ShowMessage() {
    Event("Showed Garage Message After 10 Minutes Gameplay");
    showedGarage = true;
    wf::Prefs::SetInt("GarageMessageShowed", 1);
    wf::Prefs::Save();
    AnselUtils::Log("Showed Garage Message");
}

void GarageAnalytics::messageOk() {
    Event("Select OK and going to garage");
    startSession = true;
    AnselUtils::Log("MessageOk");
}

void GarageAnalytics::messageCancel() {
    Event("Select Cancel and resume game");
    AnselUtils::Log("MessageCancel");
}
