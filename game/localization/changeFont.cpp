#include "game/localization/changeFont.h"

#include "engine/gui/UI.h"
#include "engine/render/Effects.h"
#include "engine/text/Font.h"
#include "game/localization/FPLocalization.h"

void changeFont::Reflect(wf::TypeBuilder<changeFont>& t) { t.Field("arabic", &changeFont::arabic); }
WF_COMPONENT(changeFont)

void changeFont::OnEnable() {
    if (!FPLocalization::replaceFonts) return;
    text = GetComponent<wf::UIText>();
    meshText = GetComponent<wf::TextMesh>();
    if (text) {
        if (!text->resizeTextForBestFit) {
            text->resizeTextMaxSize = text->fontSize;
            text->resizeTextForBestFit = true;
        }
        text->font.ptr = wf::Font::Load(arabic);
        text->font.name = arabic;
    }
    // World text renders its texture from the font by name, so naming the font is enough.
    if (meshText) meshText->font = arabic;
}
