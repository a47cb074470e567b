/*
 * Draws a small ImGui strip for jumping between missions: its buttons step a 1-based number, and
 * GO moves the player to the respawn pose of the marker with that number. The overlay is
 * registered while the component is enabled and calls back into it on each draw. Markers are
 * collected afresh whenever they are counted or used, so no list is kept between calls. A second
 * component loads scenes by name.
 */
#include "game/core/DebugMission.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/DevOverlay.h"
#include "game/core/Config.h"
#include "game/core/StartMission.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

namespace {
// The markers in the order they stand under "Missions".
std::vector<StartMission*> Markers() {
    std::vector<StartMission*> out;
    // Children without a StartMission are skipped, so numbers count markers, not children: if the
    // second of three children has none, number 2 is the third child.
    if (GameObject* m = GameObject::FindIncludingInactive("Missions"))
        for (Transform* c : m->transform()->children())
            if (StartMission* s = c->gameObject()->GetComponent<StartMission>()) out.push_back(s);
    return out;
}
}  // namespace

void DebugMission::Reflect(TypeBuilder<DebugMission>& t) {
    t.Field("number", &DebugMission::number);
    t.Method("Minus", &DebugMission::Minus).Method("Plus", &DebugMission::Plus);
    t.Method("Go", &DebugMission::Go).Method("Reset", &DebugMission::Reset);
}

void DebugMission::OnEnable() {
    // A zero handle means not registered, so enabling twice adds one overlay. The callback
    // captures this, hence its removal in OnDisable.
    if (!overlay_) overlay_ = DevOverlay::Add([this] { Draw(); });
}

void DebugMission::OnDisable() {
    if (overlay_) DevOverlay::Remove(overlay_);
    overlay_ = 0;
}

int DebugMission::MarkerCount() const { return int(Markers().size()); }

void DebugMission::Minus() { number = std::max(1, number - 1); }

// Stops at the last marker (12 of 12 stays 12) and stays at 1 when there are none.
void DebugMission::Plus() { number = std::min(std::max(1, MarkerCount()), number + 1); }

void DebugMission::Go() {
    const auto markers = Markers();
    // The number is also a reflected field, so it can be out of range without passing through
    // Minus or Plus.
    if (number < 1 || number > int(markers.size())) return;
    StartMission* m = markers[size_t(number - 1)];
    GameObject* player = GameObject::Find("Player");
    if (!player || !m->ReSpawn) return;
    player->transform()->SetRotation(m->ReSpawn->rotation());
    player->transform()->SetPosition(m->ReSpawn->position());
    if (Rigidbody* rb = player->GetComponent<Rigidbody>()) {
        // Without this the body would carry its old motion into the new place.
        rb->SetVelocity(Vec3(0.f));
        rb->SetAngularVelocity(Vec3(0.f));
    }
    Config::refreshObjectQualityTime = 999.f;
}

void DebugMission::Reset() {
    Prefs::DeleteAll();
    Prefs::Save();
    Log::Warn("DebugMission: every stored key deleted");
}

void DebugMission::Draw() {
    const float sw = float(Screen::width());
    // Sizes scale with screen width: at 1000 px, w is 100 and the window spans 250 to about 863,
    // just past the last button's end at 853.
    const float w = sw * 0.1f, h = w * 0.3f, x0 = sw / 3.f;
    ImGui::SetNextWindowPos(ImVec2(sw / 4.f, 0.f));
    ImGui::SetNextWindowSize(ImVec2(x0 + 5.3f * w - sw / 4.f, h + 8.f));
    ImGui::SetNextWindowBgAlpha(0.35f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("DebugMission", nullptr, flags)) {
        // SetCursorPos is relative to the window, so its left edge is subtracted from screen
        // positions.
        const float left = sw / 4.f;
        GameObject* player = GameObject::Find("Player");
        HelicopterController* heli = player ? player->GetComponent<HelicopterController>() : nullptr;
        ImGui::SetCursorPos(ImVec2(4.f, 4.f));
        ImGui::Text("%.1f", heli ? heli->FORWARD_MAXSPEED : 0.f);
        ImGui::SetCursorPos(ImVec2(x0 - left, 4.f));
        if (ImGui::Button("--", ImVec2(w, h))) Minus();
        ImGui::SetCursorPos(ImVec2(x0 + 1.1f * w - left, 4.f));
        if (ImGui::Button("++", ImVec2(w, h))) Plus();
        ImGui::SetCursorPos(ImVec2(x0 + 2.2f * w - left, 4.f + h * 0.2f));
        ImGui::Text("%d", number);
        ImGui::SetCursorPos(ImVec2(x0 + 3.f * w - left, 4.f));
        if (ImGui::Button("GO", ImVec2(w, h))) Go();
        ImGui::SetCursorPos(ImVec2(x0 + 4.2f * w - left, 4.f));
        if (ImGui::Button("Reset", ImVec2(w, h))) Reset();
    }
    // ImGui requires End even when Begin returns false.
    ImGui::End();
}

// ------------------------------------------------------------------ scene switches

void BackToMenu::Reflect(TypeBuilder<BackToMenu>& t) {
    t.Method("Back", &BackToMenu::Back).Method("ToStandard", &BackToMenu::ToStandard);
    t.Method("ToRacer", &BackToMenu::ToRacer).Method("Main", &BackToMenu::Main);
}

// A missing scene is logged by the scene manager and the current one stays.
void BackToMenu::Back() { SceneManager::LoadScene("Menu"); }
void BackToMenu::ToStandard() { SceneManager::LoadScene("Presentation - Standard"); }
void BackToMenu::ToRacer() { SceneManager::LoadScene("Presentation - Racer"); }

WF_COMPONENT(DebugMission)
WF_COMPONENT(BackToMenu)
