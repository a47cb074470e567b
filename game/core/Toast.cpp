/*
 * Shows one message at a time: showToast replaces the text and restarts the countdown that Update
 * runs, even if a message is still up.
 */
#include "game/core/Toast.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"

void Toast::Awake() {
    toastText = GetComponentInChildren<wf::UIText>(true);
    Config::myToast = this;
    gameObject()->SetActive(false);
    count = 0.f;
}

void Toast::showToast(const std::string& msg) {
    message = msg;
    ApplyText();
    count = 4.f;
    gameObject()->SetActive(true);
}

void Toast::Update() {
    if (count <= 0.f) return;
    count -= wf::Time::deltaTime();
    if (count <= 0.f) {
        count = 0.f;
        gameObject()->SetActive(false);
    }
}

void Toast::OnDestroy() {
    // Another toast may have registered itself since; its pointer must stay.
    if (Config::myToast == this) Config::myToast = nullptr;
}

void Toast::ApplyText() {
    if (toastText) toastText->text = message;
}

WF_COMPONENT(Toast)
