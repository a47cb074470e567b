// The GUI engine system: gathers the frame's pointers from the input state, runs the
// widgets' events before Update, and around the GUI pass lays out and draws the canvases,
// then runs every OnGUI (one layer per component, ordered by GUI::depth) into the draw list.
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GuiPass.h"
#include "engine/gui/UI.h"
#include "engine/input/Input.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

namespace wf {

namespace {

// Touches when there are any (the desktop mouse arrives as finger 0 when it emulates a
// touch), else the mouse. Positions flip to the GUI's top-left origin.
std::vector<GuiPointer> GatherPointers(float screenH) {
    std::vector<GuiPointer> out;
    const auto& touches = Input::touches();
    for (const Touch& t : touches) {
        GuiPointer p;
        p.id = t.fingerId;
        p.position = {t.position.x, screenH - t.position.y};
        p.down = t.phase == TouchPhase::Began;
        p.held = t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
        p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        p.canceled = t.phase == TouchPhase::Canceled;
        out.push_back(p);
    }
    if (touches.empty()) {
        GuiPointer m;
        m.id = -1;
        Vec2 mp = Input::mousePosition();
        m.position = {mp.x, screenH - mp.y};
        m.down = Input::GetMouseButtonDown(0);
        m.held = Input::GetMouseButton(0);
        m.up = Input::GetMouseButtonUp(0);
        out.push_back(m);
    }
    return out;
}

class GuiSystem : public EngineSystem {
public:
    // Before the renderer, so the draw list is complete when it presents the frame.
    int Order() const override { return -50; }

    void Init() override {
        UI::RegisterResourceLoaders();
        std::string lang = Application::ForcedLanguage();
        if (lang.empty()) lang = Application::SystemLanguage();
        FontLibrary::Instance().SetLanguage(lang);
        Engine::SetGuiPassRunner([] {
            Engine::ForEachGuiComponent([](Component* c) {
                GuiPass::BeginComponent(uint64_t(uint32_t(c->GetInstanceID())));
                c->OnGUI();
                GuiPass::EndComponent();
            });
        });
    }
    void Shutdown() override {
        Engine::SetGuiPassRunner(nullptr);
        GuiDrawList().Clear();
    }
    void OnSceneLoaded(Scene&, const nlohmann::json&) override {
        GuiPass::Reset();
        UI::Reset();
    }
    void OnSceneUnloading(Scene&) override {
        GuiPass::Reset();
        UI::Reset();
    }
    void BeforeUpdate() override {
        Vec2 screen = ScreenSize();
        pointers_ = GatherPointers(screen.y);
        UI::Layout(screen);
        UI::ProcessPointers(pointers_);
    }
    void BeginGUI() override {
        Vec2 screen = ScreenSize();
        GuiDrawList().Clear();
        // Every glyph of the last overlay is spent: a full atlas can start again now.
        if (GlyphAtlas::Instance().full()) GlyphAtlas::Instance().Clear();
        UI::Layout(screen);
        UI::Draw();
        GuiPass::BeginFrame(pointers_, screen);
    }
    void EndGUI() override { GuiPass::EndFrame(); }

private:
    static Vec2 ScreenSize() { return {float(std::max(1, Screen::width())), float(std::max(1, Screen::height()))}; }
    std::vector<GuiPointer> pointers_;
};

}  // namespace

}  // namespace wf

WF_SYSTEM(wf::GuiSystem)
