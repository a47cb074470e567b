/*
 * Each switch records the wanted state first, then calls its handler if one is installed; a
 * starting game scene turns both off.
 */
#include "game/core/GameScene.h"

void PublisherLayer::ShowLoadingPanel(bool show) {
    loadingPanelShown = show;
    if (onShowLoadingPanel) onShowLoadingPanel(show);
}

void PublisherLayer::EnableOnScreenLog(bool enable) {
    onScreenLogEnabled = enable;
    if (onEnableOnScreenLog) onEnableOnScreenLog(enable);
}

void GameScene::Start() {
    PublisherLayer::ShowLoadingPanel(false);
    PublisherLayer::EnableOnScreenLog(false);
}

WF_COMPONENT(GameScene)
