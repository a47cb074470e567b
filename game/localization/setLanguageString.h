#pragma once
// Puts a looked-up text into the text widget of its own object when it starts.
#include <string>

#include "engine/core/Reflect.h"

namespace wf {
class UIText;
}

class setLanguageString : public wf::Component {
public:
    std::string LocalizationName;  // key
    bool isArrayString = false;    // the key names a list; show entry ArrayKey
    int ArrayKey = 0;
    bool forceUpper = false;
    wf::UIText* text = nullptr;

    void Awake() override;
    void Start() override;
    static void Reflect(wf::TypeBuilder<setLanguageString>& t);
};
