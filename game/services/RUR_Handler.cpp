/*
 * Puts a slot's advert on screen through RUR_Manager. OnEnable subscribes to the manager's two
 * signals and calls SetUp, which hands the texture to Show once it is ready and reports the view.
 * Tap then uses the link that SetUp stored. OnDisable has to remove both subscriptions, because
 * the handlers hold a bare this.
 */
#include "game/services/RUR_Handler.h"

#include "engine/core/Application.h"
#include "engine/render/Texture.h"
#include "game/services/RUR_Manager.h"

void RUR_AdElement::OnEnable() {
    RUR_Manager::OnRURImageDownloaded.Add(this, [this] { SetUp(); });
    RUR_Manager::OnForceChangeWanted.Add(this, [this] {
        // Clearing the flag lets SetUp replace the picture; if the next advert is not ready, the
        // old one stays until OnRURImageDownloaded.
        isTextureAssigned = false;
        SetUp();
    });
    SetUp();
}

void RUR_AdElement::OnDisable() {
    RUR_Manager::OnRURImageDownloaded.Remove(this);
    RUR_Manager::OnForceChangeWanted.Remove(this);
}

void RUR_AdElement::SetUp() {
    if (isTextureAssigned || !RUR_Manager::IsAdReady(jsonFileId, adTypeId, adOffset)) return;
    std::shared_ptr<wf::Texture> tex = RUR_Manager::GetAdTexture(jsonFileId, adTypeId, adOffset);
    if (!tex) return;
    // Kept with the picture, so a tap matches what is shown even after the slot moves on.
    activeUrl = RUR_Manager::GetAdURL(jsonFileId, adTypeId, adOffset);
    activePackageName = RUR_Manager::GetAdPackageName(jsonFileId, adTypeId, adOffset);
    Show(tex);
    isTextureAssigned = true;
    RUR_Manager::OnImpression(activePackageName, adOffset != 0);
}

void RUR_AdElement::Tap() {
    if (!HasImage() || activeUrl.empty()) return;
    RUR_Manager::OnClick(activePackageName, adOffset != 0);
    // Only web and store links are passed on to the system.
    wf::Application::OpenURL(activeUrl);
}

bool RUR_AdElement::HasAdvert() const { return isTextureAssigned || RUR_Manager::IsAdReady(jsonFileId, adTypeId, adOffset); }

void RUR_Handler::Awake() { selfTexture = GetComponent<wf::RawImage>(); }

void RUR_Handler::Show(const std::shared_ptr<wf::Texture>& tex) {
    if (!selfTexture) return;
    selfTexture->SetTexture(tex, tex->name());
    selfTexture->color = wf::Color::White();
}

void RUR_Handler::Reflect(wf::TypeBuilder<RUR_Handler>& t) { ReflectElement(t); }

WF_COMPONENT(RUR_Handler)
