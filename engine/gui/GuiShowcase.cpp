// Developer showcase of the immediate-mode GUI (the "GuiTest" scene): skin styles, a button
// with press states, rich text, texts in every script, clipping groups and a texture turning
// around a pivot. Publishes what it drew for --trace.
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/UI.h"
#include "engine/render/Texture.h"
#include "engine/text/TextLayout.h"

namespace wf {

class GuiShowcase : public Component {
public:
    std::string skinName = "MainGui";
    std::string spinTexture = "gui/pause";
    int clicks = 0;

    static void Reflect(TypeBuilder<GuiShowcase>& t) {
        t.Field("skin", &GuiShowcase::skinName);
        t.Field("spinTexture", &GuiShowcase::spinTexture);
    }

    void Awake() override {
        skin_ = GUISkin::Load(skinName);
        tex_ = GuiTextures::Load(spinTexture);
    }

    void Update() override {
        // The retained widgets of the scene, published so scripted runs can check them.
        if (GameObject* g = GameObject::Find("Canvas/Panel/Sound"))
            if (auto* t = g->GetComponent<Toggle>()) Trace::Set("gui.soundToggle", t->isOn);
        if (GameObject* g = GameObject::Find("Canvas/Panel/Quality"))
            if (auto* s = g->GetComponent<Slider>()) Trace::Set("gui.quality", s->value);
    }

    void OnGUI() override {
        GUI::skin = skin_.get();
        float w = float(Screen::width()), h = float(Screen::height());
        float k = h / 480.f;
        GUI::depth = 1;
        GUI::Box(Rect(w - 250 * k, 10 * k, 240 * k, 200 * k), GUIContent("Immediate mode"));
        if (GUI::Button(Rect(w - 230 * k, 40 * k, 200 * k, 44 * k), GUIContent("Tap me"))) {
            ++clicks;
            Trace::Set("gui.showcaseClicks", clicks);
        }
        GUIStyle& label = GUI::CurrentSkin().label;
        GUI::Label(Rect(w - 230 * k, 92 * k, 200 * k, 30 * k),
                   GUIContent("Clicks: <color=#ffd24a>" + std::to_string(clicks) + "</color>"), label);
        // A clipping group: the long line is cut at the group's edge.
        GUI::BeginGroup(Rect(w - 230 * k, 122 * k, 120 * k, 30 * k));
        GUI::Label(Rect(0, 0, 400 * k, 30 * k), GUIContent("Clipped by its group, this line is long"), label);
        GUI::EndGroup();
        // A dial needle: the texture turns around its centre.
        if (tex_) {
            Rect r(w - 90 * k, 120 * k, 64 * k, 64 * k);
            Mat4 saved = GUI::matrix;
            GUIUtility::RotateAroundPivot(float(std::fmod(Time::time() * 90.0, 360.0)), r.center());
            GUI::DrawTexture(r, tex_.get(), ScaleMode::ScaleToFit);
            GUI::matrix = saved;
        }
        GUIStyle& top = GUI::CurrentSkin().GetStyle("GameLabelTopLeft");
        top.fontSize = int(std::lround(19 * k));
        GUIContent goal("Land on the pad");
        Vec2 sz = top.CalcSize(goal);
        GUI::Label(Rect(w - sz.x, 215 * k, sz.x, sz.y), goal, top);
    }

private:
    std::shared_ptr<GUISkin> skin_;
    std::shared_ptr<Texture> tex_;
};

}  // namespace wf

WF_COMPONENT(wf::GuiShowcase)
