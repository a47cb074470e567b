#include "game/missions/Aimant.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Config.h"
#include "game/missions/WreckMain.h"
#include "game/traffic/AIMain.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/WheelLighto.h"

using namespace wf;

namespace {
constexpr int kLoadLayer = 11;
constexpr int kReachLayer = 14;
constexpr const char* kLoadTag = "Aimant";
// Loads fall faster than gravity alone would take them, so they sit heavily once released.
constexpr float kFreeLoadExtraFall = 8.f;
// How fast the pull felt by the helicopter follows the rope's tension (1/s).
constexpr float kPullSmoothing = 10.f;
}  // namespace

// ------------------------------------------------------------------ the magnet

void Aimant::Reflect(TypeBuilder<Aimant>& t) {
    t.Field("firstJoin", &Aimant::firstJoin)
        .Field("ropeLinks", &Aimant::ropeLinks)
        .Field("ropeVisuals", &Aimant::ropeVisuals)
        .Field("linkLength", &Aimant::linkLength)
        .Field("heliLiftMass", &Aimant::heliLiftMass);
    t.Method("DettachObj", &Aimant::DettachObj);
}

void Aimant::Awake() {
    AttachedObj.clear();
    myRigid = GetComponent<Rigidbody>();
    if (GameObject* l = GameObject::Find("PlayerLadder")) Target = l->transform();
    if (GameObject* p = GameObject::Find("Player")) heliRigid = p->GetComponent<Rigidbody>();
    if (GameObject* g = GameObject::Find("GuiControl")) myGui = g->GetComponent<ManageGUI>();
}

void Aimant::Start() {
    if (Config::currentMISSION && Config::currentMISSION->Type == Config::typeWreck)
        if (GameObject* m = GameObject::Find("Mission")) myWreckMission = m->GetComponent<WreckMain>();
    LayOutRope();
}

// The rope hangs from the hook when the mission starts: laid along the ground behind the
// helicopter (it usually stands on its skids), each link at its rest distance from the last,
// so the joints start unstrained and the rope lifts off link by link on take-off.
void Aimant::LayOutRope() {
    if (laidOut || !Target || !firstJoin) return;
    laidOut = true;
    const Vec3 hook = Target->position() + Vec3(0.f, 0.2f, 0.f);
    Vec3 back = -Target->forward();
    back.y = 0.f;
    back = glm::length(back) > 1e-3f ? glm::normalize(back) : Vec3(0, 0, -1);
    auto place = [](Transform* t, Vec3 p, Quat q) {
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) {
            rb->SetPosition(p);
            rb->SetRotation(q);
            rb->SetVelocity(Vec3(0.f));
            rb->SetAngularVelocity(Vec3(0.f));
        }
        t->SetPosition(p);
        t->SetRotation(q);
    };
    place(firstJoin.get(), hook, Quat(1, 0, 0, 0));
    // Each link hangs straight down until it would reach the ground, then runs back along it;
    // a link's joint is at its local top (+y), so each link turns its +y to the one above.
    std::vector<Transform*> chain;
    for (auto& l : ropeLinks)
        if (l) chain.push_back(l->transform());
    chain.push_back(transform());
    Vec3 p = hook;
    for (Transform* t : chain) {
        Vec3 down = p - Vec3(0.f, linkLength, 0.f);
        RaycastHit hit;
        const float floorY = Physics::Raycast(p + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), hit, 200.f, 1 << 9,
                                              QueryTriggerInteraction::Ignore)
                                 ? hit.point.y + 0.35f
                                 : -1e9f;
        if (down.y < floorY) {
            // Along the ground: the rest of the link's length goes backwards.
            const float dy = std::max(0.f, p.y - floorY);
            const float run = std::sqrt(std::max(0.f, linkLength * linkLength - dy * dy));
            down = Vec3(p.x, floorY, p.z) + back * run;
        }
        const Vec3 up = p - down;
        const Quat q = glm::length(up) > 1e-4f ? glm::rotation(Vec3(0, 1, 0), glm::normalize(up)) : Quat(1, 0, 0, 0);
        place(t, down, q);
        p = down;
    }
}

float Aimant::LoadShare(float loadMass, float slingMass) {
    if (loadMass <= 0.f) return 0.f;
    return loadMass / (loadMass + std::max(0.f, slingMass));
}

float Aimant::SlingMass() const {
    float m = myRigid ? myRigid->mass : 0.f;
    for (auto& l : ropeLinks)
        if (l) m += l->mass;
    return m;
}

void Aimant::FixedUpdate() {
    if (!firstJoin) return;
    Rigidbody* top = firstJoin->gameObject()->GetComponent<Rigidbody>();
    if (Config::Step == Config::stepFinFailed) {
        // The mission is lost: magnet, rope and whatever hangs on them fall free.
        if (!fallen && top) {
            top->isKinematic = false;
            fallen = true;
        }
        loadPull = Vec3(0.f);
        return;
    }
    if (fallen && top) {
        top->isKinematic = true;
        fallen = false;
    }
    if (Target) {
        const Vec3 p = Target->position() + Vec3(0.f, 0.2f, 0.f);
        if (top) {
            top->MovePosition(p);
            top->MoveRotation(Target->rotation());
        } else {
            firstJoin->SetPosition(p);
            firstJoin->SetRotation(Target->rotation());
        }
    }
    // What the top link pulls on the hook; the loads' share of it weighs on the helicopter.
    Vec3 tension(0.f);
    if (!ropeLinks.empty() && ropeLinks.front())
        if (Joint* j = ropeLinks.front()->GetComponent<Joint>()) tension = -j->currentForce();
    float loadMass = 0.f;
    for (auto& o : AttachedObj)
        if (o)
            if (Rigidbody* rb = o->rigid()) loadMass += rb->mass;
    const Vec3 wanted = heliLiftMass > 0.f ? tension * LoadShare(loadMass, SlingMass()) / heliLiftMass : Vec3(0.f);
    const float k = std::min(1.f, kPullSmoothing * Time::fixedDeltaTime());
    loadPull += (wanted - loadPull) * k;
    if (heliRigid && glm::length(loadPull) > 1e-4f) heliRigid->AddForce(loadPull, ForceMode::Acceleration);
    Trace::Set("magnet.loads", int(AttachedObj.size()));
}

// The rope's look: one cylinder stretched between each pair of neighbouring links.
void Aimant::LateUpdate() {
    if (ropeVisuals.empty() || !firstJoin) return;
    std::vector<Vec3> pts;
    pts.push_back(firstJoin->position());
    for (auto& l : ropeLinks)
        if (l) pts.push_back(l->transform()->position());
    pts.push_back(transform()->position());
    for (size_t i = 0; i < ropeVisuals.size() && i + 1 < pts.size(); ++i) {
        Transform* v = ropeVisuals[i].get();
        if (!v) continue;
        const Vec3 a = pts[i], b = pts[i + 1];
        const Vec3 d = b - a;
        const float len = glm::length(d);
        v->SetPosition((a + b) * 0.5f);
        if (len > 1e-4f) {
            // The cylinder's axis is its local y.
            const Vec3 dir = d / len;
            v->SetRotation(glm::rotation(Vec3(0, 1, 0), dir));
        }
        Vec3 s = v->localScale();
        v->SetLocalScale({s.x, std::max(0.01f, len), s.z});
    }
}

void Aimant::OnCollisionEnter(const Collision& c) {
    GameObject* other = c.gameObject;
    if (!other || other->layer() != kLoadLayer || !other->CompareTag(kLoadTag)) return;
    if (CanMagnet* load = other->GetComponent<CanMagnet>()) AttachObject(load);
}

void Aimant::AttachObject(CanMagnet* load) {
    if (!load || load->isConnect || load->isInTrash || load->countBeforeConnect != 0.f) return;
    isMagnet = true;
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    load->isConnect = true;
    load->isConnectedOnce = true;
    load->Highlight(false);  // on the magnet it shows its own colours
    Rigidbody* rb = load->rigid();
    if (rb) rb->mass = load->massFly;
    if (load->myAi) {
        // A grabbed car stops being a driven vehicle for good.
        AIMain* ai = load->myAi.get();
        load->RemoveCarAIScript();
        ai->CarDestroy();
        load->myAi = nullptr;
    }
    if (rb && myRigid) {
        load->joint = load->gameObject()->AddComponent<FixedJoint>();
        load->joint->SetConnectedBody(myRigid);
    }
    if (Config::currentMISSION && Config::currentMISSION->Type == Config::typeWreck && myWreckMission)
        myWreckMission->AttachCar();
    AttachedObj.push_back(load);
}

void Aimant::DettachObj() {
    if (isMagnet) {
        if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
        for (auto& o : AttachedObj) {
            if (!o) continue;
            o->isConnect = false;
            o->countBeforeConnect = 1.f;
            if (Rigidbody* rb = o->rigid()) rb->mass = o->massGround;
            if (o->joint) {
                Destroy(o->joint);
                // The joint lets go now, not at the end of the frame.
                o->joint->SetEnabled(false);
                o->joint = nullptr;
            }
        }
    }
    isMagnet = false;
    AttachedObj.clear();
}

// ------------------------------------------------------------------ the loads

void CanMagnet::Reflect(TypeBuilder<CanMagnet>& t) {
    t.Field("massFly", &CanMagnet::massFly)
        .Field("massGround", &CanMagnet::massGround)
        .Field("canFlip", &CanMagnet::canFlip)
        .Field("colorActive", &CanMagnet::colorActive)
        .Field("myAi", &CanMagnet::myAi)
        .Field("isInTrash", &CanMagnet::isInTrash);
}

Rigidbody* CanMagnet::rigid() const { return GetComponent<Rigidbody>(); }

void CanMagnet::Awake() {
    thisT = transform();
    if (!myAi) myAi = GetComponent<AIMain>();
    for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true))
        renderers_.push_back({r, r->color});
}

bool CanMagnet::IsTipped(Vec3 up) {
    // Pitched or rolled past 80 degrees: its up axis more than 80 degrees off the vertical,
    // whichever way its Euler angles happen to be written.
    return up.y < std::cos(glm::radians(80.f));
}

void CanMagnet::Update() {
    countBeforeConnect = std::max(0.f, countBeforeConnect - Time::deltaTime());
    if (canFlip && !isFlip && !isConnect) {
        if (IsTipped(transform()->up())) {
            isFlip = true;
            Config::currentScore3 += 1;
        }
    }
}

void CanMagnet::FixedUpdate() {
    if (isConnect) return;
    if (Rigidbody* rb = rigid(); rb && !rb->isKinematic)
        rb->AddForce(Vec3(0.f, -kFreeLoadExtraFall, 0.f), ForceMode::Acceleration);
}

void CanMagnet::Paint(Color c) {
    for (auto& [r, original] : renderers_) {
        if (!r) continue;
        if (Material* m = r->material()) m->color = c.a < 0.f ? original : c;
    }
}

CanMagnet* CanMagnet::Deliver(Collider* other) {
    // The load's own body counts, not the wider volume that shows the magnet's reach.
    if (!other || other->isTrigger()) return nullptr;
    GameObject* g = other->attachedRigidbody() ? other->attachedRigidbody()->gameObject() : other->gameObject();
    if (g->layer() != kLoadLayer || !g->CompareTag(kLoadTag)) return nullptr;
    CanMagnet* load = g->GetComponent<CanMagnet>();
    if (!load || load->isInTrash) return nullptr;
    load->isInTrash = true;
    return load;
}

void CanMagnet::Highlight(bool on) { Paint(on ? colorActive : Color(1, 1, 1, -1)); }

void CanMagnet::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->layer() != kReachLayer || isConnect || isInTrash) return;
    Highlight(true);
}

void CanMagnet::OnTriggerExit(Collider* other) {
    if (!other || other->gameObject()->layer() != kReachLayer) return;
    Highlight(false);  // back to the load's own colours
}

void CanMagnet::OnCollisionEnter(const Collision& c) {
    if (!isConnectedOnce || !c.gameObject) return;
    const int layer = c.gameObject->layer();
    if (layer != kLoadLayer && layer != 9 && layer != 8) return;
    if (AudioSource* a = GetComponent<AudioSource>(); a && !a->isPlaying()) a->Play();
}

void CanMagnet::RemoveCarAIScript() {
    GameObject* go = gameObject();
    // The vehicle physics first: driver, engine, wheels.
    for (auto* c : go->GetComponentsInChildren<CarAIControlLighto>(true)) Destroy(c);
    for (auto* c : go->GetComponentsInChildren<CarControllerLighto>(true)) Destroy(c);
    for (auto* c : go->GetComponentsInChildren<WheelLighto>(true)) Destroy(c);
    for (auto* c : go->GetComponentsInChildren<WheelCollider>(true)) Destroy(c);
    // Then every other behaviour of the load but this one: what is left is a body with its
    // shapes and looks.
    for (auto& up : go->components()) {
        Component* c = up.get();
        if (c == this || dynamic_cast<Rigidbody*>(c) || dynamic_cast<Collider*>(c) || dynamic_cast<Renderer*>(c) ||
            dynamic_cast<MeshFilter*>(c) || dynamic_cast<AudioSource*>(c))
            continue;
        Destroy(c);
    }
    for (const char* child : {"CollidersWheels", "Audio"})
        if (Transform* t = transform()->Find(child)) t->gameObject()->SetActive(false);
    // The engine sound goes with the driver.
    if (AudioSource* a = GetComponent<AudioSource>()) a->Stop();
}

WF_COMPONENT(Aimant)
WF_COMPONENT(CanMagnet)
