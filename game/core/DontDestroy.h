#pragma once
// Keeps its object alive across scene loads.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class DontDestroy : public wf::Component {
public:
    void Awake() override;
    static void Reflect(wf::TypeBuilder<DontDestroy>&) {}
};
