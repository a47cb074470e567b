/*
 * Draws the advert on an interface image and turns clicks of a button on the same object into Tap;
 * Awake finds or adds that button.
 */
#include "game/services/RUR_HandlerCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

void RUR_HandlerCanvas::Awake() {
    selfImage = GetComponent<wf::UIImage>();
    if (!selfImage) return;
    wf::UIButton* b = GetComponent<wf::UIButton>();
    if (!b) b = gameObject()->AddComponent<wf::UIButton>();
    selfButton = b;
    // The pointer is tested at each click, so a click after the element is gone does nothing.
    b->onClick.AddListener([self = wf::Ptr<RUR_HandlerCanvas>(this)] {
        if (self) self->Tap();
    });
}

void RUR_HandlerCanvas::Show(const std::shared_ptr<wf::Texture>& tex) {
    if (!selfImage) return;
    selfImage->SetSprite(tex, tex->name());
    selfImage->color = wf::Color::White();
    selfImage->raycastTarget = true;  // the button takes taps from now on
}

void RUR_HandlerCanvas::Reflect(wf::TypeBuilder<RUR_HandlerCanvas>& t) { ReflectElement(t); }

WF_COMPONENT(RUR_HandlerCanvas)
