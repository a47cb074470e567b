/*
 * Lays out, hit-tests and draws the retained widgets grouped under canvases, and routes pointer
 * events to them. A layout walks the tree of each active canvas, stores rectangles and matrices on
 * the RectTransforms, and fills a shared draw order and a list of raycast targets. Pointer
 * processing searches the targets backwards and drawing runs the order forwards, so both need a
 * layout first. Handlers change widget values and tints, which the next draw reads, and may fire
 * events that call methods on other components. Event positions have y up, while the matrices map
 * to pixels with y down.
 */
#include "engine/gui/UI.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiPass.h"
#include "engine/gui/GuiText.h"

namespace wf {

// ------------------------------------------------------------------ calls

void UICall::ReadJson(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("a call must be {\"target\": path, \"component\": type, \"method\": name}");
        return;
    }
    std::string path = ctx.object;  // no target: the object that holds the widget
    if (auto it = j.find("target"); it != j.end()) {
        if (!it->is_string()) {
            ctx.Error("call \"target\" must be an object path");
            return;
        }
        path = it->get<std::string>();
    }
    // The path is kept beside the reference so that Invoke can still look the object up when the
    // reference is empty at call time.
    targetPath = path;
    reflect::ReadPtr(nlohmann::json(path), target, ctx);
    component = j.value("component", std::string());
    method = j.value("method", std::string());
    if (method.empty()) ctx.Error("call without a \"method\"");
}

bool UICall::Invoke() const {
    GameObject* go = target.get();
    if (!go && !targetPath.empty()) go = GameObject::Find(targetPath);
    if (!go) {
        Log::Error("UI call {}.{}: target \"{}\" not found", component, method, targetPath);
        return false;
    }
    // Without a component name the method goes to the object as a whole, and the result of
    // SendMessage is returned as it is, with nothing logged here.
    if (component.empty()) return go->SendMessage(method, true);
    Component* c = go->GetComponentByTypeName(component);
    if (!c) {
        Log::Error("UI call: \"{}\" has no component {}", go->name(), component);
        return false;
    }
    if (!c->CallMethod(method)) {
        Log::Error("UI call: {} has no method \"{}\"", component, method);
        return false;
    }
    return true;
}

void UIEvent::ReadJson(const nlohmann::json& j, LoadContext& ctx) {
    // Reading replaces the calls loaded before, so null or a value of the wrong type leaves none.
    // Listeners added in code are kept.
    calls.clear();
    if (j.is_object()) {
        calls.resize(1);
        calls[0].ReadJson(j, ctx);
    } else if (j.is_array()) {
        calls.resize(j.size());  // sized first: the calls' target references are filled in later
        for (size_t i = 0; i < j.size(); ++i) calls[i].ReadJson(j[i], ctx);
    } else if (!j.is_null()) {
        ctx.Error("expected a call or a list of calls");
    }
}

void UIEvent::Invoke() const {
    // Copies: a callback may change the widget that owns this event.
    auto cs = calls;
    auto ls = listeners;
    // Loaded calls run before the code listeners. A call that fails only logs, since its result is
    // dropped, and the ones after it still run.
    for (auto& c : cs) c.Invoke();
    for (auto& l : ls)
        if (l) l();
}

// ------------------------------------------------------------------ system state

namespace {

struct Element {
    Ptr<RectTransform> rt;  // weak: objects may die between two layouts
    Ptr<GameObject> go;
};

// State of one press, kept under the pointer's id from the frame it goes down until its release.
struct Pointer {
    Ptr<GameObject> press;   // object whose handlers got the press
    Ptr<GameObject> drag;    // object with a drag handler under the press
    Vec2 pressPos{0, 0};
    // Position at the previous frame, y up; drag deltas are measured from it.
    Vec2 last{0, 0};
    bool dragging = false;
};

struct UIState {
    Vec2 screen{800, 480};
    // Raw pointers: each canvas adds itself in OnEnable and must take itself out before it dies,
    // which OnDisable and OnDestroy do.
    std::vector<Canvas*> canvases;
    // Only grows, so a canvas that is enabled again gets a higher number and lies above others of
    // equal sortingOrder.
    int canvasCounter = 0;
    std::vector<Element> order;        // draw order of the last layout
    std::vector<Ptr<UIGraphic>> targets;  // raycast targets in draw order
    std::unordered_map<int, Pointer> pointers;
    // Rebuilt by each ProcessPointers: whether the pointer with this id hit a graphic.
    std::unordered_map<int, bool> overUI;
    Ptr<GameObject> hover;
};

UIState& S() {
    static UIState s;
    return s;
}

// Finds, from `go` upwards, the first object with a component implementing H.
template <class H>
GameObject* HandlerObject(GameObject* go) {
    // The start object counts too. A press on a label inside a button climbs to the button, and a
    // disabled handler is passed over in favour of one further up.
    for (GameObject* g = go; g;) {
        for (auto& c : g->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return g;
        Transform* p = g->transform()->parent();
        g = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}

template <class H, class F>
void Send(GameObject* go, F&& fn) {
    if (!go) return;
    // Receivers are collected as weak references before the first call, because a handler may add
    // or remove components or destroy the object, which would upset a loop running over
    // components() itself. Each reference is tested again just before its call.
    std::vector<Ptr<Component>> hs;
    for (auto& c : go->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) hs.emplace_back(c.get());
    for (auto& h : hs)
        if (h) fn(dynamic_cast<H*>(h.get()));
}

bool AxisAligned(const Mat4& m) {
    // glm indexes columns first, so m[0][1] is what x adds to y. Mirrored or quarter-turned
    // elements fail the test as well, since both diagonal scales must be positive.
    return std::fabs(m[0][1]) < 1e-6f && std::fabs(m[1][0]) < 1e-6f && m[0][0] > 0 && m[1][1] > 0 &&
           std::fabs(m[0][2]) < 1e-6f && std::fabs(m[1][2]) < 1e-6f;
}

Vec2 Apply(const Mat4& m, Vec2 p) {
    // The w of the result can be dropped because the layout builds its matrices from moves, turns
    // and scales only, which keep it at 1.
    Vec4 r = m * Vec4(p.x, p.y, 0, 1);
    return {r.x, r.y};
}

}  // namespace

// Appends one element's quads, in its top-left pixel frame.
class UIEmitter {
public:
    UIEmitter(DrawList& dl, const RectTransform& rt) : dl_(dl), rt_(rt) {
        const Mat4& m = rt.pixelToScreen();
        aligned_ = AxisAligned(m);
        Rect r = rt.rect();
        // Pixels before the element's own rotation and scale, which the matrix adds later: a
        // rectangle 100 units wide at canvas scale 1.5 gives 150.
        size_ = {r.width * rt.canvasScale(), r.height * rt.canvasScale()};
    }
    Vec2 size() const { return size_; }
    float scale() const { return rt_.canvasScale(); }

    void Quad(QuadSource src, const Texture* tex, int page, const Rect& r, Vec4 uv, Color c) {
        // Empty quads end here, so callers such as Sliced may pass cells of zero width or height.
        if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
        DrawQuad q;
        q.source = src;
        q.texture = tex;
        q.fontPage = page;
        q.uv = uv;
        q.color = c;
        const Mat4& m = rt_.pixelToScreen();
        // An unrotated element needs no transform entry: its corner is mapped and its size scaled
        // straight to screen pixels.
        if (aligned_) {
            Vec2 p = Apply(m, {r.x, r.y});
            q.rect = {p.x, p.y, r.width * m[0][0], r.height * m[1][1]};
        } else {
            q.rect = r;
            // The matrix is added on the first quad that needs it and shared by the later quads of
            // this emitter; -1 means not added yet.
            if (transform_ < 0) transform_ = dl_.AddTransform(m);
            q.transform = uint16_t(transform_);
        }
        dl_.quads.push_back(q);
    }

    // A texture cut in nine: borders in pixels (left, top, right, bottom) and in uv.
    void Sliced(const Texture* tex, const Rect& r, Vec4 px, Vec4 uvb, Color c) {
        // Opposite borders that don't fit together shrink in proportion: 20 and 20 in a width of
        // 30 give 0.75, so 15 each and an empty centre. The uv cuts stay as they are, so the
        // corners are squeezed, not cropped.
        float kx = px.x + px.z > r.width && px.x + px.z > 0 ? r.width / (px.x + px.z) : 1.f;
        float ky = px.y + px.w > r.height && px.y + px.w > 0 ? r.height / (px.y + px.w) : 1.f;
        float xs[4] = {r.x, r.x + px.x * kx, r.xMax() - px.z * kx, r.xMax()};
        float ys[4] = {r.y, r.y + px.y * ky, r.yMax() - px.w * ky, r.yMax()};
        float us[4] = {0, uvb.x, 1 - uvb.z, 1};
        float vs[4] = {0, uvb.y, 1 - uvb.w, 1};
        for (int yi = 0; yi < 3; ++yi)
            for (int xi = 0; xi < 3; ++xi)
                Quad(QuadSource::Texture, tex, -1, {xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]},
                     {us[xi], vs[yi], us[xi + 1], vs[yi + 1]}, c);
    }

private:
    DrawList& dl_;
    const RectTransform& rt_;
    bool aligned_ = true;
    int transform_ = -1;
    Vec2 size_;
};

// ------------------------------------------------------------------ RectTransform

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
}

// Works in the parent's units with y up. In a parent 200 wide from x 0, both anchors and the pivot
// at 0.5, a sizeDelta of 80 and a position of 10 put the pivot at 110 and the rectangle from 70 to
// 150. Anchors 0 and 1 with a sizeDelta of -20 and position 0 give 10 to 190.
Rect RectTransform::RectInParent(const Rect& p) const {
    Vec2 pmin{p.x, p.y}, psize{p.width, p.height};
    Vec2 amin = pmin + anchorMin * psize, amax = pmin + anchorMax * psize;
    // When the anchors coincide, sizeDelta is the size itself; when they are apart, it is the
    // difference from the span between them.
    Vec2 size = (amax - amin) + sizeDelta;
    Vec2 ref = amin + (amax - amin) * pivot;
    Vec2 pivotPos = ref + anchoredPosition;
    Vec2 mn = pivotPos - pivot * size;
    return {mn.x, mn.y, size.x, size.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 bl) const {
    // Without a layout the matrix and rectangle mean nothing, so the element can't be hit.
    if (!laidOut_) return false;
    float det = glm::determinant(toScreen_);
    // A scale of zero makes the matrix impossible to invert, and such an element covers no area
    // anyway.
    if (std::fabs(det) < 1e-12f) return false;
    Vec2 tl{bl.x, S().screen.y - bl.y};
    // The point is taken back into the element's own pixel frame, so a rotated element is tested
    // by its true shape and not by its bounding box.
    Vec2 local = Apply(glm::inverse(toScreen_), tl);
    float w = rect_.width * scale_, h = rect_.height * scale_;
    // The right and bottom edges are left out, so of two elements side by side only one claims the
    // shared edge.
    return local.x >= 0 && local.y >= 0 && local.x < w && local.y < h;
}

// ------------------------------------------------------------------ Canvas

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("scaleMode", &Canvas::scaleMode);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("scaleFactor", &Canvas::scaleFactor);
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFor(Vec2 screen) const {
    // A fixed scale is also the fallback when the reference resolution can't be divided by.
    if (scaleMode == 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return scaleFactor > 0 ? scaleFactor : 1.f;
    // The two ratios are blended as logarithms, so doubling one axis and halving the other cancel
    // out at 0.5. With a reference of 800x480, a 1600x480 screen gives 1 and 0: match 0 returns 2,
    // match 1 returns 1, and 0.5 about 1.41.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::pow(2.f, lw + (lh - lw) * m);
}

void Canvas::OnEnable() {
    auto& v = S().canvases;
    // A canvas listed twice would be laid out and drawn twice.
    if (std::find(v.begin(), v.end(), this) == v.end()) {
        v.push_back(this);
        order_ = ++S().canvasCounter;
    }
}
void Canvas::OnDisable() {
    auto& v = S().canvases;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
// Repeats the removal so that no dangling pointer stays listed; it does nothing when the canvas is
// already out.
void Canvas::OnDestroy() { OnDisable(); }
const std::vector<Canvas*>& Canvas::All() { return S().canvases; }

// ------------------------------------------------------------------ graphics

void UIGraphic::Reflect(TypeBuilder<UIGraphic>& t) {
    t.Field("color", &UIGraphic::color);
    t.Field("raycastTarget", &UIGraphic::raycastTarget);
}

RectTransform* UIGraphic::rectTransform() const { return GetComponent<RectTransform>(); }

void UIImage::Reflect(TypeBuilder<UIImage>& t) {
    // Brings in the shared graphic fields, so color and raycastTarget can be set on an image as
    // well.
    t.Base<UIGraphic>();
    t.Field("imageType", &UIImage::type);
    t.Field("sprite", &UIImage::sprite);
    t.Field("border", &UIImage::border);
    t.Field("preserveAspect", &UIImage::preserveAspect);
    t.Field("fillAmount", &UIImage::fillAmount);
    t.Field("pixelsPerUnit", &UIImage::pixelsPerUnit);
}

void UIImage::SetSprite(std::shared_ptr<Texture> tex, const std::string& name) {
    tex_ = std::move(tex);
    sprite = name;
    // Marks the name as loaded, or the next Emit would see a change and load over the texture
    // given here.
    loaded_ = name;
}
const Texture* UIImage::texture() const { return tex_.get(); }

void UIImage::Awake() {
    // The layout lists only objects that have a RectTransform, so without one the image would be
    // neither drawn nor hit.
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void UIImage::Emit(UIEmitter& out) {
    // A new sprite name takes effect at the next draw. The name is noted before the load, so each
    // one is tried once, whatever the load returns.
    if (sprite != loaded_) {
        loaded_ = sprite;
        tex_ = sprite.empty() ? nullptr : GuiTextures::Load(sprite);
    }
    Color c = color * stateTint;
    Vec2 size = out.size();
    // Without a texture the image is a plain rectangle in its colour.
    QuadSource src = tex_ ? QuadSource::Texture : QuadSource::Color;
    Vec2 ts = GuiTextures::Size(tex_.get());
    Rect r{0, 0, size.x, size.y};
    // Shrinks one side and centres the result: a square texture in a 100x50 rectangle becomes 50
    // wide, starting at x 25. Sliced images are left out because their centre is meant to stretch.
    if (preserveAspect && ts.x > 0 && ts.y > 0 && type != 1) {
        float a = ts.x / ts.y;
        if (size.x / size.y > a) {
            r.width = size.y * a;
            r.x = (size.x - r.width) * 0.5f;
        } else {
            r.height = size.x / a;
            r.y = (size.y - r.height) * 0.5f;
        }
    }
    if (type == 1 && tex_ && ts.x > 0 && ts.y > 0 && border != Vec4(0)) {
        // Pixels per border texel: canvas scale 1.5 and pixelsPerUnit 2 give 0.75, so a border of
        // 12 texels is drawn 9 pixels wide. The floor keeps a zero pixelsPerUnit from dividing by
        // zero.
        float k = out.scale() / std::max(1e-3f, pixelsPerUnit);
        // border: left, bottom, right, top texels -> (left, top, right, bottom)
        out.Sliced(tex_.get(), r, {border.x * k, border.w * k, border.z * k, border.y * k},
                   {border.x / ts.x, border.w / ts.y, border.z / ts.x, border.y / ts.y}, c);
    } else if (type == 2) {
        // The fill grows from the left. The uv is cut by the same share, so 0.25 uncovers the left
        // quarter of the picture instead of squeezing all of it.
        float f = std::clamp(fillAmount, 0.f, 1.f);
        out.Quad(src, tex_.get(), -1, {r.x, r.y, r.width * f, r.height}, {0, 0, f, 1}, c);
    } else {
        out.Quad(src, tex_.get(), -1, r, {0, 0, 1, 1}, c);
    }
}

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Base<UIGraphic>();
    t.Field("texture", &RawImage::texture);
    t.Field("uvRect", &RawImage::uvRect);
}
void RawImage::SetTexture(std::shared_ptr<Texture> tex, const std::string& name) {
    tex_ = std::move(tex);
    texture = name;
    loaded_ = name;
}
const Texture* RawImage::tex() const { return tex_.get(); }
void RawImage::Awake() {
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}
void RawImage::Emit(UIEmitter& out) {
    if (texture != loaded_) {
        loaded_ = texture;
        tex_ = texture.empty() ? nullptr : GuiTextures::Load(texture);
    }
    Vec2 size = out.size();
    // uvRect counts from the bottom and quads from the top, hence the flip: y 0 with height 0.5
    // becomes v 0.5 to 1, the lower half.
    Vec4 uv{uvRect.x, 1.f - (uvRect.y + uvRect.height), uvRect.x + uvRect.width, 1.f - uvRect.y};
    out.Quad(tex_ ? QuadSource::Texture : QuadSource::Color, tex_.get(), -1, {0, 0, size.x, size.y}, uv,
             color * stateTint);
}

void UIText::Reflect(TypeBuilder<UIText>& t) {
    t.Base<UIGraphic>();
    t.Field("text", &UIText::text);
    t.Field("font", &UIText::font);
    t.Field("fontSize", &UIText::fontSize);
    t.Field("fontStyle", &UIText::fontStyle);
    t.Field("alignment", &UIText::alignment);
    t.Field("richText", &UIText::richText);
    t.Field("wrap", &UIText::wrap);
    t.Field("overflowVertical", &UIText::overflowVertical);
    t.Field("shadowOffset", &UIText::shadowOffset);
    t.Field("shadowColor", &UIText::shadowColor);
    t.Field("lineSpacing", &UIText::lineSpacing);
    t.Field("resizeTextForBestFit", &UIText::resizeTextForBestFit);
    t.Field("resizeTextMinSize", &UIText::resizeTextMinSize);
    t.Field("resizeTextMaxSize", &UIText::resizeTextMaxSize);
}

namespace {
TextSettings TextFor(const UIText& t, int pixelSize, float wrapWidth) {
    TextSettings s;
    s.font = t.font.ptr;
    s.fontSize = std::max(1, pixelSize);
    // Style and alignment are plain integers in the data, so they are clamped to the range of
    // their enums before the casts.
    s.style = FontStyle(std::clamp(t.fontStyle, 0, 3));
    s.richText = t.richText;
    // A width of zero or less means unlimited, even for a text that wraps.
    s.wordWrap = t.wrap && wrapWidth > 0;
    s.wrapWidth = wrapWidth;
    s.lineSpacing = t.lineSpacing;
    s.hAlign = LineAlignment(TextAnchor(std::clamp(t.alignment, 0, 8)));
    // White leaves rich-text colours as they are; the graphic's own colour is multiplied in when
    // the glyphs are emitted.
    s.color = Color::White();
    return s;
}
}  // namespace

// Measures at the unscaled font size, so both the width passed in and the size returned are in
// canvas units. Best fit plays no part.
Vec2 UIText::PreferredSize(float width) const { return MeasureText(text, TextFor(*this, fontSize, width)); }

void UIText::Emit(UIEmitter& out) {
    effectiveSize_ = fontSize;
    if (text.empty()) return;
    Vec2 box = out.size();
    float k = out.scale();
    // The canvas scale goes into the font size, so size 16 at scale 1.5 is laid out at 24 pixels
    // rather than as enlarged small glyphs.
    int px = int(std::lround(float(fontSize) * k));
    if (resizeTextForBestFit) {
        // Largest size from max down to min whose text fits the rectangle.
        int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize);
        // Half a pixel of slack absorbs rounding. The width is checked only without wrapping,
        // since wrapped lines are already broken to the box.
        auto fits = [&](int size) {
            Vec2 m = MeasureText(text, TextFor(*this, int(std::lround(float(size) * k)), box.x));
            return m.y <= box.y + 0.5f && (wrap || m.x <= box.x + 0.5f);
        };
        // The minimum is used even if it doesn't fit either.
        int best = lo;
        // Binary search, which assumes that a size fits whenever a larger one does. From 10 to 20
        // with 13 as the answer it tries 15, 12, 13 and 14, then stops with 13.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fits(mid)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        effectiveSize_ = best;
        px = int(std::lround(float(best) * k));
    }
    auto L = LayoutText(text, TextFor(*this, px, box.x));
    Color tint = color * stateTint;
    auto emit = [&](const TextLayout& lay) {
        Vec2 origin = AlignTextBlock({0, 0, box.x, box.y}, lay.size, TextAnchor(std::clamp(alignment, 0, 8)));
        // The shadow goes first so that the text covers it, and its offset is scaled like the
        // font.
        if (shadowOffset != Vec2(0, 0) && shadowColor.a > 0)
            ForEachGlyphQuad(lay, origin + shadowOffset * k, Color::White(), [&](const Rect& q, int page, Vec4 uv, Color c) {
                Color sc = shadowColor;
                // The shadow fades with its glyph: alpha 0.6 under an opaque glyph with a tint
                // alpha of 0.5 becomes 0.3.
                sc.a *= c.a * tint.a;
                out.Quad(QuadSource::FontPage, nullptr, page, q, uv, sc);
            });
        ForEachGlyphQuad(lay, origin, tint, [&](const Rect& q, int page, Vec4 uv, Color c) {
            out.Quad(QuadSource::FontPage, nullptr, page, q, uv, c);
        });
    };
    if (overflowVertical || L->size.y <= box.y + 0.5f) {
        emit(*L);
        return;
    }
    // Too tall: only the lines that fit are kept (at least the first, so a tight rectangle
    // never hides its text), aligned as a block of that height.
    size_t fit = 1;
    while (fit < L->lines.size() && L->lines[fit].y + L->lineHeight <= box.y + 0.5f) ++fit;
    // The cut is made on a copy, so the layout that LayoutText returned stays whole.
    TextLayout kept = *L;
    kept.lines.resize(fit);
    // Glyphs are stored line after line, so the end of the last kept line is where the list is
    // cut.
    kept.glyphs.resize(size_t(L->lines[fit - 1].firstGlyph + L->lines[fit - 1].glyphCount));
    kept.size.y = float(fit) * L->lineHeight;
    emit(kept);
}

// ------------------------------------------------------------------ selectables

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("highlightedColor", &Selectable::highlightedColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::IsInteractable() const { return interactable && isActiveAndEnabled(); }

void Selectable::OnPointerDown(const PointerEventData& e) {
    // Remembers which pointer pressed, so that another finger lifted over the same widget doesn't
    // end the press.
    if (IsInteractable()) pressedBy_ = e.pointerId;
}
void Selectable::OnPointerUp(const PointerEventData& e) {
    // Doesn't ask whether the widget is interactable: one switched off in the middle of a press
    // must still let go.
    if (pressedBy_ == e.pointerId) pressedBy_ = kNone;
}
void Selectable::OnDisable() {
    // Send skips disabled components, so the up or exit event may not arrive any more, and press
    // and hover have to end here. White gives the graphic its own colour back, as the tint is a
    // factor.
    pressedBy_ = kNone;
    hovered_ = false;
    if (UIGraphic* g = targetGraphic ? targetGraphic.get() : GetComponent<UIGraphic>()) g->stateTint = Color::White();
}
void Selectable::LateUpdate() {
    UIGraphic* g = targetGraphic ? targetGraphic.get() : GetComponent<UIGraphic>();
    if (!g) return;
    // The order is the priority: disabled hides pressed, and pressed hides hovered. The tint is
    // worked out anew on each call, so a direct change of interactable shows without any
    // notification.
    if (!interactable) g->stateTint = disabledColor;
    else if (pressed()) g->stateTint = pressedColor;
    else if (hovered_) g->stateTint = highlightedColor;
    else g->stateTint = normalColor;
}

void UIButton::Reflect(TypeBuilder<UIButton>& t) {
    t.Base<Selectable>();
    t.Field("onClick", &UIButton::onClick);
    t.Method("Press", &UIButton::Press);
}
void UIButton::OnPointerClick(const PointerEventData&) {
    // Checked again at the click, because the button may have been switched off since the press.
    if (IsInteractable()) onClick.Invoke();
}
// Registered by name in Reflect, so a click can be triggered without a pointer.
void UIButton::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Base<Selectable>();
    t.Field("isOn", &Toggle::isOn);
    t.Field("graphic", &Toggle::graphic);
    t.Field("onValueChanged", &Toggle::onValueChanged);
}
void Toggle::SetIsOn(bool on, bool notify) {
    // The value and the check mark are updated before the event, so listeners already see the new
    // state. Setting the same value refreshes the graphic but fires nothing.
    bool changed = on != isOn;
    isOn = on;
    Refresh();
    if (changed && notify) onValueChanged.Invoke();
}
void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}
void Toggle::Start() { Refresh(); }
void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    // Picks up code that writes isOn directly instead of calling SetIsOn.
    Refresh();
}
void Toggle::OnEnable() { Refresh(); }
void Toggle::Refresh() {
    if (graphic && graphic->activeSelf() != isOn) graphic->SetActive(isOn);
}

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Base<Selectable>();
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("value", &Slider::value);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("onValueChanged", &Slider::onValueChanged);
}
float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Swapped limits work: 25 on a range from 100 to 0 gives
    // 0.75.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f);
}
void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }
void Slider::SetValue(float v, bool notify) {
    // The limits may be given in either order, but std::clamp requires the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // Compared after clamping and rounding, so with whole numbers a drag from 3.2 to 3.4 stays at
    // 3 and fires nothing.
    bool changed = v != value;
    value = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke();
}
void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The value jumps to the pressed spot at once, without waiting for a drag.
    if (IsInteractable()) ValueFromPointer(e.position);
}
void Slider::OnDrag(const PointerEventData& e) {
    // Drags still arrive when the pointer has left the slider; the clamp in SetNormalizedValue
    // then holds the value at the nearer end.
    if (IsInteractable()) ValueFromPointer(e.position);
}
void Slider::ValueFromPointer(Vec2 bl) {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt || !rt->laidOut()) return;
    const Mat4& m = rt->pixelToScreen();
    if (std::fabs(glm::determinant(m)) < 1e-12f) return;
    // Goes back through the inverse matrix, as the hit test does, so a rotated slider follows its
    // own axis. At 150 pixels wide, a local x of 60 gives 0.4.
    Vec2 local = Apply(glm::inverse(m), {bl.x, S().screen.y - bl.y});
    float w = rt->rect().width * rt->canvasScale();
    if (w <= 0) return;
    SetNormalizedValue(local.x / w);
}
// Brings a loaded value into range and places the handle without firing onValueChanged.
void Slider::Start() { SetValue(value, false); }
void Slider::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}
// Moves anchors only; the next layout turns them into rectangles. At 0.4 the fill spans the left
// 40 percent of its parent, while both anchors of the handle sit at that point, so its width stays
// its sizeDelta.
void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (fillRect) {
        fillRect->anchorMin.x = 0;
        fillRect->anchorMax.x = t;
    }
    if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

// ------------------------------------------------------------------ layout, events, drawing

class UISystem {
public:
    static void LayoutCanvas(Canvas* cv, Vec2 screen) {
        UIState& st = S();
        float s = cv->ScaleFor(screen);
        // Written as a negation so that NaN is caught too; a bad scale would spoil each matrix
        // below.
        if (!(s > 0) || !std::isfinite(s)) s = 1;
        cv->scale_ = s;
        // At scale 1.5 a 1200x720 screen is 800x480 units. The matrix below sends unit y 0 to
        // pixel 720 and unit y 480 to pixel 0.
        Rect root{0, 0, screen.x / s, screen.y / s};
        // Canvas units (y up) -> screen pixels (y down).
        Mat4 toScreen = glm::translate(Mat4(1.f), Vec3(0, screen.y, 0)) * glm::scale(Mat4(1.f), Vec3(s, -s, 1));
        Walk(cv->gameObject(), cv, root, toScreen, true, st);
    }

    // parentRect is given in the parent's own frame, which has its origin at the parent's pivot,
    // and parentWorld takes that frame to the screen. Each level hands both on to its children, so
    // rotation and scale add up on the way down.
    static void Walk(GameObject* go, Canvas* cv, const Rect& parentRect, const Mat4& parentWorld, bool isRoot,
                     UIState& st) {
        RectTransform* rt = go->GetComponent<RectTransform>();
        // The root fills the screen whatever its anchors say. An object without a RectTransform
        // takes over its parent's rectangle, so children below it still have something to anchor
        // to.
        Rect inParent = isRoot || !rt ? parentRect : rt->RectInParent(parentRect);
        Vec2 pivot = rt && !isRoot ? rt->pivot : Vec2(0, 0);
        Vec2 size{inParent.width, inParent.height};
        Vec2 pivotPos = Vec2(inParent.x, inParent.y) + pivot * size;
        Mat4 world = parentWorld;
        Rect local{0, 0, size.x, size.y};
        if (!isRoot) {
            Transform* t = go->transform();
            Vec3 sc = t->localScale();
            // Read from right to left: scale, turn, then move to the pivot, so the element turns
            // around its pivot. The Transform's local position isn't used; the anchors decide the
            // place.
            world = parentWorld * glm::translate(Mat4(1.f), Vec3(pivotPos, 0)) * glm::mat4_cast(t->localRotation()) *
                    glm::scale(Mat4(1.f), Vec3(sc.x, sc.y, 1));
            // Seen from the pivot: 80 wide with pivot 0.5 runs from -40 to 40.
            local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        } else {
            local = {inParent.x, inParent.y, size.x, size.y};
        }
        if (rt) {
            float s = cv->scale_;
            rt->rect_ = local;
            rt->scale_ = s;
            rt->canvas_ = cv;
            // Starts at the upper left corner, which is yMax because units go up, and divides by
            // the canvas scale that world multiplies in. Without rotation or own scale one pixel
            // here is one screen pixel.
            rt->toScreen_ = world * glm::translate(Mat4(1.f), Vec3(local.x, local.yMax(), 0)) *
                            glm::scale(Mat4(1.f), Vec3(1.f / s, -1.f / s, 1));
            float w = local.width * s, h = local.height * s;
            Vec2 c[4] = {Apply(rt->toScreen_, {0, 0}), Apply(rt->toScreen_, {w, 0}), Apply(rt->toScreen_, {0, h}),
                         Apply(rt->toScreen_, {w, h})};
            float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
            // Once turned, any corner may be the outermost one, so the box is taken over all four.
            for (auto& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            rt->screenRect_ = {x0, y0, x1 - x0, y1 - y0};
            rt->laidOut_ = true;
            // Added before the children are visited, so children draw over their parent and later
            // siblings over earlier ones.
            st.order.push_back({Ptr<RectTransform>(rt), Ptr<GameObject>(go)});
            for (auto& comp : go->components())
                if (auto* g = dynamic_cast<UIGraphic*>(comp.get()); g && g->raycastTarget && g->enabled())
                    st.targets.emplace_back(g);
        }
        for (Transform* ch : go->transform()->children()) {
            GameObject* cg = ch->gameObject();
            // Leaves out the whole branch below an inactive object.
            if (!cg->activeSelf()) continue;
            // An enabled nested canvas is laid out from the canvas list as a root filling the
            // screen; with its Canvas disabled, the branch counts as part of this one.
            if (cg->GetComponent<Canvas>() && cg->GetComponent<Canvas>()->enabled()) continue;  // its own canvas
            Walk(cg, cv, local, world, false, st);
        }
    }

    static void Forget(UIState& st) {
        // The flags go before the list does: the next walk doesn't visit objects that are inactive
        // by then, and they would go on answering hit tests from their old place.
        for (auto& e : st.order)
            if (e.rt) e.rt->laidOut_ = false;
        st.order.clear();
        st.targets.clear();
    }
    static void Emit(UIGraphic* g, UIEmitter& out) { g->Emit(out); }

    static std::vector<Canvas*> Sorted() {
        std::vector<Canvas*> v;
        for (Canvas* c : S().canvases)
            if (c->isActiveAndEnabled()) v.push_back(c);
        // Lowest first, so higher canvases are drawn later and hit first. std::sort isn't stable,
        // so equal sortingOrder needs the enabling order as a tie-break.
        std::sort(v.begin(), v.end(), [](Canvas* a, Canvas* b) {
            return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->order_ < b->order_;
        });
        return v;
    }
};

namespace UI {

void Layout(Vec2 screen) {
    UIState& st = S();
    // Kept because the hit tests flip y with the height used for this layout.
    st.screen = screen;
    UISystem::Forget(st);
    for (Canvas* c : UISystem::Sorted()) UISystem::LayoutCanvas(c, screen);
}

UIGraphic* Raycast(Vec2 bl) {
    UIState& st = S();
    // Backwards, so the graphic drawn on top wins. The active check is repeated because objects
    // may have changed since the layout.
    for (auto it = st.targets.rbegin(); it != st.targets.rend(); ++it) {
        UIGraphic* g = it->get();
        if (!g || !g->isActiveAndEnabled()) continue;
        RectTransform* rt = g->rectTransform();
        if (rt && rt->ContainsScreenPoint(bl)) return g;
    }
    return nullptr;
}

bool IsPointerOverUI(int pointerId) {
    // Answers from the last ProcessPointers; an id that wasn't in it counts as not over the UI.
    auto it = S().overUI.find(pointerId);
    return it != S().overUI.end() && it->second;
}

// Handles each pointer in the order hover, press, drag, release, so a press and release within one
// frame still makes a click.
void ProcessPointers(const std::vector<GuiPointer>& ptrs) {
    UIState& st = S();
    st.overUI.clear();
    bool anyTouch = false;
    for (const GuiPointer& p : ptrs) {
        PointerEventData e;
        e.pointerId = p.id;
        e.position = {p.position.x, st.screen.y - p.position.y};
        if (p.id != -1) anyTouch = true;
        UIGraphic* hit = Raycast(e.position);
        st.overUI[p.id] = hit != nullptr;
        GameObject* hitGo = hit ? hit->gameObject() : nullptr;

        // Skipped while the button is held, so the highlight doesn't wander to other widgets
        // during a drag.
        if (p.id == -1 && !p.held && !p.up) {
            // Mouse hover: enter/exit for highlighting.
            GameObject* h = hitGo ? HandlerObject<IPointerEnterHandler>(hitGo) : nullptr;
            if (h != st.hover.get()) {
                // The old object gets its exit before the new one gets its enter; either may be
                // null, which Send ignores.
                Send<IPointerEnterHandler>(st.hover.get(), [&](IPointerEnterHandler* x) { x->OnPointerExit(e); });
                Send<IPointerEnterHandler>(h, [&](IPointerEnterHandler* x) { x->OnPointerEnter(e); });
                st.hover = h;
            }
        }

        if (p.down) {
            Pointer& ps = st.pointers[p.id];
            // Starts blank, even if an earlier press with this id was never released.
            ps = Pointer{};
            ps.pressPos = ps.last = e.position;
            e.pressPosition = e.position;
            // A press beside the UI leaves both objects empty, so sliding onto a widget and
            // letting go there neither drags nor clicks it.
            if (hitGo) {
                GameObject* target = HandlerObject<IPointerDownHandler>(hitGo);
                if (!target) target = HandlerObject<IPointerClickHandler>(hitGo);
                ps.press = target;
                // Looked up on its own, because the object that takes drags may be an ancestor of
                // the one that takes the press.
                ps.drag = HandlerObject<IDragHandler>(hitGo);
                Send<IPointerDownHandler>(target, [&](IPointerDownHandler* x) { x->OnPointerDown(e); });
            }
        }
        auto it = st.pointers.find(p.id);
        // A pointer that isn't pressed has no entry and is done here.
        if (it == st.pointers.end()) continue;
        Pointer& ps = it->second;
        e.pressPosition = ps.pressPos;
        e.delta = e.position - ps.last;
        // The press frame and frames without movement send no drag.
        if (p.held && !p.down && e.delta != Vec2(0, 0) && ps.drag) {
            ps.dragging = true;
            e.dragging = true;
            Send<IDragHandler>(ps.drag.get(), [&](IDragHandler* x) { x->OnDrag(e); });
        }
        ps.last = e.position;
        if (p.up) {
            GameObject* press = ps.press.get();
            Send<IPointerUpHandler>(press, [&](IPointerUpHandler* x) { x->OnPointerUp(e); });
            // The release must lead to the same object as the press did, by the same lookup.
            // Moving from a button's label to its background still clicks; leaving the button
            // doesn't. The up event is sent either way.
            if (!p.canceled && press && hitGo) {
                GameObject* clickTarget = HandlerObject<IPointerDownHandler>(hitGo);
                if (!clickTarget) clickTarget = HandlerObject<IPointerClickHandler>(hitGo);
                if (clickTarget == press)
                    Send<IPointerClickHandler>(press, [&](IPointerClickHandler* x) { x->OnPointerClick(e); });
            }
            st.pointers.erase(p.id);
        }
    }
    // Fingers that vanished without an end phase release what they pressed.
    for (auto it = st.pointers.begin(); it != st.pointers.end();) {
        bool present = std::any_of(ptrs.begin(), ptrs.end(), [&](const GuiPointer& p) { return p.id == it->first; });
        if (present) {
            ++it;
            continue;
        }
        PointerEventData e;
        e.pointerId = it->first;
        // The last known position stands in for the release, and no click follows.
        e.position = it->second.last;
        Send<IPointerUpHandler>(it->second.press.get(), [&](IPointerUpHandler* x) { x->OnPointerUp(e); });
        it = st.pointers.erase(it);
    }
    // Fingers don't hover, so a highlight left by the mouse is taken back once touches arrive.
    if (anyTouch && st.hover) {
        PointerEventData e;
        Send<IPointerEnterHandler>(st.hover.get(), [&](IPointerEnterHandler* x) { x->OnPointerExit(e); });
        st.hover = nullptr;
    }
}

void Draw() {
    UIState& st = S();
    DrawList& dl = GuiDrawList();
    for (const Element& el : st.order) {
        // Objects may have been destroyed or switched off since the layout.
        if (!el.go || !el.rt || !el.go->activeInHierarchy()) continue;
        for (auto& comp : el.go->components()) {
            auto* g = dynamic_cast<UIGraphic*>(comp.get());
            if (!g || !g->enabled()) continue;
            // One emitter for each graphic; several on one object share its rectangle and draw in
            // component order.
            UIEmitter out(dl, *el.rt);
            UISystem::Emit(g, out);
        }
    }
}

void Reset() {
    UIState& st = S();
    // Presses and hover are dropped without up or exit events. The canvases stay listed, since
    // they remove themselves, but nothing is hit or drawn until the next layout.
    st.pointers.clear();
    st.overUI.clear();
    st.hover = nullptr;
    UISystem::Forget(st);
}

void RegisterResourceLoaders() {
    Resources::RegisterLoader<Font>([](const std::string& name) { return Font::Load(name); });
    Resources::RegisterLoader<GUISkin>([](const std::string& name) { return GUISkin::Load(name); });
}

}  // namespace UI

}  // namespace wf

WF_COMPONENT(wf::RectTransform)
WF_COMPONENT(wf::Canvas)
WF_COMPONENT(wf::UIGraphic)
WF_COMPONENT(wf::UIImage)
WF_COMPONENT(wf::RawImage)
WF_COMPONENT(wf::UIText)
WF_COMPONENT(wf::Selectable)
WF_COMPONENT(wf::UIButton)
WF_COMPONENT(wf::Toggle)
WF_COMPONENT(wf::Slider)
