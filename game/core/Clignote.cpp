/*
 * Runs the blink as a chain in which each Warn1 call schedules the next one, so no per-frame
 * update is needed. isWarning is what keeps the chain going: once it is off, the next scheduled
 * call returns without scheduling another.
 */
#include "game/core/Clignote.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

using namespace wf;

void Clignote::setWarning(bool iswarn) {
    isWarning = iswarn;
    if (iswarn) {
        // A step may still be pending from an earlier warning; without the cancel, two chains
        // would run together and the blink would lose its rhythm.
        CancelInvoke("Warn1");
        Warn1();
    } else {
        changeColor(Color::White());  // the step already scheduled then finds isWarning off
    }
}

void Clignote::Warn1() {
    if (!isWarning) return;
    const bool wasSet = trigger;
    trigger = !trigger;
    if (wasSet) {
        changeColor(Color::White());
        Invoke("Warn1", 0.6f);
    } else {
        changeColor(colorWarn);
        Invoke("Warn1", 1.f);
    }
}

void Clignote::changeColor(Color colorTmp) {
    // Recorded even when there is no renderer or material, so currentColor() still answers.
    shown = colorTmp;
    if (allRenderer) {
        if (Material* m = allRenderer->material()) m->color = colorTmp;
    }
}

void Clignote::Start() {
    trigger = false;
    allRenderer = GetComponent<MeshRenderer>();
    if (isWarning) Warn1();
}

void Clignote::Reflect(TypeBuilder<Clignote>& t) {
    t.Field("isWarning", &Clignote::isWarning);
    t.Field("colorWarn", &Clignote::colorWarn);
    t.Method("Warn1", &Clignote::Warn1);
}

WF_COMPONENT(Clignote)
