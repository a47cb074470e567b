/*
 * Resolves styles to concrete fonts, sizes and text settings, measures content with them, and
 * builds whole skins from JSON. Measuring goes through MakeTextSettings, which asks the current
 * skin for whatever the style leaves unset, so the same style can measure differently once
 * GUI::skin changes. Loading runs from Load to FromJson, which seeds each style from an existing
 * or base style, lets ReadJson lay the file's fields over it and stores it with AddStyle. Bad
 * input is logged and the value already there stays, so callers still get a usable skin.
 */
#include "engine/gui/GUIStyle.h"
#include "engine/core/JsonNumbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiText.h"

namespace wf {

const GUIContent& GUIContent::none() {
    static const GUIContent n;
    return n;
}

// One mutable object shared by all callers: a field changed through this reference stays changed
// for everyone who asks for it later.
GUIStyle& GUIStyle::none() {
    static GUIStyle n("none");
    return n;
}

// ---------------------------------------------------------------- measurement

std::shared_ptr<Font> GUIStyle::EffectiveFont() const {
    // The style's own font wins, then the skin's, then Font::Default(). The skin is looked up on
    // each call, so nothing needs refreshing when GUI::skin or its font is replaced.
    if (font) return font;
    GUISkin& sk = GUI::CurrentSkin();
    return sk.font ? sk.font : Font::Default();
}

// Zero or a negative size means unset at both levels. A style with 0 in a skin with 20 gives 20;
// if the skin's size is not positive either, the result is 16.
int GUIStyle::EffectiveFontSize() const {
    if (fontSize > 0) return fontSize;
    int d = GUI::CurrentSkin().defaultFontSize;
    return d > 0 ? d : 16;
}

TextSettings GUIStyle::MakeTextSettings(Color c, float wrapWidth) const {
    TextSettings s;
    s.font = EffectiveFont();
    s.fontSize = EffectiveFontSize();
    s.style = fontStyle;
    s.richText = richText;
    // Wrapping needs a positive width as well as the flag, so the default wrapWidth of 0 yields
    // unwrapped settings even for a word-wrapped style.
    s.wordWrap = wordWrap && wrapWidth > 0;
    s.wrapWidth = wrapWidth;
    s.lineSpacing = lineSpacing;
    s.color = c;
    s.hAlign = LineAlignment(alignment);
    return s;
}

// Adds up image, text and padding without wrapping. With a 20x20 image, 40x16 text and the
// built-in button padding of 6, 6, 3, 3, ImageLeft gives 60x20 plus 12x6, so 72x26; ImageAbove
// gives 40x36 plus the same, so 52x42.
Vec2 GUIStyle::CalcSize(const GUIContent& content) const {
    Vec2 sz{0, 0};
    Vec2 img{0, 0};
    if (content.image && imagePosition != ImagePosition::TextOnly) img = GuiTextures::Size(content.image);
    bool hasText = !content.text.empty() && imagePosition != ImagePosition::ImageOnly;
    Vec2 txt{0, 0};
    // Content without an image is measured even when its text is empty, so its size is what
    // MeasureText reports for an empty string plus the padding.
    if (hasText || !content.image) {
        TextSettings s = MakeTextSettings(Color::White());
        s.wordWrap = false;
        txt = MeasureText(content.text, s);
    }
    if (imagePosition == ImagePosition::ImageAbove) sz = {std::max(img.x, txt.x), img.y + txt.y};
    else sz = {img.x + txt.x, std::max(img.y, txt.y)};
    sz.x += float(padding.horizontal());
    sz.y += float(padding.vertical());
    // A fixed size replaces the measured one, padding included, and each axis is decided on its
    // own.
    if (fixedWidth > 0) sz.x = fixedWidth;
    if (fixedHeight > 0) sz.y = fixedHeight;
    return sz;
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const {
    // Returned as it is: a fixed height already covers the padding.
    if (fixedHeight > 0) return fixedHeight;
    float inner = width - float(padding.horizontal());
    // The width is kept at 1 or more because MakeTextSettings turns wrapping off at 0 or below. A
    // width of 10 with 12 of horizontal padding leaves -2, which becomes 1 and still wraps; a
    // style without word wrap passes 0 to stay unwrapped.
    TextSettings s = MakeTextSettings(Color::White(), wordWrap ? std::max(1.f, inner) : 0.f);
    float h = MeasureText(content.text, s).y;
    if (content.image) h = std::max(h, GuiTextures::Size(content.image).y);
    return h + float(padding.vertical());
}

// The maximum is the unwrapped CalcSize width, which a fixedWidth overrides. Without word wrap the
// minimum equals it; otherwise the minimum is the widest single word plus padding, the narrowest
// width at which no word has to be split.
void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const {
    maxWidth = CalcSize(content).x;
    if (!wordWrap) {
        minWidth = maxWidth;
        return;
    }
    // Longest word.
    float longest = 0;
    TextSettings s = MakeTextSettings(Color::White());
    std::string word;
    // Measures the word collected so far and starts a new one. Empty words are skipped, so
    // repeated spaces or line feeds cost nothing.
    auto flush = [&] {
        if (!word.empty()) longest = std::max(longest, MeasureText(word, s).x);
        word.clear();
    };
    for (char c : content.text) {
        if (c == ' ' || c == '\n') flush();
        else word.push_back(c);
    }
    // The last word has no separator after it, so it is measured here.
    flush();
    minWidth = longest + float(padding.horizontal());
}

// ---------------------------------------------------------------- JSON

namespace {
std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values other than EOF, which a
    // plain char can hold for non-ASCII bytes.
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// Accepts [r,g,b] or [r,g,b,a] with components taken as they are, or "#rrggbb" and "#rrggbbaa"
// scaled from 0..255 to 0..1. A missing alpha means opaque. "#ff8000" becomes 1, 0.502, 0, 1. On
// failure `out` is left untouched, which callers rely on to keep the inherited colour.
bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (auto& v : j)
            if (!v.is_number()) return false;
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
        return true;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            if (s[0] != '#') return false;
            // Reads two hex digits starting at `i`, or returns -1 if either is not one: "80" gives
            // 8 * 16 + 0 = 128.
            auto hx = [&](size_t i) -> int {
                int v = 0;
                for (size_t k = i; k < i + 2; ++k) {
                    char c = char(std::tolower((unsigned char)s[k]));
                    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
                    if (d < 0) return -1;
                    v = v * 16 + d;
                }
                return v;
            };
            int r = hx(1), g = hx(3), b = hx(5), a = s.size() == 9 ? hx(7) : 255;
            if (r < 0 || g < 0 || b < 0 || a < 0) return false;
            out = {float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, float(a) / 255.f};
            return true;
        }
    }
    return false;
}

// Borders, paddings and sizes in pixels: far beyond any screen is refused by clamping.
constexpr int kMaxOffset = 16384;
constexpr int kMaxFontSize = 1024;

// A single number sets all four sides, an array is in the order left, right, top, bottom, and an
// object changes just the sides it names. Returns false without touching `o` when the shape or a
// type is wrong.
bool ReadOffset(const nlohmann::json& j, RectOffset& o) {
    if (j.is_number()) {
        int v = JsonInt(j, 0, -kMaxOffset, kMaxOffset);
        o = {v, v, v, v};
        return true;
    }
    if (j.is_array() && j.size() == 4) {
        for (auto& v : j)
            if (!v.is_number()) return false;
        o = {JsonInt(j[0], 0, -kMaxOffset, kMaxOffset), JsonInt(j[1], 0, -kMaxOffset, kMaxOffset),
             JsonInt(j[2], 0, -kMaxOffset, kMaxOffset), JsonInt(j[3], 0, -kMaxOffset, kMaxOffset)};
        return true;
    }
    if (j.is_object()) {
        // The named sides are checked before the first one is assigned, so a bad side cannot leave
        // the offset half updated.
        for (const char* side : {"left", "right", "top", "bottom"})
            if (auto it = j.find(side); it != j.end() && !it->is_number()) return false;
        o.left = JsonInt(j, "left", o.left, -kMaxOffset, kMaxOffset);
        o.right = JsonInt(j, "right", o.right, -kMaxOffset, kMaxOffset);
        o.top = JsonInt(j, "top", o.top, -kMaxOffset, kMaxOffset);
        o.bottom = JsonInt(j, "bottom", o.bottom, -kMaxOffset, kMaxOffset);
        return true;
    }
    return false;
}

bool ReadAnchor(const std::string& s, TextAnchor& a) {
    static const std::pair<const char*, TextAnchor> names[] = {
        {"upperleft", TextAnchor::UpperLeft},   {"uppercenter", TextAnchor::UpperCenter},
        {"upperright", TextAnchor::UpperRight}, {"middleleft", TextAnchor::MiddleLeft},
        {"middlecenter", TextAnchor::MiddleCenter}, {"middleright", TextAnchor::MiddleRight},
        {"lowerleft", TextAnchor::LowerLeft},   {"lowercenter", TextAnchor::LowerCenter},
        {"lowerright", TextAnchor::LowerRight},
    };
    std::string l = Lower(s);
    // Case and underscores do not count: "Upper_Left" is lowered to "upper_left" and then matches
    // "upperleft".
    l.erase(std::remove(l.begin(), l.end(), '_'), l.end());
    for (auto& [n, v] : names)
        if (l == n) {
            a = v;
            return true;
        }
    return false;
}

bool ReadFontStyle(const std::string& s, FontStyle& f) {
    std::string l = Lower(s);
    if (l == "normal") f = FontStyle::Normal;
    else if (l == "bold") f = FontStyle::Bold;
    else if (l == "italic") f = FontStyle::Italic;
    else if (l == "boldanditalic" || l == "bolditalic") f = FontStyle::BoldAndItalic;
    else return false;
    return true;
}

// Overlays one state on the values it already holds: a key that is absent keeps the inherited
// texture or colour, while a null background removes the texture. Problems are logged here, so the
// caller gets no result to check.
void ReadState(const nlohmann::json& j, GUIStyleState& st, const std::string& ctx) {
    if (!j.is_object()) {
        Log::Error("{}: a style state must be an object", ctx);
        return;
    }
    if (auto it = j.find("background"); it != j.end()) {
        if (it->is_string()) {
            std::string tex = it->get<std::string>();
            st.background.name = tex;
            // The name is kept even when Load returns nullptr for a missing texture; an empty name
            // skips the loader.
            st.background.ptr = tex.empty() ? nullptr : GuiTextures::Load(tex);
        } else if (it->is_null()) {
            st.background = {};
        } else {
            Log::Error("{}: \"background\" must be a texture name", ctx);
        }
    }
    if (auto it = j.find("textColor"); it != j.end())
        if (!ReadColor(*it, st.textColor)) Log::Error("{}: bad \"textColor\" (use [r,g,b(,a)] or \"#rrggbb(aa)\")", ctx);
}
}  // namespace

// Overlays the fields found in `j` on the current values, so seed the style before calling. A bad
// or unknown field is logged with its path, such as "MainGui:button.padding", and reading goes on
// with the next one.
void GUIStyle::ReadJson(const nlohmann::json& j, const std::string& ctx) {
    if (!j.is_object()) {
        Log::Error("{}: a style must be a JSON object", ctx);
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        std::string where = ctx + "." + k;
        bool ok = true;
        if (k == "base" || k == "name") {
            // handled by the skin
        } else if (k == "normal") ReadState(v, normal, where);
        else if (k == "hover") ReadState(v, hover, where);
        else if (k == "active") ReadState(v, active, where);
        else if (k == "focused") ReadState(v, focused, where);
        else if (k == "textColor") {
            // shorthand: the same text colour in every state
            Color c;
            // nlohmann::json iterates object keys in sorted order, so "textColor" comes after
            // "active", "focused", "hover" and "normal" and overrides a text colour set inside any
            // of them.
            if ((ok = ReadColor(v, c))) normal.textColor = hover.textColor = active.textColor = focused.textColor = c;
        } else if (k == "border") ok = ReadOffset(v, border);
        else if (k == "padding") ok = ReadOffset(v, padding);
        else if (k == "margin") ok = ReadOffset(v, margin);
        else if (k == "overflow") ok = ReadOffset(v, overflow);
        else if (k == "font") {
            // Null or an empty string clears an inherited font, which sends EffectiveFont back to
            // the skin's font.
            if ((ok = v.is_string() || v.is_null())) font = v.is_string() && !v.get<std::string>().empty() ? Font::Load(v.get<std::string>()) : nullptr;
        } else if (k == "fontSize") {
            // 0 is allowed here and means the skin's default size, so a style can undo a size
            // taken from its base.
            if ((ok = v.is_number())) fontSize = JsonInt(v, 0, 0, kMaxFontSize);
        } else if (k == "fontStyle") ok = v.is_string() && ReadFontStyle(v.get<std::string>(), fontStyle);
        else if (k == "alignment") ok = v.is_string() && ReadAnchor(v.get<std::string>(), alignment);
        else if (k == "wordWrap") {
            if ((ok = v.is_boolean())) wordWrap = v.get<bool>();
        } else if (k == "richText") {
            if ((ok = v.is_boolean())) richText = v.get<bool>();
        } else if (k == "clipping") {
            std::string c = v.is_string() ? Lower(v.get<std::string>()) : "";
            if (c == "clip") clipping = TextClipping::Clip;
            else if (c == "overflow") clipping = TextClipping::Overflow;
            else ok = false;
        } else if (k == "imagePosition") {
            std::string c = v.is_string() ? Lower(v.get<std::string>()) : "";
            if (c == "imageleft") imagePosition = ImagePosition::ImageLeft;
            else if (c == "imageabove") imagePosition = ImagePosition::ImageAbove;
            else if (c == "imageonly") imagePosition = ImagePosition::ImageOnly;
            else if (c == "textonly") imagePosition = ImagePosition::TextOnly;
            else ok = false;
        } else if (k == "contentOffset") {
            if ((ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()))
                contentOffset = {v[0].get<float>(), v[1].get<float>()};
        } else if (k == "fixedWidth") {
            if ((ok = v.is_number())) fixedWidth = v.get<float>();
        } else if (k == "fixedHeight") {
            if ((ok = v.is_number())) fixedHeight = v.get<float>();
        } else if (k == "shadow") {
            // {"offset": [dx, dy], "color": "#rrggbbaa"}; offsets in pixels, y down
            ok = v.is_object();
            // Offset and colour are both optional, and an absent one keeps its inherited value. A
            // bad offset also stops the colour from being read.
            if (ok && v.contains("offset")) {
                const auto& o = v["offset"];
                ok = o.is_array() && o.size() == 2 && o[0].is_number() && o[1].is_number();
                if (ok) shadowOffset = {o[0].get<float>(), o[1].get<float>()};
            }
            if (ok && v.contains("color")) ok = ReadColor(v["color"], shadowColor);
        } else if (k == "lineSpacing") {
            if ((ok = v.is_number())) lineSpacing = v.get<float>();
        } else {
            Log::Warn("{}: unknown style field, ignored", where);
        }
        // The state fields leave `ok` true because ReadState logs its own errors.
        if (!ok) Log::Error("{}: bad value {}, ignored", where, v.dump());
    }
}

// ---------------------------------------------------------------- skin

GUISkin::GUISkin() {
    // The built-in look: dark translucent boxes and buttons with white text.
    auto plain = [](GUIStyle& s, const char* n, Color text) {
        s.name = n;
        s.normal.textColor = s.hover.textColor = s.active.textColor = s.focused.textColor = text;
    };
    plain(label, "label", Color::White());
    label.padding = {2, 2, 2, 2};
    label.wordWrap = true;
    plain(box, "box", Color::White());
    box.alignment = TextAnchor::UpperCenter;
    box.padding = {4, 4, 4, 4};
    plain(button, "button", Color::White());
    button.alignment = TextAnchor::MiddleCenter;
    // RectOffset takes left, right, top, bottom: here 6 at the sides and 3 above and below.
    // Likewise the toggle's 16 is on the left and the window's 20 is at the top.
    button.padding = {6, 6, 3, 3};
    plain(toggle, "toggle", Color::White());
    toggle.padding = {16, 0, 2, 2};
    plain(textField, "textfield", Color::White());
    textField.padding = {3, 3, 3, 3};
    textField.clipping = TextClipping::Clip;
    plain(textArea, "textarea", Color::White());
    textArea.padding = {3, 3, 3, 3};
    textArea.wordWrap = true;
    plain(window, "window", Color::White());
    window.alignment = TextAnchor::UpperCenter;
    window.padding = {8, 8, 20, 8};
    plain(horizontalSlider, "horizontalslider", Color::White());
    plain(horizontalSliderThumb, "horizontalsliderthumb", Color::White());
}

// Case-insensitive. Built-in names are tried first, so a custom style cannot hide one. index_
// stores positions in custom_, so that deque must not be reordered or have elements erased.
GUIStyle* GUISkin::FindStyle(const std::string& n) {
    std::string l = Lower(n);
    if (l == "label") return &label;
    if (l == "box") return &box;
    if (l == "button") return &button;
    if (l == "toggle") return &toggle;
    if (l == "textfield") return &textField;
    if (l == "textarea") return &textArea;
    if (l == "window") return &window;
    if (l == "horizontalslider") return &horizontalSlider;
    if (l == "horizontalsliderthumb") return &horizontalSliderThumb;
    if (auto it = index_.find(l); it != index_.end()) return &custom_[it->second];
    return nullptr;
}

GUIStyle& GUISkin::GetStyle(const std::string& n) {
    if (GUIStyle* s = FindStyle(n)) return *s;
    // One placeholder per missing name, exactly as spelled, so the error is logged once and
    // changes made to the returned style last. FindStyle runs first, so a style added later under
    // that name takes over from the placeholder.
    auto& slot = missing_[n];
    if (!slot) {
        Log::Error("GUI skin '{}' has no style '{}'; drawing it as a label", name, n);
        slot = std::make_unique<GUIStyle>(label);
        slot->name = n;
    }
    return *slot;
}

GUIStyle& GUISkin::AddStyle(const GUIStyle& style) {
    std::string l = Lower(style.name);
    // An existing style is overwritten in place rather than replaced, so pointers and references
    // handed out earlier now see the new values.
    if (GUIStyle* s = FindStyle(l)) {
        *s = style;
        return *s;
    }
    custom_.push_back(style);
    index_[l] = custom_.size() - 1;
    return custom_.back();
}

std::shared_ptr<GUISkin> GUISkin::FromJson(const std::string& text, const std::string& src) try {
    auto skin = std::make_shared<GUISkin>();
    skin->name = src;
    // Parses without exceptions and accepts comments. Broken text gives a discarded value, which
    // is not an object and so takes the error path below.
    auto j = nlohmann::json::parse(text, nullptr, false, true);
    if (!j.is_object()) {
        Log::Error("GUI skin {}: not a JSON object; using the built-in skin", src);
        return skin;
    }
    if (auto it = j.find("font"); it != j.end() && it->is_string()) skin->font = Font::Load(it->get<std::string>());
    if (auto it = j.find("fontSize"); it != j.end() && it->is_number()) skin->defaultFontSize = JsonInt(*it, 1, 1, kMaxFontSize);
    auto styles = j.find("styles");
    if (styles == j.end() || !styles->is_object()) {
        Log::Error("GUI skin {}: no \"styles\" object", src);
        return skin;
    }
    // Styles may name a "base" style (read earlier or later in the file) whose values they
    // start from: resolve in dependency order, reporting cycles and unknown bases.
    std::unordered_map<std::string, int> state;  // 1 reading, 2 done
    // Reads one style after its base, calling itself for the base. If "alert" is based on "title",
    // read("alert") first finishes "title", copies it and applies its own fields; when the loop
    // below reaches "title", state 2 makes it return at once. Meeting state 1 means the chain of
    // bases has come back to a style still being read, and returning there ends the recursion.
    std::function<void(const std::string&)> read = [&](const std::string& key) {
        int& st = state[key];
        if (st == 2) return;
        if (st == 1) {
            Log::Error("GUI skin {}: style '{}' is its own base", src, key);
            return;
        }
        st = 1;
        const auto& sj = (*styles)[key];
        GUIStyle style;
        // A style that redefines a built-in one starts from it: a "button" entry with just a
        // fontSize keeps the built-in padding and alignment.
        if (GUIStyle* existing = skin->FindStyle(key)) style = *existing;
        if (sj.is_object() && sj.contains("base") && sj["base"].is_string()) {
            std::string base = sj["base"].get<std::string>();
            if (styles->contains(base)) read(base);
            // The base replaces the whole seed, and it may be a built-in style that the file does
            // not mention.
            if (GUIStyle* b = skin->FindStyle(base)) style = *b;
            else if (base != key) Log::Error("GUI skin {}: style '{}' has an unknown base '{}'", src, key, base);
        }
        // Must follow the copies above, which bring the source's name along: AddStyle stores by
        // name and would otherwise overwrite the base.
        style.name = key;
        style.ReadJson(sj, src + ":" + key);
        skin->AddStyle(style);
        state[key] = 2;
    };
    for (auto it = styles->begin(); it != styles->end(); ++it) read(it.key());
    return skin;
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("GUI skin {}: {}; using the built-in skin", src, e.what());
    // The skin under construction belongs to the try body and is gone here, so a fresh built-in
    // one is returned; `src` is a parameter and can still be used.
    auto fallback = std::make_shared<GUISkin>();
    fallback->name = src;
    return fallback;
}

std::shared_ptr<GUISkin> GUISkin::Load(const std::string& name) {
    std::string rel = "gui/" + name + ".json";
    auto text = Resources::LoadText(rel, false);
    if (!text) {
        Log::Error("GUI skin '{}' not found ({}); using the built-in skin", name, rel);
        auto s = std::make_shared<GUISkin>();
        s->name = name;
        return s;
    }
    auto s = FromJson(*text, name);
    s->name = name;
    return s;
}

// A single instance, built on first use and shared from then on, so changes made to it persist.
// The caller must not delete it.
GUISkin* GUISkin::Default() {
    static GUISkin def;
    return &def;
}

}  // namespace wf
