#pragma once
// Tells the publisher services layer, when a game scene starts, to hide its own loading
// panel and to switch its on-screen log off.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

// The two switches of the services layer that game scenes use. The services layer installs
// its handlers here; until it does, the calls only record the wanted state.
struct PublisherLayer {
    static inline std::function<void(bool)> onShowLoadingPanel;
    static inline std::function<void(bool)> onEnableOnScreenLog;
    static inline bool loadingPanelShown = true;
    static inline bool onScreenLogEnabled = true;
    static void ShowLoadingPanel(bool show);
    static void EnableOnScreenLog(bool enable);
};

class GameScene : public wf::Component {
public:
    void Start() override;
    static void Reflect(wf::TypeBuilder<GameScene>&) {}
};
