#pragma once
// Advert elements of the cross-promotion: each shows the advert of its slot once the manager
// has its image, reports the view, and opens the advert's store link when tapped.
// RUR_Handler sits on a raw image and takes taps on its own object; RUR_HandlerCanvas (in
// RUR_HandlerCanvas.h) sits on an interface image and adds a button for them.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/gui/UI.h"

namespace wf {
class Texture;
}

// What both elements share: the slot they show and what they showed.
class RUR_AdElement : public wf::Component {
public:
    int jsonFileId = 0;
    int adTypeId = 1;  // the slot number
    int adOffset = 0;  // 0 the slot's main advert, k the k-th after it
    std::string activeUrl, activePackageName;
    bool isTextureAssigned = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { OnDisable(); }
    // Shows the slot's advert when it is ready and none is shown yet.
    void SetUp();
    // Opens the shown advert's link (and reports the click).
    void Tap();
    // Whether the element shows an advert or has one to show.
    bool HasAdvert() const;
    template <class T> static void ReflectElement(wf::TypeBuilder<T>& t) {
        t.Field("jsonFileId", &T::jsonFileId).Field("adTypeId", &T::adTypeId).Field("adOffset", &T::adOffset);
        t.Method("Tap", &T::Tap);
    }

protected:
    virtual bool HasImage() const = 0;
    virtual void Show(const std::shared_ptr<wf::Texture>& tex) = 0;
};

class RUR_Handler : public RUR_AdElement, public wf::IPointerClickHandler {
public:
    wf::Ptr<wf::RawImage> selfTexture;

    void Awake() override;
    void OnPointerClick(const wf::PointerEventData&) override { Tap(); }
    static void Reflect(wf::TypeBuilder<RUR_Handler>& t);

protected:
    bool HasImage() const override { return bool(selfTexture); }
    void Show(const std::shared_ptr<wf::Texture>& tex) override;
};
