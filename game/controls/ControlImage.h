#pragma once
// The picture of an on-screen control: a texture drawn over a rectangle given in pixels with
// the origin at the bottom left (the touch convention of the controls), while its object is
// active. Without a texture it draws a translucent box so the control is still visible.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace wf { class Texture; }

class ControlImage : public wf::Component {
public:
    std::string texture;                      // resource name, e.g. "img/pad"
    wf::Color color{1.f, 1.f, 1.f, 0.75f};
    wf::Rect rect{0, 0, 0, 0};                // pixels, origin bottom-left
    int depth = 5;                            // GUI depth (drawn under the screens)
    bool round = false;                       // fallback box drawn as a disc-like box

    // rect in GUI coordinates (origin top-left).
    wf::Rect GuiRect() const;

    void OnGUI() override;

    static void Reflect(wf::TypeBuilder<ControlImage>& t);

private:
    std::string loadedName_;
    std::shared_ptr<wf::Texture> loaded_;
};

// Places an on-screen control's touch zone: a zone authored in 800 x 480 units (`virtualZone`)
// is scaled to the screen once, then the zone moves by the object's position taken as a
// fraction of the screen.
void PlaceTouchZone(wf::Rect& zone, bool& virtualZone, const wf::Transform* t);
