/*
 * Asks for the advert consent, stores the answer and keeps Config in step with it. Awake restores
 * the stored choice and covers the menu with the panel while there is no answer. The toggle
 * changes a pending choice in isAgreeActive, which takes effect when OnContinueClicked writes it
 * to Prefs and Config. The options reopen the same panel with the current choice filled in.
 */
#include "game/services/PersonalisationManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/core/Config.h"
#include "game/services/GoogleAnalytics.h"

using namespace wf;

namespace {
// Scene references may be unset; a missing object is skipped, so the panel works with part of its
// labels.
void Show(const Ptr<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

// Tells a declined choice from a missing one, which Restore maps to the same false.
bool PersonalisationManager::Answered() { return Prefs::HasKey("person"); }

void PersonalisationManager::Restore() {
    // 0 agreed, 1 declined; anything else (or nothing) counts as not agreed.
    Config::hasOptedIntoPersonalisedAds = Prefs::GetInt("person", 1) == 0;
}

void PersonalisationManager::Awake() {
    if (!instance) instance = this;
    Restore();
    Show(toggleObj, isToggleActive);
    ShowToggleState();
    ShowPanel(!Answered());
}

void PersonalisationManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

bool PersonalisationManager::panelShown() const {
    return personalisationObjects && personalisationObjects->activeSelf();
}

// Panel and menu are switched as opposites, so the two are not shown together.
void PersonalisationManager::ShowPanel(bool on) {
    Show(personalisationObjects, on);
    Show(menuObjects, !on);
}

void PersonalisationManager::ShowToggleState() {
    Show(toggleEnabledLabel, isAgreeActive);
    Show(toggleTickSprite, isAgreeActive);
    Show(continueAgreeLabel, isAgreeActive);
    Show(toggleDisabledLabel, !isAgreeActive);
    Show(continueDeclineLabel, !isAgreeActive);
}

void PersonalisationManager::OnToggleClicked() {
    isAgreeActive = !isAgreeActive;
    ShowToggleState();
}

// Changes the visibility of the toggle group; the pending choice stays as it was.
void PersonalisationManager::OnManageClicked() {
    isToggleActive = !isToggleActive;
    Show(toggleObj, isToggleActive);
}

void PersonalisationManager::OnOptionsClicked() {
    // Stored 0 presets agree and stored 1 presets decline. With nothing stored Config is false,
    // but the second test presets agree, as on the first showing by default.
    isAgreeActive = Config::hasOptedIntoPersonalisedAds || !Answered();
    isToggleActive = true;  // the player came to change it: the toggle is shown at once
    Show(toggleObj, true);
    ShowToggleState();
    ShowPanel(true);
}

void PersonalisationManager::OnContinueClicked() {
    // The stored value is inverted: agreeing writes 0, which Restore compares against.
    Prefs::SetInt("person", isAgreeActive ? 0 : 1);
    Config::hasOptedIntoPersonalisedAds = isAgreeActive;
    // Read before the increment, so the label tells of earlier declines: the first decline reports
    // 0 and stores 1, the second reports 1 and stores 2.
    const int declines = Prefs::GetInt("person_decline_count", 0);
    const std::string label = "Prev Declines: " + std::to_string(declines);
    if (isAgreeActive) {
        GoogleAnalytics::LogEvent("Personalisation", "Opted In", label, 0);
    } else {
        GoogleAnalytics::LogEvent("Personalisation", "Opted Out", label, 0);
        Prefs::SetInt("person_decline_count", declines + 1);
    }
    // One Save, after the choice and the decline count are both set.
    Prefs::Save();
    ShowPanel(false);
}

void PersonalisationManager::Reflect(TypeBuilder<PersonalisationManager>& t) {
    t.Field("personalisationObjects", &PersonalisationManager::personalisationObjects)
        .Field("menuObjects", &PersonalisationManager::menuObjects)
        .Field("toggleObj", &PersonalisationManager::toggleObj)
        .Field("toggleEnabledLabel", &PersonalisationManager::toggleEnabledLabel)
        .Field("toggleDisabledLabel", &PersonalisationManager::toggleDisabledLabel)
        .Field("toggleTickSprite", &PersonalisationManager::toggleTickSprite)
        .Field("continueAgreeLabel", &PersonalisationManager::continueAgreeLabel)
        .Field("continueDeclineLabel", &PersonalisationManager::continueDeclineLabel)
        .Field("isToggleActive", &PersonalisationManager::isToggleActive)
        .Field("isAgreeActive", &PersonalisationManager::isAgreeActive);
    t.Method("OnContinueClicked", &PersonalisationManager::OnContinueClicked)
        .Method("OnToggleClicked", &PersonalisationManager::OnToggleClicked)
        .Method("OnManageClicked", &PersonalisationManager::OnManageClicked)
        .Method("OnOptionsClicked", &PersonalisationManager::OnOptionsClicked);
}

WF_COMPONENT(PersonalisationManager)
