#pragma once
// Styles and skins of the immediate-mode GUI.
//
// A skin is a set of named styles loaded from a JSON resource (the game's "MainGui" lives in
// assets/gui/MainGui.json); styles can also be made in code. Game code changes styles at
// run time (font sizes follow the screen), so the skin hands out mutable styles.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"

namespace wf {

class Texture;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class TextClipping { Overflow, Clip };
enum class ImagePosition { ImageLeft, ImageAbove, ImageOnly, TextOnly };

// Widths of the four sides of a rectangle (borders, padding, margins).
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    RectOffset() = default;
    RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    Rect Add(const Rect& r) const {
        return {r.x - float(left), r.y - float(top), r.width + float(horizontal()), r.height + float(vertical())};
    }
    Rect Remove(const Rect& r) const {
        return {r.x + float(left), r.y + float(top), r.width - float(horizontal()), r.height - float(vertical())};
    }
    bool operator==(const RectOffset&) const = default;
};

// What a control shows: a text and/or an image.
struct GUIContent {
    std::string text;
    const Texture* image = nullptr;
    std::string tooltip;
    GUIContent() = default;
    GUIContent(const char* t) : text(t ? t : "") {}
    GUIContent(std::string t) : text(std::move(t)) {}
    GUIContent(std::string_view t) : text(t) {}
    GUIContent(const Texture* img) : image(img) {}
    GUIContent(std::string t, const Texture* img) : text(std::move(t)), image(img) {}
    static const GUIContent& none();
};

struct GUIStyleState {
    Res<Texture> background;     // null: no background
    Color textColor = Color::Black();
};

class GUIStyle {
public:
    GUIStyle() = default;
    explicit GUIStyle(std::string n) : name(std::move(n)) {}

    std::string name;
    GUIStyleState normal, hover, active, focused;
    RectOffset border;    // 9-slice borders of the backgrounds, in texels
    RectOffset padding;   // between the rectangle and its content
    RectOffset margin;    // space kept around it (automatic layouts)
    RectOffset overflow;  // background drawn beyond the rectangle
    std::shared_ptr<Font> font;  // null: the skin's font
    int fontSize = 0;            // 0: the skin's default size
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    bool richText = true;
    TextClipping clipping = TextClipping::Overflow;
    ImagePosition imagePosition = ImagePosition::ImageLeft;
    Vec2 contentOffset{0, 0};
    float fixedWidth = 0, fixedHeight = 0;  // 0: the rectangle's size
    float lineSpacing = 1;
    // A drop shadow under the text (legibility over the 3D view); none while the offset is 0.
    Vec2 shadowOffset{0, 0};
    Color shadowColor{0, 0, 0, 0.6f};

    // Size of the content plus padding (single line unless the text has line feeds).
    Vec2 CalcSize(const GUIContent& content) const;
    // Height of the content wrapped at `width` (padding included), as a word-wrapped
    // style would draw it.
    float CalcHeight(const GUIContent& content, float width) const;
    // Smallest and largest useful widths (no wrap / wrap at the longest word).
    void CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const;

    // Effective text settings for this style (font and size resolved against the skin).
    TextSettings MakeTextSettings(Color color, float wrapWidth = 0) const;
    int EffectiveFontSize() const;
    std::shared_ptr<Font> EffectiveFont() const;

    // Reads fields from JSON (unknown fields are logged and skipped); `base` seeds values.
    void ReadJson(const nlohmann::json& j, const std::string& context);

    static GUIStyle& none();
};

class GUISkin {
public:
    GUISkin();
    std::string name = "Default";
    std::shared_ptr<Font> font;  // null: Font::Default()
    int defaultFontSize = 16;

    GUIStyle box, button, toggle, label, textField, textArea, window, horizontalSlider, horizontalSliderThumb;

    // A style by name (built-in ones as "box", "button"... or custom ones), nullptr when the
    // skin has none.
    GUIStyle* FindStyle(const std::string& name);
    // Same, but logs the first miss and returns a plain label-like style so drawing goes on.
    GUIStyle& GetStyle(const std::string& name);
    GUIStyle& AddStyle(const GUIStyle& style);
    std::deque<GUIStyle>& customStyles() { return custom_; }

    // Builds a skin from JSON text; on errors logs them and keeps what could be read.
    static std::shared_ptr<GUISkin> FromJson(const std::string& text, const std::string& sourceName);
    // The resource loader: "MainGui" -> assets/gui/MainGui.json. Never null (a missing or broken
    // file gives the built-in skin and a logged error).
    static std::shared_ptr<GUISkin> Load(const std::string& name);
    // The built-in skin used when none is set.
    static GUISkin* Default();

private:
    std::deque<GUIStyle> custom_;  // deque: styles handed out keep their address
    std::unordered_map<std::string, size_t> index_;
    std::unordered_map<std::string, std::unique_ptr<GUIStyle>> missing_;
};

}  // namespace wf
