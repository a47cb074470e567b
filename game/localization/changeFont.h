#pragma once
// Switches the text widget (and the world text) of its object to the Arabic font each time
// the object is enabled, when the language is Arabic.
#include <string>

#include "engine/core/Reflect.h"

namespace wf {
class UIText;
class TextMesh;
}  // namespace wf

class changeFont : public wf::Component {
public:
    std::string arabic = "Arabic";  // font resource
    wf::UIText* text = nullptr;
    wf::TextMesh* meshText = nullptr;

    void OnEnable() override;
    static void Reflect(wf::TypeBuilder<changeFont>& t);
};
