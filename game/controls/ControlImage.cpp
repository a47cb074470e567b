/*
 * Draws a control's picture through the GUI and positions the touch zones of controls. The texture
 * is loaded on first draw and again only when its name changes.
 */
#include "game/controls/ControlImage.h"

#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture.h"
#include "game/core/Config.h"

using namespace wf;

// Flips the y axis: on a screen 480 high, a rect with y 20 and height 100 gets top 360.
Rect ControlImage::GuiRect() const {
    return Rect(rect.x, float(Screen::height()) - rect.y - rect.height, rect.width, rect.height);
}

void ControlImage::OnGUI() {
    if (rect.width <= 0.f || rect.height <= 0.f || color.a <= 0.f) return;
    GUI::depth = depth;
    Color saved = GUI::color;
    GUI::color = color;
    if (texture != loadedName_) {
        // Remembered before loading, so a name that fails to load is not retried every frame and
        // the box is drawn instead.
        loadedName_ = texture;
        loaded_ = texture.empty() ? nullptr : Resources::Load<Texture>(texture);
    }
    if (loaded_) GUI::DrawTexture(GuiRect(), loaded_.get());
    else GUI::Box(GuiRect(), GUIContent());
    GUI::color = saved;
}

void ControlImage::Reflect(TypeBuilder<ControlImage>& t) {
    t.Field("texture", &ControlImage::texture);
    t.Field("color", &ControlImage::color);
    t.Field("rect", &ControlImage::rect);
    t.Field("depth", &ControlImage::depth);
}

WF_COMPONENT(ControlImage)

void PlaceTouchZone(wf::Rect& zone, bool& virtualZone, const wf::Transform* t) {
    if (virtualZone) {
        zone = wf::Rect(zone.x * Config::WidthRatio, zone.y * Config::HeightRatio, zone.width * Config::WidthRatio,
                        zone.height * Config::HeightRatio);
        virtualZone = false;  // scaled once
    }
    wf::Vec3 p = t->position();
    // Unlike the scaling, this offset is added on every call, so place a zone once. At 800 pixels
    // wide, p.x 0.25 adds 200.
    zone.x += p.x * float(wf::Screen::width());
    zone.y += p.y * float(wf::Screen::height());
}
