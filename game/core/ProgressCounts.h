#pragma once
// Per-map progress counts on the menu: missions with at least one star and the sum of the
// best stars on each map, plus the map cards that show them.
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

class checkCompleteLevels : public wf::Component {
public:
    int completeMap1 = 0, completeMap2 = 0;  // missions with at least one star
    int stars1 = 0, stars2 = 0;              // sum of the best stars
    std::vector<int> tabStar;                // best stars per catalogue position
    // Set once a map has all its missions starred; never cleared while the process runs.
    static inline bool map1Complete = false;
    static inline bool map2Complete = false;

    // Recounts from storage.
    void checkArray();
    void Start() override;

    static void Reflect(wf::TypeBuilder<checkCompleteLevels>& t);
};

namespace wf {
class UIText;
}

// The menu's map cards: missions with stars and stars won on each map.
class MapsProgress : public wf::Component {
public:
    wf::Ptr<checkCompleteLevels> check;  // found on "Managers" when not set
    wf::Ptr<wf::UIText> levels1, levels2, stars1, stars2;

    void Start() override;
    static void Reflect(wf::TypeBuilder<MapsProgress>& t);
};

// Text of the map cards, in plain digits.
struct MapsProgressTexts {
    std::string levels1, levels2, stars1, stars2;
};
MapsProgressTexts MapsProgressTextsFor(const checkCompleteLevels& c);
