/*
 * Draws registered callbacks as ImGui overlays on top of the game's GUI. Add and Remove edit a
 * static list; each EndGUI feeds ImGui the screen size, time and pointer, runs the list between
 * NewFrame and Render, and Draw turns the result into triangles for the RenderDevice. The ImGui
 * context is made on the first frame that has an entry and lives until Shutdown.
 */
#include "engine/render/DevOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace wf {

namespace {
struct Entry {
    int id;
    DevOverlay::DrawFn fn;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> e;
    return e;
}
// Counts up and is not reset by Shutdown, so an old id cannot remove a newer overlay.
int g_nextId = 1;
bool g_wantsMouse = false;

// Runs the overlays with ImGui and draws their triangles through the renderer's GUI path.
class DevOverlaySystem : public EngineSystem {
public:
    int Order() const override { return 200; }  // after the game's GUI was drawn

    void Shutdown() override {
        if (ctx_) ImGui::DestroyContext(ctx_);
        ctx_ = nullptr;
        // Dropped along with the context, so that a context made later gets a texture from its own
        // font pixels.
        font_.reset();
        Entries().clear();
        g_wantsMouse = false;
    }

    void EndGUI() override {
        if (Entries().empty()) {
            // Without this, removing the last overlay while it held the mouse would leave
            // WantsMouse true.
            g_wantsMouse = false;
            return;
        }
        if (!ctx_) {
            ctx_ = ImGui::CreateContext();
            ImGuiIO& io = ImGui::GetIO();
            // Null names keep ImGui from writing its settings and log files.
            io.IniFilename = nullptr;
            io.LogFilename = nullptr;
            unsigned char* px = nullptr;
            int w = 0, h = 0;
            io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
            // Copied because ImGui owns px; Draw makes the texture from the copy, at four bytes a
            // pixel.
            fontPixels_.assign(px, px + size_t(w) * size_t(h) * 4);
            fontW_ = w;
            fontH_ = h;
        }
        ImGui::SetCurrentContext(ctx_);
        ImGuiIO& io = ImGui::GetIO();
        const float sw = float(std::max(1, Screen::width())), sh = float(std::max(1, Screen::height()));
        io.DisplaySize = ImVec2(sw, sh);
        // Unscaled time keeps overlays responsive when game time is slowed or stopped; the floor
        // is there because ImGui needs a step above zero.
        io.DeltaTime = std::max(1e-4f, Time::unscaledDeltaTime());
        // Mouse, or the first finger on a touch screen; ImGui wants top-left pixels.
        Vec2 p = Input::mousePosition();
        bool down = Input::GetMouseButton(0);
        if (Input::touchCount() > 0) {
            const Touch t = Input::GetTouch(0);
            p = t.position;
            down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        }
        // Input counts y from the bottom: on a 480-pixel-high screen, y = 100 becomes 380.
        io.MousePos = ImVec2(p.x, sh - p.y);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        // Indexed, with the size read again each turn, because a callback may call Add and make
        // the vector reallocate, which would break iterators.
        for (size_t i = 0; i < Entries().size(); ++i) {
            auto fn = Entries()[i].fn;  // a callback may remove itself
            if (fn) fn();
        }
        ImGui::Render();
        g_wantsMouse = io.WantCaptureMouse;
        Draw(ImGui::GetDrawData());
    }

private:
    void Draw(ImDrawData* dd) {
        RenderDevice* dev = RenderDevice::Get();
        if (!dev || !dd) return;
        if (!font_) {
            font_ = std::make_shared<Texture>();
            font_->wrap = Texture::Wrap::Clamp;
            font_->mipmaps = false;
            font_->SetPixels(fontW_, fontH_, fontPixels_);
        }
        dev->BeginGui(dev->width(), dev->height());
        // Scales ImGui's units to device pixels: a 1600-wide device over an 800-wide display gives
        // 2, so x = 100 lands at 200.
        const float sx = float(dev->width()) / std::max(1.f, dd->DisplaySize.x);
        const float sy = float(dev->height()) / std::max(1.f, dd->DisplaySize.y);
        std::vector<RenderDevice::GuiVertex> verts;
        for (int l = 0; l < dd->CmdListsCount; ++l) {
            const ImDrawList* list = dd->CmdLists[l];
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                if (cmd.UserCallback) continue;
                verts.clear();
                // Flattens indexed triangles into a plain vertex list: a quad of 4 vertices and 6
                // indices becomes 6 entries.
                for (unsigned e = 0; e < cmd.ElemCount; ++e) {
                    const ImDrawVert& v = list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + e)])];
                    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(v.col);
                    verts.push_back({Vec2(v.pos.x * sx, v.pos.y * sy), Vec2(v.uv.x, v.uv.y), Vec4(c.x, c.y, c.z, c.w)});
                }
                // ImGui gives two corners, Rect takes a corner and a size: (10, 20, 110, 70) at
                // scale 1 becomes 10, 20, 100, 50.
                const Rect clip(cmd.ClipRect.x * sx, cmd.ClipRect.y * sy, (cmd.ClipRect.z - cmd.ClipRect.x) * sx,
                                (cmd.ClipRect.w - cmd.ClipRect.y) * sy);
                dev->DrawGui(verts, font_.get(), &clip);
            }
        }
        dev->EndGui();
    }

    ImGuiContext* ctx_ = nullptr;
    std::shared_ptr<Texture> font_;
    std::vector<uint8_t> fontPixels_;
    int fontW_ = 0, fontH_ = 0;
};
}  // namespace

namespace DevOverlay {
int Add(DrawFn fn) {
    Entries().push_back({g_nextId, std::move(fn)});
    return g_nextId++;
}
void Remove(int id) {
    auto& e = Entries();
    // An unknown or already removed id matches nothing and leaves the list as it was.
    e.erase(std::remove_if(e.begin(), e.end(), [id](const Entry& x) { return x.id == id; }), e.end());
}
int Count() { return int(Entries().size()); }
bool WantsMouse() { return g_wantsMouse; }
}  // namespace DevOverlay

WF_SYSTEM(DevOverlaySystem)

}  // namespace wf
