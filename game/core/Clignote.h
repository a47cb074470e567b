#pragma once
// Blinks the object's material between the warning colour (1 s) and white (0.6 s) while
// `isWarning` is set; readers test `isWarning` to know whether the object is live.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace wf { class MeshRenderer; }

class Clignote : public wf::Component {
public:
    bool isWarning = true;
    wf::Color colorWarn{1.f, 0.25f, 0.f, 1.f};

    void setWarning(bool iswarn);
    void Warn1();
    void changeColor(wf::Color colorTmp);

    wf::Color currentColor() const { return shown; }
    bool phase() const { return trigger; }

    void Start() override;
    static void Reflect(wf::TypeBuilder<Clignote>& t);

private:
    wf::Ptr<wf::MeshRenderer> allRenderer;
    bool trigger = false;
    wf::Color shown = wf::Color::White();
};
