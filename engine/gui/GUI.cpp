/*
 * Runs the immediate-mode GUI: each control call is drawn and hit-tested at once, and the results
 * are merged into the frame's overlay. Calls go between GuiPass::BeginFrame and EndFrame, with
 * BeginComponent and EndComponent around the controls of one component. Controls draw through
 * DrawStyle and PushQuad into the component's layer, while Interact notes which ones lie under a
 * pointer. Only EndFrame knows every layer's depth, so it picks the topmost control for presses
 * and hover and sorts the quads back to front. Control state therefore reaches the next frame
 * through the shared context, and it finds its control again only if ids stay the same from frame
 * to frame.
 */
#include "engine/gui/GUI.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GuiPass.h"
#include "engine/gui/GuiText.h"
#include "engine/render/Texture.h"

namespace wf {

// One list for the whole program. EndFrame appends to it and nothing here clears it, so quads
// already in the list stay behind the ones added by the GUI pass.
DrawList& GuiDrawList() {
    static DrawList list;
    return list;
}

namespace GUI {
// Not owned; null selects the default skin through CurrentSkin. BeginComponent sets it back to
// null, so a skin has to be assigned again in every component.
GUISkin* skin = nullptr;
// Multiplies everything drawn. contentColor adds to it for text and images inside styles,
// backgroundColor for style backgrounds; DrawTexture uses this one alone.
Color color = Color::White();
Color contentColor = Color::White();
Color backgroundColor = Color::White();
// Applied after the group offset, so it maps already shifted coordinates to the screen. A quad
// keeps the matrix that was set when it was pushed.
Mat4 matrix(1.f);
// Lower values are nearer the front. The value left at the end of a component counts for all of
// its quads, including those drawn before it was set.
int depth = 0;
// While false, Interact reports no hover, hold or click. The colours are not altered, so a control
// is drawn in its normal state.
bool enabled = true;
// Controls set this to true but do not clear it. Code that wants to know about one control must
// set it to false first.
bool changed = false;
}  // namespace GUI

namespace {

GuiTextures::SizeFn g_sizeFn = nullptr;
GuiTextures::LoadFn g_loadFn = nullptr;

struct Group {
    Vec2 offset;  // of the group's origin, GUI space before the matrix
    Rect clip;    // same space
};

// Everything one component draws in a frame. EndFrame sorts whole layers, so quads of two
// components never interleave.
struct Layer {
    uint64_t key = 0;
    int depth = 0;
    int order = 0;
    std::vector<DrawQuad> quads;
};

struct Candidate {
    // The values compared to find the topmost control: the layer gives depth and component order,
    // and `seq` separates controls of the same layer.
    int id;
    int layer;  // index into layers
    int seq;    // call order inside the frame
};

// State of the pass. The layers, groups and candidates last one frame or less, while `depthOf`,
// `held`, `hot` and `pendingClicks` carry information from one frame to the next and must survive
// BeginFrame.
struct Ctx {
    std::vector<GuiPointer> pointers;
    Vec2 screen{800, 480};
    bool inFrame = false;

    std::deque<Layer> layers;  // deque: the current layer's address survives new layers
    Layer* layer = nullptr;
    // Entry 0 must remain the identity, because quads use index 0 to mean "no transform".
    std::vector<Mat4> transforms{Mat4(1.f)};
    std::vector<Group> groups;
    // Restarts for each component, unlike `seq`, which runs through the whole frame. Ids are built
    // from this one so that extra controls in one component do not change the ids of another.
    int callCounter = 0;
    int seq = 0;
    uint64_t key = 0;

    std::unordered_map<uint64_t, int> depthOf;       // remembered GUI::depth per component
    std::unordered_map<int, int> held;               // pointer id -> control id it holds
    std::unordered_map<int, std::vector<Candidate>> pressCandidates;  // pointer id -> controls under a new press
    std::vector<Candidate> hoverCandidates;          // controls under the mouse
    int hot = 0;                                     // control under the mouse (last frame)
    std::unordered_set<int> pendingClicks;           // pressed and released within the last frame:
                                                     // delivered this frame, then dropped
};

Ctx& C() {
    static Ctx c;
    return c;
}

// Leaves GUI::depth alone: BeginFrame sets it to 0 and BeginComponent restores the remembered
// value.
void ResetGuiState() {
    GUI::skin = nullptr;
    GUI::color = GUI::contentColor = GUI::backgroundColor = Color::White();
    GUI::matrix = Mat4(1.f);
    GUI::enabled = true;
    GUI::changed = false;
}

// `order` equals the layer's index in the deque. Interact stores it as Candidate::layer and
// EndFrame indexes with it, so layers must not be removed or reordered during the frame.
Layer& CurrentLayer() {
    Ctx& c = C();
    if (!c.layer) {
        c.layers.emplace_back();
        c.layer = &c.layers.back();
        c.layer->key = c.key;
        c.layer->order = int(c.layers.size()) - 1;
    }
    return *c.layer;
}

// Rectangles that do not overlap give a size of zero, never a negative one.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Vec2 Offset() { return C().groups.empty() ? Vec2(0, 0) : C().groups.back().offset; }
// Without a group the clip is a huge rectangle reaching into negative coordinates. ScreenClip
// recognises it by its width.
Rect ClipRect() { return C().groups.empty() ? Rect(-1e8f, -1e8f, 2e9f, 2e9f) : C().groups.back().clip; }

bool IsIdentity(const Mat4& m) { return m == Mat4(1.f); }

// A rectangle of GUI space (before the matrix) as a screen-space scissor.
Rect ScreenClip(const Rect& r) {
    // A width this large means no group is open, so the quad gets the same open scissor as a
    // default DrawQuad, whatever the matrix is.
    if (r.width > 1e8f) return {0, 0, 1e9f, 1e9f};
    if (IsIdentity(GUI::matrix)) return r;
    // The scissor is axis-aligned, so the four mapped corners are replaced by their bounding box.
    // Under a scale of 2 about the origin, {10, 10, 20, 20} becomes {20, 20, 40, 40}; a 100 pixel
    // square turned by 45 degrees gives a box about 141 pixels wide.
    Vec2 pts[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto p : pts) {
        Vec4 q = GUI::matrix * Vec4(p.x, p.y, 0, 1);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Stores the matrix when it differs from the last one stored, so a run of quads under one matrix
// shares an entry. The index refers to the context's own table; EndFrame translates it for the
// draw list.
uint16_t CurrentTransform() {
    Ctx& c = C();
    if (IsIdentity(GUI::matrix)) return 0;
    if (c.transforms.back() != GUI::matrix) c.transforms.push_back(GUI::matrix);
    return uint16_t(std::min<size_t>(c.transforms.size() - 1, 65534));
}

// The rectangle is relative to the current group and gets the offset here, but `clipGui` must
// already include it, as ClipRect does. Fully transparent and zero-sized quads are dropped before
// a layer is made for them.
void PushQuad(QuadSource src, const Texture* tex, int page, const Rect& r, Vec4 uv, Color col, const Rect& clipGui) {
    if (col.a <= 0.f || r.width == 0 || r.height == 0) return;
    DrawQuad q;
    q.source = src;
    q.texture = tex;
    q.fontPage = page;
    Vec2 o = Offset();
    q.rect = {r.x + o.x, r.y + o.y, r.width, r.height};
    q.uv = uv;
    q.color = col;
    q.clip = ScreenClip(clipGui);
    q.transform = CurrentTransform();
    CurrentLayer().quads.push_back(q);
}

Color Mul(Color a, Color b) { return a * b; }

// A texture in `r`, cut in nine by `border` (texels) so corners keep their size.
void DrawSliced(const Rect& r, const Texture* tex, const RectOffset& border, Color col, const Rect& clip) {
    Vec2 ts = GuiTextures::Size(tex);
    if (!tex) {
        PushQuad(QuadSource::Color, nullptr, -1, r, {0, 0, 1, 1}, col, clip);
        return;
    }
    // With no known texture size the divisions for the texture coordinates below would be by zero,
    // so the image is stretched whole, as it is when there are no borders.
    if (ts.x <= 0 || ts.y <= 0 || (border.horizontal() == 0 && border.vertical() == 0)) {
        PushQuad(QuadSource::Texture, tex, -1, r, {0, 0, 1, 1}, col, clip);
        return;
    }
    float l = float(border.left), rr = float(border.right), t = float(border.top), b = float(border.bottom);
    // Borders larger than the rectangle shrink in proportion.
    float kx = (l + rr) > r.width && (l + rr) > 0 ? r.width / (l + rr) : 1.f;
    // For example, left and right borders of 10 in a rectangle 15 wide give a factor of 0.75: both
    // corners become 7.5 wide and the middle column has no width. Texture coordinates still cover
    // the full borders, so the corners are squeezed rather than cut.
    float ky = (t + b) > r.height && (t + b) > 0 ? r.height / (t + b) : 1.f;
    float xs[4] = {r.x, r.x + l * kx, r.xMax() - rr * kx, r.xMax()};
    float ys[4] = {r.y, r.y + t * ky, r.yMax() - b * ky, r.yMax()};
    float us[4] = {0, l / ts.x, 1 - rr / ts.x, 1};
    float vs[4] = {0, t / ts.y, 1 - b / ts.y, 1};
    for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
            Rect q{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
            // Columns or rows without a border, or with the middle squeezed out, produce no quad.
            if (q.width <= 0 || q.height <= 0) continue;
            PushQuad(QuadSource::Texture, tex, -1, q, {us[xi], vs[yi], us[xi + 1], vs[yi + 1]}, col, clip);
        }
}

// A state counts as styled when it has a background or a text colour different from the normal
// one. A pressed control whose active state is not styled borrows the hover state if that has a
// background, and otherwise looks normal.
const GUIStyleState& StateFor(const GUIStyle& s, bool hover, bool active) {
    if (active && (s.active.background || s.active.textColor != s.normal.textColor)) return s.active;
    if (active && !s.active.background) return s.hover.background ? s.hover : s.normal;
    if (hover && (s.hover.background || s.hover.textColor != s.normal.textColor)) return s.hover;
    return s.normal;
}

void DrawText(const Rect& content, const std::string& text, const GUIStyle& style, Color textColor, const Rect& clip) {
    if (text.empty()) return;
    // Zero is the width passed when wrapping is off, so a wrapped text in a very narrow rectangle
    // gets at least 1.
    TextSettings ts = style.MakeTextSettings(textColor, style.wordWrap ? std::max(1.f, content.width) : 0.f);
    auto L = LayoutText(text, ts);
    Vec2 origin = AlignTextBlock(content, L->size, style.alignment);
    Color tint = Mul(GUI::contentColor, GUI::color);
    // Drawn before the text, because quads of a layer keep their order and the shadow has to lie
    // behind.
    if (style.shadowOffset != Vec2(0, 0) && style.shadowColor.a > 0) {
        // The shadow keeps its colour; only the text's alpha fades it.
        ForEachGlyphQuad(*L, origin + style.shadowOffset, Color::White(), [&](const Rect& q, int page, Vec4 uv, Color c) {
            Color sc = style.shadowColor;
            sc.a *= c.a * tint.a;
            PushQuad(QuadSource::FontPage, nullptr, page, q, uv, sc, clip);
        });
    }
    ForEachGlyphQuad(*L, origin, tint, [&](const Rect& q, int page, Vec4 uv, Color c) {
        PushQuad(QuadSource::FontPage, nullptr, page, q, uv, c, clip);
    });
}

// Background and content of a style in `r`.
void DrawStyle(const Rect& r, const GUIContent& content, const GUIStyle& style, bool hover, bool active) {
    const GUIStyleState& st = StateFor(style, hover, active);
    Rect clip = ClipRect();
    // `overflow` enlarges only the painted background. Hit tests use the plain rectangle, so the
    // extra margin does not react to pointers.
    if (st.background) DrawSliced(style.overflow.Add(r), st.background.get(), style.border,
                                  Mul(GUI::backgroundColor, GUI::color), clip);
    Rect inner = style.padding.Remove(r);
    inner.x += style.contentOffset.x;
    inner.y += style.contentOffset.y;
    Rect textClip = style.clipping == TextClipping::Clip ? Intersect(clip, style.padding.Remove(r)) : clip;
    Rect textRect = inner;
    if (content.image && style.imagePosition != ImagePosition::TextOnly) {
        Vec2 ts = GuiTextures::Size(content.image);
        // With both image and text, the image first gets the share of the box it needs at its
        // fitted size, and the text gets the rest. A 64x32 image placed left in an area 100x16 is
        // halved to 32x16, which leaves the text 68 pixels.
        bool textToo = !content.text.empty() && style.imagePosition != ImagePosition::ImageOnly;
        Rect box = inner;
        if (textToo && style.imagePosition == ImagePosition::ImageLeft && ts.x > 0 && ts.y > 0)
            box.width = std::min(inner.width, ts.x * std::min(1.f, inner.height / ts.y));
        if (textToo && style.imagePosition == ImagePosition::ImageAbove && ts.x > 0 && ts.y > 0)
            box.height = std::min(inner.height, ts.y * std::min(1.f, inner.width / ts.x));
        // Scaled down (never up) to fit, centred.
        float w = box.width, h = box.height;
        if (ts.x > 0 && ts.y > 0) {
            float k = std::min({1.f, box.width / ts.x, box.height / ts.y});
            w = ts.x * k, h = ts.y * k;
        }
        Rect img{box.x + (box.width - w) * 0.5f, box.y + (box.height - h) * 0.5f, w, h};
        PushQuad(QuadSource::Texture, content.image, -1, img, {0, 0, 1, 1}, Mul(GUI::contentColor, GUI::color), textClip);
        if (style.imagePosition == ImagePosition::ImageLeft) {
            textRect.x += box.width;
            textRect.width -= box.width;
        } else {
            textRect.y += box.height;
            textRect.height -= box.height;
        }
        if (!textToo) return;
    }
    // Reached without an image, with TextOnly, or after the image took its share. An ImageOnly
    // style that has no image draws just its background.
    if (style.imagePosition != ImagePosition::ImageOnly) DrawText(textRect, content.text, style, st.textColor, textClip);
}

// Pointer position in the current GUI space (group + matrix), or false when the matrix
// cannot be inverted.
bool ToGui(Vec2 screen, Vec2& out) {
    // Undoes the drawing steps in reverse: the matrix is inverted first, then the group offset is
    // subtracted. `out` is not written when the result is false.
    Vec2 p = screen;
    if (!IsIdentity(GUI::matrix)) {
        float det = glm::determinant(GUI::matrix);
        if (std::fabs(det) < 1e-12f) return false;
        Vec4 q = glm::inverse(GUI::matrix) * Vec4(p.x, p.y, 0, 1);
        p = {q.x, q.y};
    }
    Vec2 o = Offset();
    out = p - o;
    return true;
}

// `r` is relative to the group while the clip already contains the offset, hence `g + o`. The clip
// test keeps the parts of a control that its group cuts off from reacting.
bool PointerIn(const GuiPointer& ptr, const Rect& r) {
    Vec2 g;
    if (!ToGui(ptr.position, g)) return false;
    Rect clip = ClipRect();
    Vec2 o = Offset();
    return r.Contains(g) && clip.Contains(g + o);
}

// The id depends on the component key and the number of the control call within the component. A
// component must make the same control calls in the same order in successive frames; one skipped
// in the middle shifts the ids after it, and a hold would pass to another control.
int NextId() {
    Ctx& c = C();
    uint64_t h = c.key * 0x9E3779B97F4A7C15ull + uint64_t(++c.callCounter) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    int id = int(h & 0x7FFFFFFF);
    // Zero means "no control" in `hot` and hotControl, so it is never handed out.
    return id == 0 ? 1 : id;
}

struct ControlState {
    int id;
    bool hover, held, heldInside, clicked;
};

// Shared logic of the pressable controls.
ControlState Interact(const Rect& r) {
    Ctx& c = C();
    // The id is taken before the enabled check, so a disabled control still uses up its number and
    // the ids of later controls do not move.
    ControlState s{NextId(), false, false, false, false};
    int seq = ++c.seq;
    int layerIdx = int(CurrentLayer().order);
    if (!GUI::enabled) return s;
    for (const GuiPointer& p : c.pointers) {
        bool inside = PointerIn(p, r);
        // Being under a press only makes the control a candidate, since a control called later may
        // lie on top. EndFrame decides, so `held` first becomes true in the frame after the press.
        if (p.down && inside) c.pressCandidates[p.id].push_back({s.id, layerIdx, seq});
        // Hover is collected for pointer -1 alone, and not while it is held or being released, so
        // no control is hovered during a drag.
        if (p.id == -1 && !p.held && !p.up && inside) c.hoverCandidates.push_back({s.id, layerIdx, seq});
        auto it = c.held.find(p.id);
        // The entry dates from an earlier EndFrame and outlives the release until the next one,
        // which lets the control see `up` while it still holds the pointer. Releasing over a
        // control that was not the one pressed therefore gives no click.
        if (it != c.held.end() && it->second == s.id) {
            s.held = true;
            if (inside) s.heldInside = true;
            if (p.up && !p.canceled && inside) s.clicked = true;
        }
    }
    if (c.pendingClicks.count(s.id)) s.clicked = true;
    s.hover = c.hot == s.id;
    return s;
}

}  // namespace

// ---------------------------------------------------------------- frame structure

namespace GuiPass {

// Must not touch `held`, `hot`, `pendingClicks` or `depthOf`: they are the previous frame's
// results that this frame's controls read.
void BeginFrame(std::vector<GuiPointer> pointers, Vec2 screen) {
    Ctx& c = C();
    c.pointers = std::move(pointers);
    c.screen = screen;
    c.inFrame = true;
    c.layers.clear();
    c.layer = nullptr;
    c.transforms.assign(1, Mat4(1.f));
    c.groups.clear();
    c.seq = 0;
    c.pressCandidates.clear();
    c.hoverCandidates.clear();
    ResetGuiState();
    GUI::depth = 0;
}

// The key must stay the same for a component across frames, since its control ids and remembered
// depth hang on it.
void BeginComponent(uint64_t key) {
    Ctx& c = C();
    c.layer = nullptr;  // made on the first draw or control, so silent components cost nothing
    c.key = key;
    c.callCounter = 0;
    c.groups.clear();
    ResetGuiState();
    auto it = c.depthOf.find(key);
    GUI::depth = it == c.depthOf.end() ? 0 : it->second;
}

void EndComponent() {
    Ctx& c = C();
    // An unclosed group is reported and dropped here, so its offset and clip cannot reach the next
    // component.
    if (!c.groups.empty()) {
        Log::Error("GUI: {} BeginGroup without EndGroup in one GUI pass", c.groups.size());
        c.groups.clear();
    }
    // No layer exists if the component neither drew nor called a control, but its depth is
    // remembered all the same.
    if (c.layer) c.layer->depth = GUI::depth;
    // A depth of 0 is the default and is stored only to overwrite an earlier value, which keeps
    // the map free of components that never set one.
    if (GUI::depth != 0 || c.depthOf.count(c.key)) c.depthOf[c.key] = GUI::depth;
    c.layer = nullptr;
    c.key = 0;
}

// Must run after all controls of the frame: it settles the input for the next frame first, then
// moves the quads to the draw list.
void EndFrame() {
    Ctx& c = C();
    if (c.layer) EndComponent();
    if (c.layer) c.layer->depth = GUI::depth;  // drawing outside any component
    auto better = [&](const Candidate& a, const Candidate& b) {
        // true when a is above b: lower depth, then the later layer, then the later call.
        const Layer& la = c.layers[size_t(a.layer)];
        const Layer& lb = c.layers[size_t(b.layer)];
        if (la.depth != lb.depth) return la.depth < lb.depth;
        if (la.order != lb.order) return la.order > lb.order;
        return a.seq > b.seq;
    };
    auto top = [&](const std::vector<Candidate>& v) {
        const Candidate* best = nullptr;
        for (auto& cand : v)
            if (!best || better(cand, *best)) best = &cand;
        return best;
    };
    // Clicks carried over from the last frame are spent, delivered or not.
    c.pendingClicks.clear();
    // Releases end holds; new presses are taken by the topmost control.
    for (const GuiPointer& p : c.pointers) {
        // Old holds are dropped before a new press is looked at, so a pointer released and pressed
        // again can take a new control.
        if (p.up || !p.held) c.held.erase(p.id);
        if (p.down) {
            auto it = c.pressCandidates.find(p.id);
            if (it != c.pressCandidates.end()) {
                if (const Candidate* b = top(it->second)) {
                    // Pressed and released within one frame, the pointer would never be seen
                    // holding the control. The click is kept for the next frame instead, where
                    // Interact reports it by id.
                    if (p.up) {
                        if (!p.canceled) c.pendingClicks.insert(b->id);  // tapped within one frame
                    } else {
                        c.held[p.id] = b->id;
                    }
                }
            }
        }
    }
    // Pointers that vanished release what they held.
    for (auto it = c.held.begin(); it != c.held.end();) {
        bool present = std::any_of(c.pointers.begin(), c.pointers.end(), [&](const GuiPointer& p) { return p.id == it->first; });
        it = present ? std::next(it) : c.held.erase(it);
    }
    const Candidate* h = top(c.hoverCandidates);
    c.hot = h ? h->id : 0;

    // Quads: higher depth first (further back); equal depths keep their call order.
    std::vector<Layer*> order;
    // Sorting pointers avoids moving the quad vectors. The sort has to be stable so that, at equal
    // depth, a later component stays in front, matching the choice made by `better`.
    for (auto& l : c.layers) order.push_back(&l);
    std::stable_sort(order.begin(), order.end(), [](Layer* a, Layer* b) { return a->depth > b->depth; });
    DrawList& dl = GuiDrawList();
    for (Layer* l : order)
        for (DrawQuad q : l->quads) {
            // Indices into the context's table mean nothing in the draw list, which has its own
            // and may already hold other entries. Each matrix is looked up and added there, and 0
            // stays 0.
            q.transform = q.transform == 0 ? 0 : dl.AddTransform(c.transforms[q.transform]);
            dl.quads.push_back(q);
        }
    c.layers.clear();
    c.layer = nullptr;
    c.inFrame = false;
    ResetGuiState();
}

// Forgets what is carried between frames: holds, waiting clicks, hover and component depths. A
// control held at that moment will not report a click on release.
void Reset() {
    Ctx& c = C();
    c.held.clear();
    c.pendingClicks.clear();
    c.hot = 0;
    c.depthOf.clear();
}

const std::vector<GuiPointer>& Pointers() { return C().pointers; }
Vec2 ScreenSize() { return C().screen; }
bool InFrame() { return C().inFrame; }

}  // namespace GuiPass

// ---------------------------------------------------------------- controls

namespace GUI {

GUISkin& CurrentSkin() { return skin ? *skin : *GUISkin::Default(); }

void Label(const Rect& r, const GUIContent& content, const GUIStyle& style) { DrawStyle(r, content, style, false, false); }
void Label(const Rect& r, const GUIContent& content) { Label(r, content, CurrentSkin().label); }
void Label(const Rect& r, const std::string& text, const std::string& styleName) {
    Label(r, GUIContent(text), CurrentSkin().GetStyle(styleName));
}
void Label(const Rect& r, const std::string& text) { Label(r, GUIContent(text), CurrentSkin().label); }

void Box(const Rect& r, const GUIContent& content, const GUIStyle& style) { DrawStyle(r, content, style, false, false); }
void Box(const Rect& r, const GUIContent& content) { Box(r, content, CurrentSkin().box); }
void Box(const Rect& r, const std::string& text, const std::string& styleName) {
    Box(r, GUIContent(text), CurrentSkin().GetStyle(styleName));
}

// True for a single frame, on release inside the control or one frame after a tap that fitted
// within one frame. The pressed look goes away while the held pointer is outside.
bool Button(const Rect& r, const GUIContent& content, const GUIStyle& style) {
    ControlState s = Interact(r);
    DrawStyle(r, content, style, s.hover, s.heldInside);
    return s.clicked;
}
bool Button(const Rect& r, const GUIContent& content) { return Button(r, content, CurrentSkin().button); }
bool Button(const Rect& r, const std::string& text, const std::string& styleName) {
    return Button(r, GUIContent(text), CurrentSkin().GetStyle(styleName));
}

bool RepeatButton(const Rect& r, const GUIContent& content, const GUIStyle& style) {
    ControlState s = Interact(r);
    DrawStyle(r, content, style, s.hover, s.heldInside);
    // True in each frame with the holding pointer inside. `clicked` adds the tap that began and
    // ended within one frame, which never becomes a hold.
    return s.heldInside || s.clicked;
}
bool RepeatButton(const Rect& r, const GUIContent& content) { return RepeatButton(r, content, CurrentSkin().button); }

bool Toggle(const Rect& r, bool value, const GUIContent& content, const GUIStyle& style) {
    ControlState s = Interact(r);
    // The flip happens before drawing, so the new value is visible in the same frame. The caller
    // must store the result and pass it back, as nothing is remembered here.
    bool v = s.clicked ? !value : value;
    if (v != value) changed = true;
    DrawStyle(r, content, style, s.hover, s.heldInside || v);
    return v;
}
bool Toggle(const Rect& r, bool value, const GUIContent& content) { return Toggle(r, value, content, CurrentSkin().toggle); }

float HorizontalSlider(const Rect& r, float value, float leftValue, float rightValue) {
    ControlState s = Interact(r);
    GUISkin& sk = CurrentSkin();
    float v = value;
    // Uses `held`, not `heldInside`, so a drag continues when the pointer leaves the bar; the
    // clamp then keeps the value at the nearer end.
    if (s.held) {
        for (const GuiPointer& p : C().pointers) {
            auto it = C().held.find(p.id);
            if (it == C().held.end() || it->second != s.id) continue;
            Vec2 g;
            if (ToGui(p.position, g) && r.width > 0) {
                // With the bar at x 10, 200 wide and values 0 to 10, a pointer at x 60 gives t =
                // 0.25 and the value 2.5. `rightValue` may be smaller than `leftValue`, which
                // reverses the direction.
                float t = std::clamp((g.x - r.x) / r.width, 0.f, 1.f);
                v = leftValue + (rightValue - leftValue) * t;
            }
        }
    }
    if (v != value) changed = true;
    DrawStyle(r, GUIContent::none(), sk.horizontalSlider, s.hover, s.heldInside);
    float span = rightValue - leftValue;
    // An empty range would divide by zero, so the thumb rests at the left end.
    float t = span != 0 ? std::clamp((v - leftValue) / span, 0.f, 1.f) : 0.f;
    float tw = std::max(8.f, r.height);
    // The thumb travels over the bar's width less its own, so it never sticks out. In the example
    // above with a height of 20 it starts at 55, and the pointer at 60 lies on it.
    Rect thumb{r.x + t * (r.width - tw), r.y, tw, r.height};
    DrawStyle(thumb, GUIContent::none(), sk.horizontalSliderThumb, s.hover, s.heldInside);
    return v;
}

void DrawTexture(const Rect& r, const Texture* tex, ScaleMode mode, bool alphaBlend, float imageAspect) {
    (void)alphaBlend;
    Color col = GUI::color;
    if (!tex) return;
    Vec2 ts = GuiTextures::Size(tex);
    float aspect = imageAspect > 0 ? imageAspect : (ts.x > 0 && ts.y > 0 ? ts.x / ts.y : 0.f);
    Rect clip = ClipRect();
    // An unknown aspect or a rectangle without height cannot be fitted, so both fall back to
    // stretching, which also avoids a division by zero below.
    if (mode == ScaleMode::StretchToFill || aspect <= 0 || r.height == 0) {
        PushQuad(QuadSource::Texture, tex, -1, r, {0, 0, 1, 1}, col, clip);
        return;
    }
    float rectAspect = r.width / r.height;
    if (mode == ScaleMode::ScaleToFit) {
        Rect q = r;
        // The rectangle is wider than the image, so height limits the size. A square image in
        // 200x100 is drawn 100x100, moved right by 50.
        if (rectAspect > aspect) {
            q.width = r.height * aspect;
            q.x = r.x + (r.width - q.width) * 0.5f;
        } else {
            q.height = r.width / aspect;
            q.y = r.y + (r.height - q.height) * 0.5f;
        }
        PushQuad(QuadSource::Texture, tex, -1, q, {0, 0, 1, 1}, col, clip);
    } else {  // ScaleAndCrop: fill the rectangle, cut the texture
        Vec4 uv{0, 0, 1, 1};
        // A square image in a 200x100 rectangle shows half its height: `vis` is 0.5 and v runs
        // from 0.25 to 0.75.
        if (rectAspect > aspect) {
            float vis = aspect / rectAspect;  // visible fraction of the height
            uv.y = (1 - vis) * 0.5f;
            uv.w = 1 - uv.y;
        } else {
            float vis = rectAspect / aspect;
            uv.x = (1 - vis) * 0.5f;
            uv.z = 1 - uv.x;
        }
        PushQuad(QuadSource::Texture, tex, -1, r, uv, col, clip);
    }
}

// `tc` counts v upwards from the bottom edge. The lower half of an image, {0, 0, 1, 0.5}, becomes
// v from 0.5 at the top to 1 at the bottom.
void DrawTextureWithTexCoords(const Rect& r, const Texture* tex, const Rect& tc, bool alphaBlend) {
    (void)alphaBlend;
    if (!tex) return;
    // From bottom-left texture coordinates to the draw list's top-left convention.
    Vec4 uv{tc.x, 1.f - (tc.y + tc.height), tc.x + tc.width, 1.f - tc.y};
    PushQuad(QuadSource::Texture, tex, -1, r, uv, GUI::color, ClipRect());
}

void BeginGroup(const Rect& r, const GUIContent& content, const GUIStyle& style) {
    // The background is drawn before the group is pushed, so `r` is still relative to the
    // enclosing group.
    if (&style != &GUIStyle::none() || !content.text.empty() || content.image) DrawStyle(r, content, style, false, false);
    Ctx& c = C();
    Vec2 o = Offset();
    Rect abs{r.x + o.x, r.y + o.y, r.width, r.height};
    // The stored offset is the sum over all enclosing groups, and the clip can only shrink. Inside
    // a group at {100, 50, 200, 100}, a child at {150, 20, 100, 40} starts at (250, 70) and its
    // clip is cut to a width of 50.
    c.groups.push_back({{abs.x, abs.y}, Intersect(ClipRect(), abs)});
}
void BeginGroup(const Rect& r) { BeginGroup(r, GUIContent::none(), GUIStyle::none()); }

void EndGroup() {
    Ctx& c = C();
    if (c.groups.empty()) {
        Log::Error("GUI::EndGroup without BeginGroup");
        return;
    }
    c.groups.pop_back();
}

}  // namespace GUI

// ---------------------------------------------------------------- utilities

namespace GUIUtility {

// The pivot is relative to the current group and the angle is in degrees, clockwise on screen
// because y points down. The rotation is applied after the existing matrix and stays until the
// matrix is set again or the component ends.
void RotateAroundPivot(float angle, Vec2 pivot) {
    Vec2 p = pivot + Offset();
    Mat4 t = glm::translate(Mat4(1.f), Vec3(p, 0.f)) * glm::rotate(Mat4(1.f), glm::radians(angle), Vec3(0, 0, 1)) *
             glm::translate(Mat4(1.f), Vec3(-p, 0.f));
    GUI::matrix = t * GUI::matrix;
}

// Distances from the pivot are multiplied: with pivot (50, 50) and scale 2, the point (60, 50)
// lands on (70, 50). Pointer tests follow, since ToGui inverts the same matrix.
void ScaleAroundPivot(Vec2 scale, Vec2 pivot) {
    Vec2 p = pivot + Offset();
    Mat4 t = glm::translate(Mat4(1.f), Vec3(p, 0.f)) * glm::scale(Mat4(1.f), Vec3(scale, 1.f)) *
             glm::translate(Mat4(1.f), Vec3(-p, 0.f));
    GUI::matrix = t * GUI::matrix;
}

Vec2 GUIToScreenPoint(Vec2 p) {
    Vec2 q = p + Offset();
    Vec4 r = GUI::matrix * Vec4(q.x, q.y, 0, 1);
    return {r.x, r.y};
}

Vec2 ScreenToGUIPoint(Vec2 p) {
    Vec2 out;
    // When the matrix cannot be inverted, the point comes back unchanged.
    return ToGui(p, out) ? out : p;
}

// Gives the control held by a pointer, not the hovered one kept in `hot`, and 0 when nothing is
// held. If several pointers hold controls, which id is returned is unspecified, as the map has no
// order.
int hotControl() {
    Ctx& c = C();
    for (auto& [ptr, id] : c.held) return id;
    return 0;
}

bool AnyControlHeld() { return !C().held.empty(); }

}  // namespace GUIUtility

namespace GuiTextures {
// An installed function replaces reading the size from the texture itself; passing null restores
// that.
void SetSizeFunction(SizeFn fn) { g_sizeFn = fn; }
void SetLoadFunction(LoadFn fn) { g_loadFn = fn; }
std::shared_ptr<Texture> Load(const std::string& name) {
    if (g_loadFn) return g_loadFn(name);
    return Resources::Load<Texture>(name);
}
Vec2 Size(const Texture* t) {
    // Callers treat a size of zero as unknown and skip the scaling that would divide by it.
    if (!t) return {0, 0};
    if (g_sizeFn) return g_sizeFn(t);
    return {float(t->width()), float(t->height())};
}
}  // namespace GuiTextures

}  // namespace wf
