#pragma once
// Ring courses: a chain of rings flown in order against the clock without touching them, then
// a landing on the end pad. The same component grades the flying tutorial by collected stars.
// Two star-graded kinds without rings end on the pad as well: the follow-your-friend flight
// (ParkingMain) and the parking approach (ParcoursMain). Beacon animates a goal marker's rings.
#include "game/missions/MissionMain.h"

class CheckWarn;
namespace wf {
class AudioSource;
class Material;
}

class CheckMain : public MissionMain {
public:
    wf::Ptr<CheckWarn> firstCheck;
    wf::Ptr<CheckWarn> currentCheck;
    float mytime = 0.f;
    bool isFinnished = false;
    bool isTouchCone = false;
    bool isCheckpointMainMission = true;
    bool passFirstCheck = false;
    int ringsPassed = 0;  // published with the clock for traces
    wf::Ptr<wf::Transform> ForcePosHeli;
    wf::Ptr<wf::AudioSource> audioStar;

    void validCheckPoint();
    void TouchCone();
    void getStar() override;
    void MissionOK();

    // t rounded to tenths, a tie going to the even tenth.
    static double RoundTenths(double t);
    // Stars of a finished course: 3 clean and in time, 2 in time, else 1.
    static int CourseStars(double roundedTime, bool touched, float limit);

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<CheckMain>& t);

private:
    void PointRadarAt(wf::Transform* t);
};

// One ring of the chain.
class CheckWarn : public wf::Component {
public:
    wf::Ptr<CheckWarn> nextCheck;
    wf::Color color1{1.f, 0.55f, 0.f, 1.f};   // the ring to pass
    wf::Color color2{0.2f, 0.45f, 1.f, 1.f};  // the others
    bool isActive = false;
    wf::Ptr<CheckMain> myCheckmain;

    void startClignote();
    void stopClignote(bool desactive);

    void Awake() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<CheckWarn>& t);

private:
    void Paint(wf::Color c);
    wf::Material* thisRenderer = nullptr;
    wf::Material* childRenderer = nullptr;  // of the child "torusgrand"
};

// A forbidden zone: the rings' bodies, the grass, the border. Each entry of the helicopter
// while a mission is flown counts as a touch.
class ConeTouched : public wf::Component {
public:
    wf::Ptr<CheckMain> myCheckmain;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<ConeTouched>& t);
};

class GrassTouched : public ConeTouched {
public:
    static void Reflect(wf::TypeBuilder<GrassTouched>& t) { t.Base<ConeTouched>(); }
};

class CheckStar : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<CheckStar>& t) { t.Base<MissionStar>(); }
};

// Follow your friend: graded by the stars collected on the way, ends on the pad.
class ParkingMain : public MissionMain {
public:
    void MissionOK();
    void Start() override;
    static void Reflect(wf::TypeBuilder<ParkingMain>& t);
};

class ParkingStar : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<ParkingStar>& t) { t.Base<MissionStar>(); }
};

// The parking approach: graded by collected stars, ends on the pad; may switch on an object
// of the scene (a parked car, a marking) for the mission.
class ParcoursMain : public MissionMain {
public:
    wf::Ptr<wf::GameObject> ActiveThisone;
    void MissionOK();
    void Awake() override;
    void Start() override;
    static void Reflect(wf::TypeBuilder<ParcoursMain>& t);
};

class ParcoursStar : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<ParcoursStar>& t) { t.Base<MissionStar>(); }
};

// A goal marker whose rings slide down and wrap around between minY and maxY.
class BeaconRing;
class Beacon : public wf::Component {
public:
    float minY = 0.f;
    float maxY = 30.f;
    float Speed = 200.f;
    std::vector<wf::Ptr<BeaconRing>> allRing;

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<Beacon>& t);
};

class BeaconRing : public wf::Component {
public:
    static void Reflect(wf::TypeBuilder<BeaconRing>&) {}
};
