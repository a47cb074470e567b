/*
 * Draws the panel behind the dials, using a rectangle that Start computes from ManageGUI's sizes
 * once Awake has found it.
 */
#include "game/view/ToolBottom.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Config.h"

using namespace wf;

void ToolBottom::Awake() {
    if (GameObject* g = GameObject::FindIncludingInactive("GuiControl")) myGui = g->GetComponent<ManageGUI>();
}

void ToolBottom::Layout() {
    if (!myGui) return;
    const float T = myGui->size_ToolX, X = myGui->posXTool, p = myGui->pad_8, py = myGui->padY_8;
    const float S = float(Screen::height());
    // The dials span 3 * T + 2 * p around X, so this width leaves 3.5 * p on each side. With T =
    // 100 and p = 8 the board is 372 wide for 316 of dials.
    const float w = 3 * T + 9 * p, h = T + 1.5f * py;
    rectInit = Rect{X - w / 2, S - h, w, h};
}

void ToolBottom::Start() {
    if (!myGui) Awake();
    Layout();
}

void ToolBottom::OnGUI() {
    if (Config::guiskin) GUI::skin = Config::guiskin;
    GUI::depth = 2;
    if (!myGui) return;
    GUI::DrawTexture(rectInit, board);
}

void ToolBottom::Reflect(TypeBuilder<ToolBottom>& t) { t.Field("board", &ToolBottom::board); }

WF_COMPONENT(ToolBottom)
