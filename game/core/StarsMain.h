#pragma once
// The ten bonus stars hidden on each flight map: each is worth three stars and is collected
// once for good (the stored flag survives runs).
#include <vector>
#include "engine/core/Reflect.h"

class Write;
class StarsOne;
namespace wf {
class AudioSource;
}

// On "MainStars", the parent of the map's stars.
class StarsMain : public wf::Component {
public:
    std::vector<wf::Ptr<StarsOne>> allStars;
    int MapNumber = 1;
    int findStars = 0;
    std::string balloonExplode = "fx/StarBurst";  // effect template shown where a star is taken
    wf::Ptr<Write> myWrite;
    wf::Ptr<wf::Transform> player;

    static void Reflect(wf::TypeBuilder<StarsMain>& t);
    void Awake() override;
    void Update() override;
    void ActiveAllStars(bool yes);
    void GetOneMore(wf::Vec3 pos);
    void ClearMessage();
};

class StarsOne : public wf::Component {
public:
    int ID = 0;  // unique over the game
    bool Available = true;
    wf::Ptr<StarsMain> myStars;

    static void Reflect(wf::TypeBuilder<StarsOne>& t);
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
};
