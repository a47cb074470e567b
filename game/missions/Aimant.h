#pragma once
// The magnet on its rope and the loads it lifts. The rope is a chain of small bodies hung from
// `firstJoin`, a kinematic body that follows the hook under the helicopter ("PlayerLadder");
// the magnet is the chain's last body and the loads are fixed to it while they stick. The
// loads' weight comes back up the rope: what the rope's top link pulls, less the share of the
// magnet and rope themselves, is added to the helicopter, so a heavy load makes it sink and
// climb slowly, and a swinging load sways it.
//
// Loads carry a CanMagnet, live on layer 11 and are tagged "Aimant"; the magnet grabs one when
// its collider hits it. The docking, cow and escape kinds reuse both.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class CanMagnet;
class WreckMain;
class ManageGUI;
class AIMain;
namespace wf {
class Collider;
class Rigidbody;
class FixedJoint;
class AudioSource;
class MeshRenderer;
}

class Aimant : public wf::Component {
public:
    bool isMagnet = false;
    std::vector<wf::Ptr<CanMagnet>> AttachedObj;
    wf::Ptr<wf::Transform> firstJoin;  // the rope's top, held at the hook
    wf::Ptr<wf::Transform> Target;     // "PlayerLadder"
    wf::Ptr<WreckMain> myWreckMission;
    wf::Ptr<ManageGUI> myGui;

    // ---- the rope, from the top: the links under firstJoin, then this magnet ----
    std::vector<wf::Ptr<wf::Rigidbody>> ropeLinks;
    // One stretched cylinder per gap (firstJoin-link0, link0-link1, ..., last link-magnet).
    std::vector<wf::Ptr<wf::Transform>> ropeVisuals;
    float linkLength = 1.6f;  // rest distance between two links
    // The mass the helicopter's rotor is set against for hanging loads: a load's pull over it
    // is the acceleration added to the helicopter.
    float heliLiftMass = 25.f;
    // Smoothed pull of the loads on the helicopter (world, m/s²), for traces and tests.
    wf::Vec3 loadPull{0.f};

    // Sticks a load to the magnet (also used by missions to attach one directly).
    void AttachObject(CanMagnet* load);
    // Lets go of everything that hangs on the magnet.
    void DettachObj();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<Aimant>& t);

    // The load share of a rope tension: the loads' mass over everything that hangs.
    static float LoadShare(float loadMass, float slingMass);

private:
    void LayOutRope();
    float SlingMass() const;
    wf::Rigidbody* myRigid = nullptr;
    wf::Rigidbody* heliRigid = nullptr;
    bool fallen = false;
    bool laidOut = false;
};

class CanMagnet : public wf::Component {
public:
    bool isConnect = false;
    bool isConnectedOnce = false;
    bool isInTrash = false;
    float countBeforeConnect = 0.f;
    float massFly = 8.f;
    float massGround = 80.f;
    bool canFlip = false;
    bool isFlip = false;
    wf::Color colorActive{0.3f, 1.f, 0.3f, 1.f};
    wf::Ptr<AIMain> myAi;
    wf::Ptr<wf::Transform> thisT;

    wf::Rigidbody* rigid() const;
    wf::FixedJoint* joint = nullptr;  // to the magnet while attached

    // The load a collider entering a drop zone belongs to, when it is one that has not been
    // delivered yet; it is marked delivered (it can never be grabbed again). Null otherwise.
    static CanMagnet* Deliver(wf::Collider* entering);
    // Shows (or stops showing) that the magnet's reach is over the load.
    void Highlight(bool on);
    // Strips a driven car down to a plain body: no driver, engine, wheels or sounds.
    void RemoveCarAIScript();
    // Tipped past 80 degrees of pitch or roll, from the load's up axis.
    static bool IsTipped(wf::Vec3 up);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<CanMagnet>& t);

private:
    void Paint(wf::Color c);
    std::vector<std::pair<wf::MeshRenderer*, wf::Color>> renderers_;
};
