#pragma once
// Developer component: resets all saved progress, or unlocks the first missions with full
// stars. Never placed in shipped scenes.
#include "engine/core/Reflect.h"

class ProgressTool : public wf::Component {
public:
    bool isdelete = false;       // delete every stored key
    bool completeLevels = false; // store 3 stars for missions 1..levelsCount
    int levelsCount = 0;

    void Awake() override;
    static void Reflect(wf::TypeBuilder<ProgressTool>& t);
};
