#pragma once
// The advert element on an interface image (see RUR_Handler.h): shows the advert as the
// image's sprite and takes taps through a button it adds to its object.
#include "game/services/RUR_Handler.h"

class RUR_HandlerCanvas : public RUR_AdElement {
public:
    wf::Ptr<wf::UIButton> selfButton;
    wf::Ptr<wf::UIImage> selfImage;

    void Awake() override;
    static void Reflect(wf::TypeBuilder<RUR_HandlerCanvas>& t);

protected:
    bool HasImage() const override { return bool(selfImage); }
    void Show(const std::shared_ptr<wf::Texture>& tex) override;
};
