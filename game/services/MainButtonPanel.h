#pragma once
// The publisher's buttons of the options: privacy policy, customer service, the publisher's
// other games, the advert consent, and clearing the account data. Clearing first asks (the confirmation panel
// with Yes and No), then erases the stored progress and settings, says so on the same panel
// and, on OK, reopens the menu as on a first start.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class GameObject;
class UIButton;
class UIText;
}  // namespace wf

class MainButtonPanel : public wf::Component {
public:
    wf::Ptr<wf::UIButton> PrivacyBtn, ContactUsBtn, MoreGameBtn, LogoutBtn;  // each optional
    wf::Ptr<wf::UIButton> PersonalisationBtn;  // opens the advert consent again (optional)
    // The confirmation: its panel, the question or result text, Yes/No and OK.
    wf::Ptr<wf::GameObject> confirmPanel, confirmButtons, doneButton;
    wf::Ptr<wf::UIText> confirmText;
    std::string afterClearScene = "Menu";

    void Awake() override;
    void OnDisable() override;

    void onClickLogout();     // asks
    void onClickClearYes();   // erases and says so
    void onClickClearNo();    // nothing erased
    void onClickClearDone();  // back to a fresh menu

    // What Yes does, without the panel: erases the store in one transaction, stamps the first
    // launch again and restores the settings and consent to their first-start values.
    static bool ClearAccount();

    static void Reflect(wf::TypeBuilder<MainButtonPanel>& t);

private:
    bool cleared = false;
};
