#pragma once
// The game's side of the publisher's adverts: a stateless gateway, button components that
// request an advert when pressed, and panel components that request one each time their
// panel is shown. Which buttons and panels carry them is scene content.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class ADManager {
public:
    static inline ADManager* mInstance = nullptr;  // never assigned: every gateway is a new one
    static ADManager Instance() { return mInstance ? *mInstance : ADManager{}; }

    // The black and the white advert are the same interstitial request.
    void ShowBlackAd();
    void ShowWhiteAd();
    // The reward-box advert, with one empty-string argument.
    void ShowBox();
};

// On an interface button: pressing it asks for the advert.
class BtBlackAD : public wf::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<BtBlackAD>&) {}
};
class BtWhiteAD : public wf::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<BtWhiteAD>&) {}
};
class BtBox : public wf::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<BtBox>&) {}
};

// On a panel: every time the panel is shown, the advert is requested.
class ShowAD : public wf::Component {
public:
    void OnEnable() override;  // the white interstitial
    static void Reflect(wf::TypeBuilder<ShowAD>&) {}
};
class ShowBlackAd : public wf::Component {
public:
    void OnEnable() override;  // the black interstitial
    static void Reflect(wf::TypeBuilder<ShowBlackAd>&) {}
};
class ShowBox : public wf::Component {
public:
    void OnEnable() override;  // the reward box, with an empty argument list
    static void Reflect(wf::TypeBuilder<ShowBox>&) {}
};
