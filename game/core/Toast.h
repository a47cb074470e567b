#pragma once
// A short message panel that hides itself 4 seconds after it was shown.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf { class UIText; }

class Toast : public wf::Component {
public:
    float count = 0.f;

    void showToast(const std::string& msg);
    const std::string& text() const { return message; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<Toast>&) {}

private:
    std::string message;
    wf::Ptr<wf::UIText> toastText;
    void ApplyText();
};
