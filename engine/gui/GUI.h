#pragma once
// Immediate-mode GUI, called from Component::OnGUI.
//
// Positions are screen pixels with the origin at the top left (inside a group: relative to
// the group). GUI::matrix maps those coordinates to the screen, so rotating or scaling it
// (GUIUtility::RotateAroundPivot / ScaleAroundPivot) turns and scales what follows, hit
// testing included.
//
// Controls: a press is taken by the topmost control under the pointer (lowest GUI::depth,
// then the last drawn); Button returns true on the frame the pressing pointer is released
// inside it; RepeatButton is true on every frame while it is held with the pointer inside.
// Mouse and touches both work; several fingers can hold several controls.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/gui/GUIStyle.h"

namespace wf {

class Texture;

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

namespace GUI {
// State read by every call (reset at the start of each component's GUI pass except `skin`,
// and `depth`, which is remembered per component).
extern GUISkin* skin;         // null: the built-in skin
extern Color color;           // tints backgrounds and contents
extern Color contentColor;    // tints texts and images
extern Color backgroundColor; // tints backgrounds
extern Mat4 matrix;           // GUI space -> screen pixels
extern int depth;             // lower is drawn on top and gets input first
extern bool enabled;          // false: controls are drawn but do not react
extern bool changed;          // set when a control changed its value this pass

GUISkin& CurrentSkin();

void Label(const Rect& r, const GUIContent& content, const GUIStyle& style);
void Label(const Rect& r, const GUIContent& content);
void Label(const Rect& r, const std::string& text, const std::string& styleName);
void Label(const Rect& r, const std::string& text);
inline void Label(const Rect& r, const char* text) { Label(r, std::string(text ? text : "")); }

void Box(const Rect& r, const GUIContent& content, const GUIStyle& style);
void Box(const Rect& r, const GUIContent& content);
void Box(const Rect& r, const std::string& text, const std::string& styleName);

bool Button(const Rect& r, const GUIContent& content, const GUIStyle& style);
bool Button(const Rect& r, const GUIContent& content);
bool Button(const Rect& r, const std::string& text, const std::string& styleName);

bool RepeatButton(const Rect& r, const GUIContent& content, const GUIStyle& style);
bool RepeatButton(const Rect& r, const GUIContent& content);

bool Toggle(const Rect& r, bool value, const GUIContent& content, const GUIStyle& style);
bool Toggle(const Rect& r, bool value, const GUIContent& content);

float HorizontalSlider(const Rect& r, float value, float leftValue, float rightValue);

// Draws a texture in `r`. `imageAspect` 0 uses the texture's own width / height.
void DrawTexture(const Rect& r, const Texture* tex, ScaleMode mode = ScaleMode::StretchToFill,
                 bool alphaBlend = true, float imageAspect = 0);
inline void DrawTexture(const Rect& r, const Res<Texture>& tex, ScaleMode mode = ScaleMode::StretchToFill,
                        bool alphaBlend = true, float imageAspect = 0) {
    DrawTexture(r, tex.get(), mode, alphaBlend, imageAspect);
}
// Draws the part `texCoords` of a texture (0..1, origin at the texture's BOTTOM left, as
// texture coordinates usually are; a width or height above 1 repeats it).
void DrawTextureWithTexCoords(const Rect& r, const Texture* tex, const Rect& texCoords, bool alphaBlend = true);
inline void DrawTextureWithTexCoords(const Rect& r, const Res<Texture>& tex, const Rect& texCoords,
                                     bool alphaBlend = true) {
    DrawTextureWithTexCoords(r, tex.get(), texCoords, alphaBlend);
}

// Groups: what follows is relative to r's corner and clipped to r.
void BeginGroup(const Rect& r, const GUIContent& content, const GUIStyle& style);
void BeginGroup(const Rect& r);
void EndGroup();
}  // namespace GUI

namespace GUIUtility {
// GUI::matrix = rotation of `angle` degrees (clockwise on screen) about `pivot` (GUI space)
// applied after the current matrix.
void RotateAroundPivot(float angle, Vec2 pivot);
void ScaleAroundPivot(Vec2 scale, Vec2 pivot);
// Between GUI space (current group and matrix) and screen pixels (origin top left).
Vec2 GUIToScreenPoint(Vec2 p);
Vec2 ScreenToGUIPoint(Vec2 p);
// The control a pointer holds (0: none) and the one under the mouse.
int hotControl();
// True while any pointer holds an immediate-mode control.
bool AnyControlHeld();
}  // namespace GUIUtility

// How the GUI sizes and loads textures: by default the renderer's textures and its resource
// loader; tests and tools may substitute their own (nullptr restores the default).
namespace GuiTextures {
using SizeFn = Vec2 (*)(const Texture*);
using LoadFn = std::shared_ptr<Texture> (*)(const std::string& name);
void SetSizeFunction(SizeFn fn);
// How skins load their background textures by resource name (the renderer's loader).
void SetLoadFunction(LoadFn fn);
Vec2 Size(const Texture* t);
// nullptr when no loader is set or the texture is missing.
std::shared_ptr<Texture> Load(const std::string& name);
}  // namespace GuiTextures

}  // namespace wf
