#pragma once
// The board under the three dials at the bottom centre of the flight HUD.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf { class Texture; }
class ManageGUI;

class ToolBottom : public wf::Component {
public:
    wf::Res<wf::Texture> board;
    wf::Ptr<ManageGUI> myGui;
    wf::Rect rectInit{0, 0, 0, 0};

    void Layout();
    void Awake() override;
    void Start() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<ToolBottom>& t);
};
