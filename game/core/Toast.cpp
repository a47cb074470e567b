#include "game/core/Toast.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#if __has_include("engine/gui/UI.cpp")  // the retained widgets are not all in yet
#include "engine/gui/UI.h"
#define WF_HAS_UI_WIDGETS 1
#endif
#include "game/core/Config.h"

void Toast::Awake() {
#ifdef WF_HAS_UI_WIDGETS
    toastText = GetComponentInChildren<wf::UIText>(true);
#endif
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
    if (Config::myToast == this) Config::myToast = nullptr;
}

void Toast::ApplyText() {
#ifdef WF_HAS_UI_WIDGETS
    if (toastText) toastText->text = message;
#endif
}

WF_COMPONENT(Toast)
