/*
 * Turns button presses and panel activations into advert requests to PublisherLayer. A button
 * component subscribes in Awake to the UIButton on its own object and unsubscribes in OnDestroy; a
 * panel component asks as soon as it is enabled. The personalised-ads flag is read when the
 * request is made, so a changed choice counts from the next advert on.
 */
#include "game/services/ADManager.h"

#include "engine/core/GameObject.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/services/PublisherLayer.h"

using namespace wf;

void ADManager::ShowBlackAd() { PublisherLayer::ShowInterstitial({}, Config::hasOptedIntoPersonalisedAds); }
void ADManager::ShowWhiteAd() { PublisherLayer::ShowInterstitial({}, Config::hasOptedIntoPersonalisedAds); }
void ADManager::ShowBox() { PublisherLayer::ShowRewardBox({""}, Config::hasOptedIntoPersonalisedAds); }

namespace {
// Captures the member pointer and fetches the gateway per press, because Instance() returns a
// temporary copy.
void Listen(Component* c, void (ADManager::*show)()) {
    if (auto* b = c->GetComponent<UIButton>()) b->onClick.AddListener([show] { (ADManager::Instance().*show)(); });
}
void Unlisten(Component* c) {
    if (auto* b = c->GetComponent<UIButton>()) b->onClick.RemoveAllListeners();
}
}  // namespace

void BtBlackAD::Awake() { Listen(this, &ADManager::ShowBlackAd); }
void BtBlackAD::OnDestroy() { Unlisten(this); }
void BtWhiteAD::Awake() { Listen(this, &ADManager::ShowWhiteAd); }
void BtWhiteAD::OnDestroy() { Unlisten(this); }
void BtBox::Awake() { Listen(this, &ADManager::ShowBox); }
void BtBox::OnDestroy() { Unlisten(this); }

void ShowAD::OnEnable() { ADManager::Instance().ShowWhiteAd(); }
void ShowBlackAd::OnEnable() { ADManager::Instance().ShowBlackAd(); }
void ShowBox::OnEnable() { PublisherLayer::ShowRewardBox({}, Config::hasOptedIntoPersonalisedAds); }

WF_COMPONENT(BtBlackAD)
WF_COMPONENT(BtWhiteAD)
WF_COMPONENT(BtBox)
WF_COMPONENT(ShowAD)
WF_COMPONENT(ShowBlackAd)
WF_COMPONENT(ShowBox)
