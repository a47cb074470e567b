#pragma once
// The player's consent to personalised adverts. The choice is asked once, on the first menu
// after installing (or after the account data was cleared): the consent panel covers the menu
// until the player continues. It is stored ("person": 0 agreed, 1 declined), restored at
// every start, and can be changed from the options (OnOptionsClicked opens the panel again).
// Until the player has answered, adverts are not personalised.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class GameObject;
}

class PersonalisationManager : public wf::Component {
public:
    static inline PersonalisationManager* instance = nullptr;  // the live one

    wf::Ptr<wf::GameObject> personalisationObjects;  // the consent panel
    wf::Ptr<wf::GameObject> menuObjects;             // shown instead of it (optional)
    wf::Ptr<wf::GameObject> toggleObj;               // the consent toggle group, shown by "manage"
    wf::Ptr<wf::GameObject> toggleEnabledLabel, toggleDisabledLabel, toggleTickSprite;
    wf::Ptr<wf::GameObject> continueAgreeLabel, continueDeclineLabel;
    bool isToggleActive = false;
    bool isAgreeActive = true;

    void Awake() override;
    void OnDestroy() override;

    void OnContinueClicked();
    void OnToggleClicked();
    void OnManageClicked();
    // The options' button: the panel again, showing the current choice.
    void OnOptionsClicked();

    // The stored choice: true agreed, false declined; nothing stored yet: not answered.
    static bool Answered();
    // Config::hasOptedIntoPersonalisedAds from storage (false until answered).
    static void Restore();
    bool panelShown() const;

    static void Reflect(wf::TypeBuilder<PersonalisationManager>& t);

private:
    void ShowPanel(bool on);
    void ShowToggleState();
};
