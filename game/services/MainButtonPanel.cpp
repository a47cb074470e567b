/*
 * Connects the options buttons to the publisher's pages, the personalisation dialog and the
 * clearing of account data. Clearing takes steps: onClickLogout asks the question, onClickClearYes
 * clears and shows the outcome, and onClickClearDone closes the panel and loads afterClearScene.
 * The flag cleared links these steps; it is true only between a successful clear and the load that
 * follows.
 */
#include "game/services/MainButtonPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/core/StartUp.h"
#include "game/localization/FPLocalization.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/PersonalisationManager.h"
#include "game/services/PublisherLayer.h"

using namespace wf;

namespace {
void Show(const Ptr<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// Empties the button before adding fn, so a press does not also run something attached earlier. A
// button that is not assigned is skipped.
void Wire(const Ptr<UIButton>& b, std::function<void()> fn) {
    if (!b) return;
    b->onClick.calls.clear();
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(fn));
}
}  // namespace

void MainButtonPanel::Awake() {
    Wire(PrivacyBtn, [] { PublisherLayer::ShowPrivacyPolicy(); });
    Wire(ContactUsBtn, [] { PublisherLayer::ContactCustomerService(); });
    Wire(MoreGameBtn, [] {
        GoogleAnalytics::LogEvent("OnClick", "More Games", "", 0);
        PublisherLayer::ShowMoreGames();
    });
    Wire(LogoutBtn, [this] { onClickLogout(); });
    Wire(PersonalisationBtn, [] {
        // Tested at press time, so the manager need not exist yet when this panel wakes.
        if (PersonalisationManager::instance) PersonalisationManager::instance->OnOptionsClicked();
    });
    Show(confirmPanel, false);
}

void MainButtonPanel::OnDisable() {
    // Leaving the options cancels an unanswered question; a finished clear still reopens.
    if (cleared) onClickClearDone();
    else Show(confirmPanel, false);
}

void MainButtonPanel::onClickLogout() {
    // Resets the outcome of an earlier round, which OnDisable would otherwise take for a finished
    // clear.
    cleared = false;
    if (confirmText) confirmText->text = FPLocalization::TS("clear_data_question");
    Show(confirmButtons, true);
    Show(doneButton, false);
    Show(confirmPanel, true);
}

void MainButtonPanel::onClickClearNo() { Show(confirmPanel, false); }

// Returns false before either restore when the clear fails. The restores must follow a successful
// clear, since they are there to pick up the state it leaves behind.
bool MainButtonPanel::ClearAccount() {
    if (!PublisherLayer::ClearAccountData([] { StartUp::StampFirstLaunch(); })) return false;
    StartUp::RestoreSettings();
    PersonalisationManager::Restore();
    return true;
}

void MainButtonPanel::onClickClearYes() {
    const bool ok = ClearAccount();
    cleared = ok;
    if (confirmText) confirmText->text = FPLocalization::TS(ok ? "clear_data_done" : "clear_data_failed");
    Show(confirmButtons, false);
    // A failure ends with the same button; cleared is false then, so onClickClearDone just closes
    // the panel.
    Show(doneButton, true);
    Show(confirmPanel, true);
}

void MainButtonPanel::onClickClearDone() {
    Show(confirmPanel, false);
    if (!cleared) return;
    // Reset before loading: if the scene change disables this panel, OnDisable finds false and
    // does not request the scene a second time.
    cleared = false;
    // Every panel, total and the menu helicopter read the cleared store again.
    if (!afterClearScene.empty()) SceneManager::LoadScene(afterClearScene);
}

void MainButtonPanel::Reflect(TypeBuilder<MainButtonPanel>& t) {
    t.Field("PrivacyBtn", &MainButtonPanel::PrivacyBtn).Field("ContactUsBtn", &MainButtonPanel::ContactUsBtn);
    t.Field("MoreGameBtn", &MainButtonPanel::MoreGameBtn).Field("LogoutBtn", &MainButtonPanel::LogoutBtn);
    t.Field("PersonalisationBtn", &MainButtonPanel::PersonalisationBtn);
    t.Field("confirmPanel", &MainButtonPanel::confirmPanel).Field("confirmButtons", &MainButtonPanel::confirmButtons);
    t.Field("doneButton", &MainButtonPanel::doneButton).Field("confirmText", &MainButtonPanel::confirmText);
    t.Field("afterClearScene", &MainButtonPanel::afterClearScene);
    // Awake connects only the logout handler; the Yes, No and Done handlers are exposed here by
    // name, so renaming one breaks whatever binds to it.
    t.Method("onClickLogout", &MainButtonPanel::onClickLogout).Method("onClickClearYes", &MainButtonPanel::onClickClearYes);
    t.Method("onClickClearNo", &MainButtonPanel::onClickClearNo).Method("onClickClearDone", &MainButtonPanel::onClickClearDone);
}

WF_COMPONENT(MainButtonPanel)
