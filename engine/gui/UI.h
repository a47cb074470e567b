#pragma once
// Retained interface widgets: canvases of anchored rectangles, laid out from a reference
// resolution, drawn into the GUI draw list and hit-tested with mouse and touches.
//
// Layouts are data: scene or template JSON objects with a "Canvas" at the root and
// "RectTransform", "UIImage", "RawImage", "UIText", "UIButton", "Toggle", "Slider" below it.
// Showing and hiding is done by activating objects. Drawing follows the hierarchy: parents
// before children, earlier siblings before later ones; canvases by sortingOrder.
//
// Rectangle coordinates are canvas units with y UP (anchor (0,0) is the parent's bottom-left
// corner), like the touch positions the game reads. The object's Transform adds its local
// scale and Z rotation about the pivot (animated stars, spinning icons).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/gui/GUIStyle.h"
#include "engine/text/Font.h"

namespace wf {

class Texture;
class Canvas;
class UIEmitter;
struct GuiPointer;

// ------------------------------------------------------------------ events

// A pointer as the widgets see it: screen pixels with the origin at the bottom left.
struct PointerEventData {
    int pointerId = -1;  // finger id, -1 for the mouse
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
    bool dragging = false;
};

// Components implement these to receive pointer events on their object (or from a child
// graphic that has no handler of its own).
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};

// One callback wired in data: { "target": "Path/To/Object", "component": "Menu46",
// "method": "onClickPlay" }. Without "component", every component of the target that has the
// method gets it. The method is a registered no-argument method (TypeBuilder::Method).
struct UICall {
    Ptr<GameObject> target;
    std::string targetPath;
    std::string component;
    std::string method;
    void ReadJson(const nlohmann::json& j, LoadContext& ctx);
    // Runs the call; false (and a logged error) when the target or method is missing.
    bool Invoke() const;
};

// A list of data-wired calls plus callbacks added from code.
struct UIEvent {
    std::vector<UICall> calls;
    std::vector<std::function<void()>> listeners;
    void AddListener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners.clear(); }
    void Invoke() const;
    void ReadJson(const nlohmann::json& j, LoadContext& ctx);
};

// ------------------------------------------------------------------ layout

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Stretches over the whole parent.
    void SetStretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
    // The rectangle in the parent's space (canvas units, y up) for a parent rectangle.
    Rect RectInParent(const Rect& parent) const;

    // Result of the last layout: the rectangle in its own space (origin at the pivot) and the
    // mapping from its top-left pixel frame (x right, y down, canvas scale applied) to the screen.
    Rect rect() const { return rect_; }
    const Mat4& pixelToScreen() const { return toScreen_; }
    // Screen-space corners (pixels, origin top-left), bounding box.
    Rect screenRect() const { return screenRect_; }
    // Whether a screen point (pixels, origin BOTTOM-left, as Input reports) is inside.
    bool ContainsScreenPoint(Vec2 bottomLeftPixels) const;
    float canvasScale() const { return scale_; }
    Canvas* canvas() const { return canvas_; }
    bool laidOut() const { return laidOut_; }

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    friend class UISystem;
    Rect rect_;
    Mat4 toScreen_{1.f};
    Rect screenRect_;
    float scale_ = 1;
    Canvas* canvas_ = nullptr;
    bool laidOut_ = false;
};

class Canvas : public Component {
public:
    // 0 constant pixel size (scaleFactor), 1 scale with the screen size.
    int scaleMode = 1;
    Vec2 referenceResolution{800, 480};
    float matchWidthOrHeight = 0.5f;  // 0 width, 1 height, between: geometric blend
    float scaleFactor = 1;
    int sortingOrder = 0;

    // Canvas units -> pixels for a screen size.
    float ScaleFor(Vec2 screen) const;
    float scale() const { return scale_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<Canvas>& t);

    // Enabled canvases, in no particular order.
    static const std::vector<Canvas*>& All();

private:
    friend class UISystem;
    float scale_ = 1;
    int order_ = 0;  // enabling order, breaks sortingOrder ties
};

// ------------------------------------------------------------------ graphics

class UIGraphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    static void Reflect(TypeBuilder<UIGraphic>& t);

    RectTransform* rectTransform() const;
    // Tint from a selectable's state (pressed, highlighted...), multiplied into color.
    Color stateTint = Color::White();

protected:
    friend class UISystem;
    virtual void Emit(UIEmitter& out) {}
};

class UIImage : public UIGraphic {
public:
    // 0 simple, 1 sliced (9-slice with `border`), 2 filled (horizontal, from the left)
    int type = 0;  // scene field "imageType"
    std::string sprite;          // texture resource name
    Vec4 border{0, 0, 0, 0};     // left, bottom, right, top in texels (sliced)
    bool preserveAspect = false;
    float fillAmount = 1;        // 0..1 (filled)
    float pixelsPerUnit = 1;     // border texels per canvas unit

    void SetSprite(std::shared_ptr<Texture> tex, const std::string& name = "");
    void SetSprite(const Res<Texture>& r) { SetSprite(r.ptr, r.name); }
    const Texture* texture() const;

    void Awake() override;
    static void Reflect(TypeBuilder<UIImage>& t);

protected:
    void Emit(UIEmitter& out) override;
    std::shared_ptr<Texture> tex_;
    std::string loaded_;
};

class RawImage : public UIGraphic {
public:
    std::string texture;          // resource name
    Rect uvRect{0, 0, 1, 1};      // bottom-left texture coordinates, like DrawTextureWithTexCoords

    void SetTexture(std::shared_ptr<Texture> tex, const std::string& name = "");
    void SetTexture(const Res<Texture>& r) { SetTexture(r.ptr, r.name); }
    const Texture* tex() const;
    void Awake() override;
    static void Reflect(TypeBuilder<RawImage>& t);

protected:
    void Emit(UIEmitter& out) override;
    std::shared_ptr<Texture> tex_;
    std::string loaded_;
};

class UIText : public UIGraphic {
public:
    std::string text;
    Res<Font> font;       // empty: the default font
    int fontSize = 14;    // canvas units
    int fontStyle = 0;    // FontStyle
    int alignment = 0;    // TextAnchor: 0 UpperLeft ... 4 MiddleCenter ... 8 LowerRight
    bool richText = true;
    bool wrap = true;     // wrap at the rectangle's width
    bool overflowVertical = false;  // false: lines below the rectangle are not drawn
    Vec2 shadowOffset{0, 0};        // drop shadow in canvas units (y down); none while 0
    Color shadowColor{0, 0, 0, 0.6f};
    float lineSpacing = 1;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 4;
    int resizeTextMaxSize = 40;

    UIText() { raycastTarget = false; }
    // The font size actually used (after best fit), canvas units.
    int effectiveFontSize() const { return effectiveSize_; }
    // Size the text takes at its font size, canvas units (wrapped at `width` if > 0).
    Vec2 PreferredSize(float width = 0) const;
    static void Reflect(TypeBuilder<UIText>& t);

protected:
    void Emit(UIEmitter& out) override;
    int effectiveSize_ = 14;
};

// ------------------------------------------------------------------ controls

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler {
public:
    bool interactable = true;
    Ptr<UIGraphic> targetGraphic;  // tinted by the state colours; default: the graphic on this object
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool pressed() const { return pressedBy_ != kNone; }
    bool highlighted() const { return hovered_; }
    bool IsInteractable() const;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override { hovered_ = true; }
    void OnPointerExit(const PointerEventData& e) override { hovered_ = false; }
    void LateUpdate() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Selectable>& t);

protected:
    static constexpr int kNone = -1000;
    int pressedBy_ = kNone;
    bool hovered_ = false;
};

class UIButton : public Selectable, public IPointerClickHandler {
public:
    UIEvent onClick;
    void OnPointerClick(const PointerEventData& e) override;
    // As a click would (sound, callbacks), for keyboard/back-key paths and tests.
    void Press();
    static void Reflect(TypeBuilder<UIButton>& t);
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;
    Ptr<GameObject> graphic;  // shown while on (the check mark)
    UIEvent onValueChanged;   // the handlers read isOn

    // Sets the value; callbacks run when it changes and `notify` is set.
    void SetIsOn(bool on, bool notify = true);
    void OnPointerClick(const PointerEventData& e) override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;  // keeps the check mark in step when isOn is set directly
    static void Reflect(TypeBuilder<Toggle>& t);

private:
    void Refresh();
};

class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0, maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    Ptr<RectTransform> fillRect;    // stretched from the left up to the value
    Ptr<RectTransform> handleRect;  // placed at the value
    UIEvent onValueChanged;

    float normalizedValue() const;
    void SetNormalizedValue(float t);
    // Sets the value (clamped, rounded with wholeNumbers); callbacks when it changes and `notify`.
    void SetValue(float v, bool notify = true);
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Start() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<Slider>& t);

private:
    void ValueFromPointer(Vec2 bottomLeft);
    void UpdateVisuals();
};

// ------------------------------------------------------------------ system access

namespace UI {
// Lays out every canvas for a screen size (done by the GUI system every frame).
void Layout(Vec2 screen);
// Processes this frame's pointers (as the immediate-mode GUI gets them: top-left pixels):
// presses, drags, releases, clicks, mouse hover. Uses the last Layout.
void ProcessPointers(const std::vector<GuiPointer>& pointers);
// Appends the canvases' quads to the GUI draw list.
void Draw();
// The topmost raycast target under a screen point (bottom-left pixels), or nullptr.
UIGraphic* Raycast(Vec2 bottomLeftPixels);
// True when the pointer is over a widget that takes pointers (for game code that must not
// react to touches meant for the interface). -1 is the mouse.
bool IsPointerOverUI(int pointerId = -1);
// Forget presses and hovers (scene change).
void Reset();
// Registers the "Font" and "GUISkin" resource loaders (done by the GUI system at start).
void RegisterResourceLoaders();
}  // namespace UI

}  // namespace wf
