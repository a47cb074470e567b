#pragma once
// Showcase for the mission texts (scene "HudTextTest"): a running firefighting mission with
// its goal line and arrow, score lines and alert line, after an instruction typed first.
#include "engine/core/Reflect.h"

class WriteShowcase : public wf::Component {
public:
    float instructionTime = 2.f;  // 0: the instruction stays
    int missionId = 5;

    void Start() override;
    static void Reflect(wf::TypeBuilder<WriteShowcase>& t);
};
