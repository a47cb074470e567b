/*
 * Flies the player helicopter, from pad inputs to engine, rotors, landing, crash and repair.
 * Update copies the sticks into raw commands; FixedUpdate smooths them in ManageInput and then
 * runs either the ground branch (engine start and stop) or the air branch (lift, thrust, turn,
 * strafe, tilt). Collision callbacks end in HandleContact, which chooses between a crash, a
 * landing and sparks using the speeds stored by the last fixed step. statusGround is the switch
 * between ground and air. After setCrash the flight code stands still until RepairRespawnHeli
 * brings the state back through InitHeli.
 */
#include "game/helicopter/HelicopterController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/audio/AudioSource.h"
#include "engine/terrain/Terrain.h"
#include "engine/core/Resources.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/core/CosSinFast.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"
#include "game/helicopter/HeliRotorController.h"
#include "game/helicopter/Ombre.h"
#include "game/helicopter/SparksEffect.h"
#include "game/controls/InputControls.h"

using namespace wf;

// A copy of IsCrashing that Update refreshes once a frame, so it can lag behind a crash that
// happens in a physics step.
bool HelicopterController::heliCrash = false;
// False after Awake, OnDisable and setCan; Update sets it again once waitTime has run out.
bool HelicopterController::canControl = false;
::InputControls* HelicopterController::sharedInput = nullptr;

namespace {
constexpr const char* kTagLanding = "Landing";
constexpr const char* kTagBody = "Body";
constexpr const char* kTagPale = "Pale";

// A null collider counts as not being part of the helicopter, so callers need no check of their
// own.
bool HasHeliTag(const Collider* c) {
    return c && (c->CompareTag(kTagLanding) || c->CompareTag(kTagBody) || c->CompareTag(kTagPale));
}

// Layers of solid objects that can crash the helicopter or be scraped.
bool IsSolidImpactLayer(int layer) {
    return layer == 9 || layer == 11 || layer == 16 || layer == 17 || layer == 25;
}
}  // namespace

HelicopterController::HelicopterController() = default;
HelicopterController::~HelicopterController() = default;

::InputControls* HelicopterController::InputControls() { return sharedInput; }

Rigidbody* HelicopterController::body() const { return rigid.get(); }

// ---------------------------------------------------------------- lifecycle

void HelicopterController::Awake() {
    delete sharedInput;  // the previous level's helicopter is gone with its scene
    // The leading :: is needed: inside this class the plain name InputControls means the static
    // accessor, which hides the type.
    sharedInput = new ::InputControls();
    sharedInput->Enable();
    waitTime = 0.5f;
    canControl = false;
    myOmbre = GetComponent<Ombre>();
    rigid = GetComponent<Rigidbody>();
    if (rigid) {
        // Flight, landing and crash all overwrite the body's drag values, so the authored ones are
        // remembered here for InitHeli and statusGround to put back.
        initDrag = rigid->drag;
        initAngularDrag = rigid->angularDrag;
    } else {
        Log::Error("HelicopterController on '{}': no Rigidbody, the helicopter cannot fly", gameObject()->name());
    }
    ApplyCenterOfMass();
    // The layers GroundRay may hit; whatever is outside this mask neither counts as ground
    // distance nor receives the shadow.
    layerMaskGun = 4624;
    // Stored as a positive number: gravity of -9.81 gives 9.81. SpeedEngine is measured on the
    // same scale, so an engine at baseGravity exactly carries a level helicopter.
    baseGravity = -Physics::gravity().y;
    missionsObject = GameObject::Find("Missions");
    cameraObject = GameObject::Find("Main Camera");
    // Squared once so that FixedUpdate can test the speed limit without a square root.
    // FORWARD_MAXSPEED must therefore have its final value before Awake.
    FORWARD_MAXSPEED_SQUARE = FORWARD_MAXSPEED * FORWARD_MAXSPEED;
    DetachDetailObjectClone.clear();
    if (SoundPale) SoundPale->volume = 0.3f;
    if (SoundStartStopCrash) SoundStartStopCrash->volume = 0.3f;
}

// Repeats the lookups that found nothing in Awake, since those objects may not have existed yet.
// InitHeli comes last because it resets the state that the first fixed step reads.
void HelicopterController::Start() {
    terrain = Terrain::activeTerrain();
    if (!missionsObject) missionsObject = GameObject::Find("Missions");
    if (!cameraObject) cameraObject = GameObject::Find("Main Camera");
    FindSkids();
    InitHeli();
}

// Collects the solid colliders tagged Landing, inactive ones included, with the distance from each
// centre to its underside in world units. KeepSkidsAboveTerrain skips those that are inactive at
// the time.
void HelicopterController::FindSkids() {
    skids.clear();
    for (Collider* c : GetComponentsInChildren<Collider>(true)) {
        if (c->isTrigger() || !c->CompareTag(kTagLanding)) continue;
        Skid s;
        s.collider = c;
        const Vec3 scale = c->transform()->lossyScale();
        // The underside is taken for an upright pose, without the helicopter's tilt. A box 0.2
        // high at a Y scale of 1.5 gives 0.15; a capsule uses its radius times the larger of the X
        // and Z scales. Other collider shapes keep the default of Skid.
        if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) s.bottom = cap->radius() * std::max(scale.x, scale.z);
        else if (auto* box = dynamic_cast<BoxCollider*>(c)) s.bottom = box->size().y * 0.5f * scale.y;
        else if (auto* sph = dynamic_cast<SphereCollider*>(c)) s.bottom = sph->radius() * scale.y;
        skids.push_back(s);
    }
}

// A thin skid meeting the terrain fast can pass through the heightfield's surface within one
// step; the helicopter then rests with its skids under the ground and the surface holds it
// down from above, so it can never take off again. Nothing may stand below the terrain:
// lift the helicopter back onto it.
void HelicopterController::KeepSkidsAboveTerrain() {
    if (!terrain || skids.empty()) return;
    // Only a skid whose middle went under the collision surface is stuck. The surface is found
    // by a ray from above, not by sampling the height map: the two differ by centimetres on a
    // slope, and lifting a skid that merely rests on the triangles would keep the helicopter
    // hovering over its pad for ever.
    float deficit = 0.f;
    // Two separate questions: sunk says that some skid's centre is under the surface, deficit is
    // the largest lift that any skid needs to have its underside on it.
    bool sunk = false;
    for (const Skid& s : skids) {
        if (!s.collider || !s.collider->gameObject()->activeInHierarchy()) continue;
        const Vec3 c = s.collider->transform()->TransformPoint(s.collider->LocalCenter());
        float ground = -Mathf::Infinity;
        // The ray starts 30 above the skid's centre and ends at its underside. All hits are taken,
        // because a roof or deck in between would otherwise hide the terrain; the highest terrain
        // hit counts.
        for (const RaycastHit& h : Physics::RaycastAll(c + Vec3(0.f, 30.f, 0.f), Vec3(0.f, -1.f, 0.f), 30.f + s.bottom,
                                                       Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
            if (h.collider && h.collider->gameObject()->GetComponent<Terrain>()) ground = std::max(ground, h.point.y);
        if (ground == -Mathf::Infinity) continue;
        sunk |= c.y < ground;
        deficit = std::max(deficit, ground - (c.y - s.bottom));
    }
    // With the ground at 10, a centre at 9.9 and a bottom of 0.15, the skid is sunk and the
    // deficit is 10 - 9.75 = 0.25, so the helicopter goes up by 0.25. With the centre at 10.1
    // nothing is moved, although the underside is 0.05 too low.
    if (!sunk || deficit <= 0.05f) return;
    transform()->SetPosition(transform()->position() + Vec3(0.f, deficit, 0.f));
    if (rigid) {
        Vec3 v = rigid->velocity();
        // Only the downward speed is removed, or the next step would push the skids straight back
        // through. A climb that has already begun is kept.
        if (v.y < 0.f) rigid->SetVelocity(Vec3(v.x, 0.f, v.z));
    }
}

void HelicopterController::OnDisable() {
    canControl = false;
    waitTime = 0.5f;
}

// The controls are switched off but not deleted; the next Awake does that, and until then
// InputControls() keeps returning this object.
void HelicopterController::OnDestroy() {
    if (sharedInput) sharedInput->Disable();
}

// Puts the helicopter into its parked state: engine off, smoothed pad commands cleared, no speed,
// no contacts. Start uses it for the first spawn and RepairRespawnHeli after a crash.
void HelicopterController::InitHeli() {
    // This only forgets the debris. RepairRespawnHeli has to destroy the objects before it calls
    // here, as their handles are lost afterwards.
    DetachDetailObjectClone.clear();
    groundBody = nullptr;
    EngineStatus = Engine_OFF;
    ForceStopEngine = false;
    SpeedEngine = 0.f;
    goalHeight = transform()->position().y;
    // Clearing this flag is what lets FixedUpdate run the flight code again after a crash.
    IsCrashing = false;
    CrashWater = false;
    if (SoundPale) SoundPale->Stop();
    if (SoundStartStopCrash) SoundStartStopCrash->Stop();
    hMove = Vec2(0.f);
    hStrafe = 0.f;
    hTurn = 0.f;
    hTilt = Vec2(0.f);
    if (rigid) {
        rigid->drag = initDrag;
        rigid->angularDrag = initAngularDrag;
        rigid->SetVelocity(Vec3(0.f));
        rigid->SetAngularVelocity(Vec3(0.f));
    }
    ApplyCenterOfMass();
    IsPaleContact = false;
    if (SparksEffects) SparksEffects->DesactiveSparks();
    SetProp(false);
    NbCollision = 0;
    // Also undoes ChangeBackwardMaxspeed, because the backward limit is derived afresh.
    ChangeAllMaxspeed();
}

// CenterMass gives its position relative to its parent, while the body expects one relative to
// itself, so CenterMass has to be a direct child of the helicopter's root.
void HelicopterController::ApplyCenterOfMass() {
    if (rigid && CenterMass) rigid->SetCenterOfMass(CenterMass->localPosition());
}

// ---------------------------------------------------------------- operations

void HelicopterController::SetForceReset() {
    NbCollision = 0;
    forceAltitude = forceForward = forceStrafe = forceRight = tempestRight = 0.f;
}

// Derives the handling from FORWARD_MAXSPEED. At 45 the accelerations are forward 90, turn 23.5,
// strafe 27 and altitude 23, the landing and crash limits are 27, and the strafe and backward
// limits 13.5. The floors help slow helicopters: at 20 the landing limit would be 12 and becomes
// 15, and the turn would be 10.4 and becomes 15.
void HelicopterController::ChangeAllMaxspeed() {
    const float M = FORWARD_MAXSPEED;
    CRASH_LAND_MAXSPEED = 17.f;
    LAND_MAXSPEED = std::max(0.6f * M, 15.f);
    CRASH_MAXSPEED = std::max(0.6f * M, 15.f);
    STRAFE_MAXSPEED = std::max(0.3f * M, 6.f);
    BACKWARD_MAXSPEED = 0.3f * M;
    FORWARD_ACC = M * 90.f / 45.f;
    TURN_ACC = std::max(15.f, M * 23.5f / 45.f);
    STRAFE_ACC = M * 27.f / 45.f;
    ALTITUDE_ACC = M * 23.f / 45.f;
}

void HelicopterController::ChangeBackwardMaxspeed() { BACKWARD_MAXSPEED = FORWARD_MAXSPEED; }

// Starts a mission in flight with the engine at full lift, so the helicopter does not sink while
// the engine would still be spinning up.
void HelicopterController::StartAir() {
    // Set to true on purpose: statusGround returns at once when nothing changes, and the take-off
    // work it does (constraints, tilt, props) is needed here.
    IsOnGround = true;
    groundBody = nullptr;
    EngineStatus = Engine_READY;
    SpeedEngine = baseGravity;
    if (SoundPale) SoundPale->Play();
    statusGround(false);
    goalHeight = transform()->position().y;
}

void HelicopterController::StopSounds() {
    if (SoundPale) SoundPale->Stop();
}

// Takes control away for half a second, whatever the name suggests; Update gives it back.
void HelicopterController::setCan() {
    canControl = false;
    waitTime = 0.5f;
}

// ---------------------------------------------------------------- every frame

void HelicopterController::Update() {
    if (Config::Step == Config::stepInGameButNotReady) Config::Step = Config::stepInGame;
    heliCrash = IsCrashing;
    if (!canControl) {
        // The countdown and the release are separate branches, so control returns one frame after
        // waitTime has reached zero or less.
        if (waitTime > 0.f) {
            waitTime -= Time::deltaTime();
        } else {
            waitTime = 0.f;
            canControl = true;
        }
    }
    ReadInputActions();
}

// Stores the sticks as they are, once per frame; several fixed steps may use the same reading.
// tempestRight is kept apart from forceRight so that this does not wipe it.
void HelicopterController::ReadInputActions() {
    if (!sharedInput) return;
    const Vec2 left = sharedInput->Player().LeftPad().ReadValueVec2();
    const Vec2 right = sharedInput->Player().RightPad().ReadValueVec2();
    forceAltitude = left.y;
    forceStrafe = left.x;
    forceForward = right.y;
    forceRight = right.x;
}

// ---------------------------------------------------------------- every fixed step

void HelicopterController::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    // A crashed helicopter is left to the physics. Only the fire is carried along with the centre
    // of mass, and the trace goes on so that the crash stays visible in it.
    if (IsCrashing) {
        if (!CrashWater && fireEffect && CenterMass) fireEffect->transform()->SetPosition(CenterMass->position());
        PublishTrace();
        return;
    }
    if (IsPaleContact && SparksEffects) SparksEffects->transform()->SetPosition(paleContactPos);
    KeepSkidsAboveTerrain();

    // Comes before the ground test because it may take off: statusGround(false) in there sends
    // this same step through the air branch.
    ManageInput(dt);

    if (IsOnGround) {
        SpeedTotal = 0.f;
        velocityAtSpeed = Vec3(0.f);
        // What the instruments and the crash test read is the real vertical speed, not the
        // one of the touchdown.
        SpeedAltitude = rigid ? rigid->velocity().y : 0.f;
        GroundSpeed = 0.f;
        EngineOnGround(dt);
        GroundingProcess();
        // Standing on a moving deck: the air drag works on the speed over the deck, so the
        // deck carries the helicopter instead of the drag pulling it off the back.
        const Vec3 deck = GroundVelocity();
        // Drag slows the body by velocity * drag, and this push turns that into (velocity - deck)
        // * drag. On a deck moving at 10 with a drag of 1.2, drag takes 12 and this gives 12 back,
        // so the helicopter rides along.
        if (rigid && deck != Vec3(0.f)) rigid->AddForce(deck * rigid->drag, ForceMode::Acceleration);
    } else {
        if (EngineStatus == Engine_READY) {
            // A take-off leaves the ground with the engine at idle, below the weight. The missing
            // part is added at 3 per second: from 8.01 to a gravity of 9.81 takes 0.6 s.
            if (SpeedEngine < baseGravity) SpeedEngine += 3.f * dt;
            if (SpeedEngine >= baseGravity) {
                SpeedEngine = baseGravity;
                EngineStatus = Engine_MAX;
            }
        }
        // Runs before MoveProcess, so the forward-speed share in the lift is the one measured in
        // the previous step.
        LiftProcess();
        MoveProcess(dt);
        StrafeProcess();
        TiltProcess(dt);
        // Impacts are judged by this stored velocity through SpeedRelativeTo, not by what the body
        // reports during the contact, when the collision may already have changed it.
        velocityAtSpeed = rigid ? rigid->velocity() : Vec3(0.f);
        SpeedTotal = Vector3::Magnitude(velocityAtSpeed);
        GroundSpeed = std::sqrt(velocityAtSpeed.x * velocityAtSpeed.x + velocityAtSpeed.z * velocityAtSpeed.z);
        // Buffeting is for slow flight only. Above the limit the last tilt offsets are not
        // cleared, and TiltProcess goes on adding them unchanged.
        if (SpeedTotal < LAND_MAXSPEED) TurbulanceProcess(dt);
    }

    ModelProcess();
    GroundRay();

    if (rigid) {
        // The speed limit holds over what the helicopter stands on.
        const Vec3 deck = IsOnGround ? GroundVelocity() : Vec3(0.f);
        const Vec3 v = rigid->velocity() - deck;
        // With a limit of 45, a deck moving at 10 and the body at 60 in the same direction, the
        // relative 50 is cut to 45 and the body ends at 55.
        if (Vector3::SqrMagnitude(v) > FORWARD_MAXSPEED_SQUARE)
            rigid->SetVelocity(deck + Vector3::Normalized(v) * FORWARD_MAXSPEED);
    }
    PublishTrace();
}

namespace {
// One smoothed command: rises toward the stick while the stick is held beyond it, otherwise
// falls by a fixed step toward zero (it is not snapped, so a released command hovers
// around zero by up to one step).
float StepCommand(float h, float stick, bool canRise, float dt, float rise, float fall) {
    // The command moves with the stick only while its size is below the stick's. With the stick at
    // 0.5 it climbs to about 0.5 and stays near it. After a reversal from 0.8 to -0.5 it first
    // falls to below 0.5 by the fixed step, then the stick takes over.
    if (stick != 0.f && canRise && -std::fabs(stick) < h && h < std::fabs(stick))
        h += dt * stick * rise;
    else
        h -= dt * fall * Mathf::Sign(h);
    return Mathf::Clamp(h, -1.f, 1.f);
}
}  // namespace

void HelicopterController::ManageInput(float dt) {
    // Holding the stick up walks through the start in separate steps: off to start, then
    // EngineOnGround brings it to ready at idle speed, and only then does it lift off. After a
    // landing it is idle, ready, lift-off. A stopping engine ignores the stick until it has
    // reached off.
    if (forceAltitude > 0.2f) {
        if (EngineStatus == Engine_OFF) {
            EngineStatus = Engine_START;
            PlayOneShot(audioStart);
        } else if (EngineStatus == Engine_IDLEGROUND) {
            EngineStatus = Engine_READY;
        } else if (EngineStatus == Engine_READY) {
            statusGround(false);
        }
    }
    const bool inAir = !IsOnGround;
    // While the pilot climbs or sinks, the height to hold follows the helicopter with a small
    // lead: at 50 with hAltitude 0.5 it is 50.5. Once the stick is released and the vertical speed
    // is 4 or less it stays fixed, and LiftProcess pulls toward it.
    if (inAir && (std::fabs(SpeedAltitude) > 4.f || forceAltitude != 0.f))
        goalHeight = transform()->position().y + hAltitude;

    // On the ground these three may not rise, so what is left of them after a landing fades
    // instead of turning into a push at the next take-off.
    hMove.y = StepCommand(hMove.y, forceForward, inAir, dt, FORWARD_INERTIE_ACC, FORWARD_INERTIE_ATT);
    hMove.x = StepCommand(hMove.x, forceRight + tempestRight, inAir, dt, TURN_INERTIE_ACC, TURN_INERTIE_ATT);
    hStrafe = StepCommand(hStrafe, forceStrafe, inAir, dt, STRAFE_INERTIE_ACC, STRAFE_INERTIE_ATT);

    // Altitude rises on the ground too, and twice as fast when reversing.
    if (forceAltitude != 0.f && -std::fabs(forceAltitude) < hAltitude && hAltitude < std::fabs(forceAltitude)) {
        float inc = dt * forceAltitude * ALTITUDE_INERTIE_ACC;
        // Going from a climb of 0.4 to full down, the command moves at double rate until it
        // crosses zero and at the normal rate after that, which makes catching a fall quicker.
        if (Mathf::Sign(hAltitude) != Mathf::Sign(forceAltitude)) inc *= 2.f;
        hAltitude += inc;
    } else {
        hAltitude -= dt * ALTITUDE_INERTIE_ATT * Mathf::Sign(hAltitude);
    }
    hAltitude = Mathf::Clamp(hAltitude, -1.f, 1.f);
}

void HelicopterController::EngineOnGround(float dt) {
    // The engine speed that START climbs to and a landed helicopter drops back to. With a gravity
    // of 9.81 and a share of 0.8 it is 7.85, reached from zero in about 1.6 s at 5 per second.
    const float idle = baseGravity * StatusEngineIdlePercent;
    switch (EngineStatus) {
        case Engine_STOP:
            if (SpeedEngine > 0.f) SpeedEngine -= 5.f * dt;
            // Also ends a stop that began with the engine already at 0, which would
            // otherwise never leave this state.
            if (SpeedEngine <= 0.f) {
                EngineStatus = Engine_OFF;
                SpeedEngine = 0.f;
            }
            break;
        case Engine_IDLEGROUND:
            // The max keeps the last step from going below idle, where nothing in this state would
            // bring it up again.
            if (SpeedEngine > idle) SpeedEngine = std::max(idle, SpeedEngine - 10.f * dt);
            break;
        case Engine_START:
            if (SpeedEngine < idle) SpeedEngine += 5.f * dt;
            // Reaching idle exactly counts too (a sum of steps can land on it).
            if (SpeedEngine >= idle) {
                EngineStatus = Engine_READY;
                SpeedEngine = idle;
                if (SoundPale) SoundPale->Play();
            }
            break;
        default: break;
    }
}

void HelicopterController::GroundingProcess() {
    // Adds a second weight along the helicopter's own down axis, which presses it into the surface
    // it stands on, a sloping one too.
    if (rigid) rigid->AddRelativeForce(Vec3(0.f, -baseGravity, 0.f), ForceMode::Acceleration);
}

void HelicopterController::LiftProcess() {
    if (!rigid) return;
    SpeedAltitude = Vector3::Dot(rigid->velocity(), Vector3::up);
    // With no command and the engine at baseGravity this just cancels the weight. With hAltitude
    // 1, ALTITUDE_ACC 23, gravity 9.81 and SpeedForward01 at 0.5 it is 23 + 9.81 + 6.5 = 39.31.
    // The force follows the body's up axis, so tilting turns part of it sideways.
    const float lift = ALTITUDE_ACC * hAltitude + SpeedEngine + SpeedForward01 * 13.f * Mathf::Sign(hAltitude);
    rigid->AddRelativeForce(Vec3(0.f, lift, 0.f), ForceMode::Acceleration);
    if (forceForward != 0.f || forceRight != 0.f) {
        // A spring toward goalHeight, used only while the forward or turn stick is held, since the
        // tilt then costs lift. Being 2 too low adds 6 upward.
        const float hold = (goalHeight - transform()->position().y) * 3.f;
        rigid->AddRelativeForce(Vec3(0.f, hold, 0.f), ForceMode::Acceleration);
    }
}

void HelicopterController::MoveProcess(float dt) {
    if (!rigid) return;
    const Vec3 v = rigid->velocity();
    const Vec3 fwd = transform()->forward();
    SpeedForward = Vector3::Dot(v, fwd);
    // The factor 1.1 makes it reach 1 a little early, at about 91% of the top speed: 30 out of 45
    // gives 0.73, 41 already gives 1.
    SpeedForward01 = Mathf::Clamp01(std::fabs(SpeedForward / FORWARD_MAXSPEED) * 1.1f);
    SpeedTurn = rigid->angularVelocity().y;

    // Drag goes from 1.2 to 2 when the forward stick passes 0.4 either way. ForceDrag is a floor
    // under both.
    rigid->drag = std::max(ForceDrag, std::fabs(forceForward) < 0.4f ? 1.2f : 2.f);

    // Forward flight weakens the turn. With turnTiltForcePercent 1.2 and full turn, half forward
    // blends 1 and 0.7 into 0.85, and full forward leaves 0.2. Flying backward gives a weight of 0
    // and leaves the turn whole.
    const float t = Mathf::Lerp(hMove.x, hMove.x * (turnTiltForcePercent - std::fabs(hMove.y)), std::max(0.f, hMove.y));
    hTurn = Mathf::Lerp(hTurn, TURN_ACC * t, dt * TURN_ACC);
    const float r = forceRight + tempestRight;
    // The stick sets the yaw rate at which the torque ends, so a half-held stick turns at about
    // half of TURN_MAXSPEED. A released stick gives no torque at all, and the angular drag stops
    // the turn.
    if (std::fabs(SpeedTurn) < TURN_MAXSPEED * std::fabs(r)) {
        // Multiplying by the mass makes heavy and light helicopters turn alike under
        // ForceMode::Force. Speed reduces the torque down to 45%: SpeedForward01 of 0.3 leaves
        // 0.7, and from 0.55 up it stays at 0.45.
        const float torque = hTurn * rigid->mass * Mathf::Clamp(1.f - SpeedForward01, 0.45f, 1.f);
        rigid->AddRelativeTorque(Vec3(0.f, torque, 0.f), ForceMode::Force);
    }

    const float a = std::fabs(forceForward);
    const float k = forceAltitude > 0.f ? 5.f : 3.f;
    // The stick scales the speed window in which thrust works. With limits of 45 and 13.5, half
    // stick and a full climb it runs from -6.75 to (45 - 5) * 0.5 = 20. Outside it only drag acts,
    // and with no stick the window is empty. The thrust has no Y part, so a lowered nose does not
    // drive the helicopter down.
    if (SpeedForward > -BACKWARD_MAXSPEED * a && SpeedForward < (FORWARD_MAXSPEED - forceAltitude * k) * a)
        rigid->AddForce(Vec3(fwd.x, 0.f, fwd.z) * hMove.y * FORWARD_ACC, ForceMode::Acceleration);
}

void HelicopterController::StrafeProcess() {
    if (!rigid) return;
    const Vec3 right = transform()->right();
    SpeedStrafe = Vector3::Dot(rigid->velocity(), right);
    // The limit looks at the sideways speed in either direction, so above it even a counter-strafe
    // has to wait until drag has slowed the slide.
    if (std::fabs(SpeedStrafe) < STRAFE_MAXSPEED)
        rigid->AddForce(Vec3(right.x, 0.f, right.z) * hStrafe * STRAFE_ACC, ForceMode::Acceleration);
}

void HelicopterController::TiltProcess(float dt) {
    // Strafing and turning lean the same way and add up; the clamp keeps both together within the
    // lean of a full turn.
    const float targetRoll = Mathf::Clamp(hStrafe * STRAFE_TILT_ACC + hMove.x * TURN_TILT_ACC, -TURN_TILT_ACC, TURN_TILT_ACC);
    hTilt.x = Mathf::Lerp(hTilt.x, targetRoll, dt);
    hTilt.y = Mathf::Lerp(hTilt.y, hMove.y * FORWARD_TILT_ACC, dt);
    // The yaw belongs to the physics torque and is passed through unchanged; pitch and roll are
    // written directly. That works because statusGround freezes the body's X and Z rotation in
    // flight.
    const float yaw = transform()->localEulerAngles().y;
    transform()->SetLocalEulerAngles(Vec3(hTilt.y + addTurbY, yaw, -hTilt.x + addTurbX));
}

void HelicopterController::TurbulanceProcess(float dt) {
    const float twoPi = Config::TwoPi;
    // Three phases at different rates, so that their sums do not repeat in an obvious rhythm. One
    // subtraction is enough to wrap them, as a fixed step adds far less than a full turn.
    countTurb1 += dt * 1.6f;
    countTurb2 += dt * 2.7f;
    countTurb3 += dt * 3.1f;
    if (countTurb1 > twoPi) countTurb1 -= twoPi;
    if (countTurb2 > twoPi) countTurb2 -= twoPi;
    if (countTurb3 > twoPi) countTurb3 -= twoPi;
    const float s1 = CosSinFast::Sine(countTurb1);
    const float s2 = CosSinFast::Sine(countTurb2);
    const float s3 = CosSinFast::Sine(countTurb3);
    if (rigid) rigid->AddForce(Vec3(0.f, (s1 + s3) * forceUp_turbulance, 0.f), ForceMode::Acceleration);
    // Each offset sums two sines and so reaches at most twice forceTurn_turbulance. In TiltProcess
    // addTurbX goes to the roll and addTurbY to the pitch.
    addTurbX = (s1 + s2) * forceTurn_turbulance;
    addTurbY = (s1 + s3) * forceTurn_turbulance;
}

void HelicopterController::ModelProcess() {
    SpeedPale = rotatePaleIdle + forceAltitude * rotatePaleForce;
    // Relies on the order of the engine states. Up to Engine_READY the rotor may not turn faster
    // than the engine allows: SpeedEngine 5 with rotatePaleStart 100 caps it at 500, so the blades
    // spin up and down with the engine.
    if (EngineStatus <= Engine_READY) {
        float s = SpeedEngine * rotatePaleStart;
        if (forceAltitude > 0.f) s += forceAltitude * rotatePaleForce;
        SpeedPale = std::min(SpeedPale, s);
    }
    if (MainRotorController) MainRotorController->SetRotarSpeed(SpeedPale);
    if (MainRotorController2) MainRotorController2->SetRotarSpeed(SpeedPale);
    if (SubRotorController) SubRotorController->SetRotarSpeed(rotatePale2Percent * SpeedPale);
    if (SoundPale) SoundPale->pitch = (Mathf::Clamp(SpeedPale / rotatePaleIdle + forceAltitude * 0.2f, 0.7f, 1.4f));
}

void HelicopterController::GroundRay() {
    RaycastHit hit;
    // The ray starts 1 above the pivot so that it does not begin under the surface when the
    // helicopter sits low. GroundDistance includes that 1: a pivot 10 above the ground reads 11.
    const Vec3 origin = transform()->position() + Vec3(0.f, 1.f, 0.f);
    if (Physics::Raycast(origin, Vector3::down, hit, 300.f, layerMaskGun)) {
        GroundDistance = hit.distance;
        const bool water = hit.collider && hit.collider->gameObject()->layer() == LayerWater;
        if (myOmbre) {
            if (water) myOmbre->RaycastWatter(hit);
            else myOmbre->RaycastMap(hit);
        }
    } else {
        GroundDistance = 300.f;
        if (myOmbre) myOmbre->RaycastNone(hit);
    }
    // Standing is reported as exactly 0, overriding the ray, whose result would still contain the
    // start offset and the gear's height.
    if (IsOnGround) GroundDistance = 0.f;
}

void HelicopterController::statusGround(bool onGround) {
    // Contacts and the stick ask for a state again and again; only a real change may run the
    // transition, or the tilt and the landing sound would restart each time.
    if (IsOnGround == onGround) return;
    IsOnGround = onGround;
    SetProp(!onGround);
    if (!onGround) {
        groundBody = nullptr;
        // TiltProcess writes pitch and roll itself in flight, so the physics must not turn those
        // two axes as well.
        if (rigid) rigid->constraints = FreezeRotationX | FreezeRotationZ;
        countTurb1 = countTurb2 = countTurb3 = 0.f;
        addTurbX = addTurbY = 0.f;
        const Vec3 e = transform()->localEulerAngles();
        // Takes the present attitude over as the starting tilt, so the first TiltProcess does not
        // snap the helicopter level. Euler angles can read 350 for a pitch of -10, hence the
        // signed form; the roll is negated because TiltProcess writes -hTilt.x.
        hTilt.y = AnselUtils::Angle180(e.x);
        hTilt.x = -AnselUtils::Angle180(e.z);
        if (rigid) rigid->angularDrag = initAngularDrag;
    } else {
        if (rigid) {
            // On the ground the physics may tilt the helicopter freely so that it settles on a
            // slope; the higher angular drag calms the rocking.
            rigid->constraints = RigidbodyConstraints_None;
            rigid->angularDrag = 2.f;
        }
        // A request that is used up by one landing: the engine then runs down to off in
        // EngineOnGround instead of staying at idle.
        if (ForceStopEngine) {
            ForceStopEngine = false;
            PlayOneShot(audioStop);
            EngineStatus = Engine_STOP;
            if (SoundPale) SoundPale->Stop();
        } else if (EngineStatus > 0) {
            EngineStatus = Engine_IDLEGROUND;
            if (SoundGroundHit) {
                SoundGroundHit->volume = Mathf::Clamp(SpeedAltitude / CRASH_LAND_MAXSPEED, 0.6f, 1.f);
                SoundGroundHit->Play();
            }
        }
    }
}

// Fast means flying: statusGround passes true on take-off, while landing, InitHeli and a crash
// pass false. The tail rotor keeps its own factor.
void HelicopterController::SetProp(bool fast) {
    if (PropFast) PropFast->SetActive(fast);
    if (PropFast2) PropFast2->SetActive(fast);
    if (PropSlow) PropSlow->SetActive(!fast);
    if (PropSlow2) PropSlow2->SetActive(!fast);
    const float coef = fast ? 1.f : CoefPaleTurnSlow;
    if (MainRotorController) MainRotorController->CoefPale4 = coef;
    if (MainRotorController2) MainRotorController2->CoefPale4 = coef;
}

// Start, stop and crash share one source, so a new clip replaces the one before it; a crash during
// the start sound is heard as the crash.
void HelicopterController::PlayOneShot(const Res<AudioClip>& clip) {
    if (!SoundStartStopCrash || !clip) return;
    SoundStartStopCrash->SetClip(clip.ptr);
    SoundStartStopCrash->Play();
}

void HelicopterController::PublishTrace() {
    const Vec3 p = transform()->position();
    Trace::Set("heli.EngineStatus", EngineStatus);
    Trace::Set("heli.IsOnGround", IsOnGround);
    Trace::Set("heli.IsCrashing", IsCrashing);
    Trace::Set("heli.x", p.x);
    Trace::Set("heli.height", p.y);
    Trace::Set("heli.z", p.z);
    Trace::Set("heli.yaw", transform()->eulerAngles().y);
    Trace::Set("heli.GroundDistance", GroundDistance);
    Trace::Set("heli.SpeedTotal", SpeedTotal);
    Trace::Set("heli.GroundSpeed", GroundSpeed);
    Trace::Set("heli.SpeedForward", SpeedForward);
    Trace::Set("heli.SpeedAltitude", SpeedAltitude);
    Trace::Set("heli.SpeedStrafe", SpeedStrafe);
    Trace::Set("heli.SpeedTurn", SpeedTurn);
    Trace::Set("heli.SpeedEngine", SpeedEngine);
    Trace::Set("heli.pitch", AnselUtils::Angle180(transform()->eulerAngles().x));
    Trace::Set("heli.roll", AnselUtils::Angle180(transform()->eulerAngles().z));
}

// ---------------------------------------------------------------- contacts

void HelicopterController::PickColliders(Collider*& mine, Collider*& other) {
    // Swaps the pair when the first collider is no helicopter part and the second carries a tag.
    // That tag can be a foreign one, so HandleContact still checks what it got.
    if (!HasHeliTag(mine) && other && !other->CompareTag("Untagged")) std::swap(mine, other);
}

Vec3 HelicopterController::GroundVelocity() const {
    return IsOnGround && groundBody ? groundBody->velocity() : Vec3(0.f);
}

float HelicopterController::SpeedRelativeTo(Vec3 platform) const {
    // On the ground SpeedTotal is 0 (standing still crashes nothing), as it always was.
    if (platform == Vec3(0.f) || IsOnGround) return SpeedTotal;
    // Flying at 20 over a deck that moves at 15 in the same direction counts as 5, which makes a
    // landing on it possible at any speed the deck has.
    return Vector3::Magnitude(velocityAtSpeed - platform);
}

Vec3 HelicopterController::PlatformVelocity(const Collider* other) const {
    Rigidbody* b = other ? other->attachedRigidbody() : nullptr;
    // The helicopter's own body is no platform; measured against itself, every impact would look
    // harmless.
    if (!b || b == rigid.get()) return Vec3(0.f);
    return b->velocity();
}

bool HelicopterController::IsLandingContact(Collider* heliSide, Collider* other, Vec3 point) const {
    if (!heliSide || !other) return false;
    if (other->gameObject()->layer() != LayerGround) return false;
    if (!heliSide->CompareTag(kTagLanding)) return false;
    if (IsOnGround) return false;
    // Written as a negated comparison so that a speed that is not a number is refused too.
    if (!(SpeedRelativeTo(PlatformVelocity(other)) < LAND_MAXSPEED)) return false;
    // Take-off needs a stick above 0.2 and landing one below it, so a helicopter that is just
    // lifting off is not put down again by the contact it still has.
    if (!(forceAltitude < 0.2f)) return false;
    if (other->CompareTag("Terrain")) {
        float ground = point.y;
        if (terrain) ground = terrain->WorldHeight(point.x, point.z);
        else if (auto* tc = dynamic_cast<TerrainCollider*>(other)) ground = tc->SampleHeight(point.x, point.z);
        // The skid can brush a steep slope while the helicopter hangs beside it. With the pivot at
        // 12 and the terrain at the contact at 8, the difference of 4 is over 3 and it does not
        // land.
        if (transform()->position().y - ground > 3.f) return false;
    }
    return true;
}

void HelicopterController::HandleContact(const Collision& c, bool isNew) {
    // Counted before any of the early returns, because OnCollisionExit takes one off for each
    // contact, whatever was decided here.
    if (isNew) NbCollision += 1;
    if ((isNew && IsCrashing) || c.contactCount() == 0) return;
    const ContactPoint& cp = c.GetContact(0);
    Collider* mine = cp.thisCollider;
    Collider* other = cp.otherCollider;
    PickColliders(mine, other);
    if (!mine || !other) return;
    const int otherLayer = other->gameObject()->layer();

    if (isNew) {
        if (!IsSolidImpactLayer(otherLayer)) return;
        // Landable ground that moves (a truck's or a boat's deck) is hit as hard as the speed
        // at which the two meet: met at its own speed it is a touchdown, not a crash. Loads
        // and obstacles are judged by the helicopter's own speed, as always.
        const Vec3 platform = otherLayer == LayerGround ? PlatformVelocity(other) : Vec3(0.f);
        // Tested before the landing, so a hard touch with the skids is a crash. Either limit is
        // enough: with 27 for the total and 17 for the vertical speed, a total of 20 that sinks at
        // 18 crashes. Standing helicopters have a total of 0 but are still judged by the vertical
        // part.
        if ((SpeedRelativeTo(platform) > CRASH_MAXSPEED || std::fabs(SpeedAltitude - platform.y) > CRASH_LAND_MAXSPEED) &&
            CanCrash) {
            setCrash();
            return;
        }
        if (mine->CompareTag(kTagLanding) && otherLayer == LayerGround) {
            // A refused landing is not lost: OnCollisionStay tries again on later steps, once the
            // helicopter is slower or the stick is lowered.
            if (IsLandingContact(mine, other, cp.point)) Land(other);
            return;
        }
        if ((mine->CompareTag(kTagPale) || mine->CompareTag(kTagBody)) && EngineStatus >= Engine_STOP) {
            IsPaleContact = true;
            // The sparks take their height from the rotor object when there is one, and from the
            // contact point otherwise.
            const float y = Pale1ColForSparks ? Pale1ColForSparks->position().y : cp.point.y;
            paleContactPos = Vec3(cp.point.x, y, cp.point.z);
            if (SparksEffects) SparksEffects->ActiveSparks();
        }
        return;
    }

    if (otherLayer == LayerGround && mine->CompareTag(kTagLanding)) {
        // While standing, the deck is looked up again on each contact, since the helicopter may
        // have slid from one moving body to another or onto fixed ground.
        if (IsLandingContact(mine, other, cp.point)) Land(other);
        else if (IsOnGround) groundBody = MovingBody(other);
    } else if (mine->CompareTag(kTagBody) ||
               (mine->CompareTag(kTagPale) && (otherLayer == LayerGround || otherLayer == 11))) {
        const float y = Pale1ColForSparks ? Pale1ColForSparks->position().y : cp.point.y;
        // Keeps the point up to date while the scrape lasts; FixedUpdate moves the sparks there.
        paleContactPos = Vec3(cp.point.x, y, cp.point.z);
    }
}

// Gives null for fixed ground and for the helicopter's own body, and GroundVelocity reads null as
// standing still.
Rigidbody* HelicopterController::MovingBody(const Collider* other) const {
    Rigidbody* b = other ? other->attachedRigidbody() : nullptr;
    return b == rigid.get() ? nullptr : b;
}

void HelicopterController::Land(Collider* on) {
    statusGround(true);
    groundBody = MovingBody(on);
}

void HelicopterController::OnCollisionEnter(const Collision& c) { HandleContact(c, true); }
void HelicopterController::OnCollisionStay(const Collision& c) { HandleContact(c, false); }

void HelicopterController::OnCollisionExit(const Collision& c) {
    // InitHeli and SetForceReset zero the counter while contacts may still be open, and their
    // exits must not take it below zero.
    if (NbCollision > 0) NbCollision -= 1;
    if (IsPaleContact && NbCollision == 0) {
        IsPaleContact = false;
        if (SparksEffects) SparksEffects->DesactiveSparks();
    }
}

void HelicopterController::OnTriggerEnter(Collider* other) {
    if (IsCrashing || !other) return;
    const int layer = other->gameObject()->layer();
    if (layer == LayerWater) {
        // Has to be set before setCrash, which uses it to choose between splash and fire. CanCrash
        // is not asked here: these triggers end the flight even when collisions cannot.
        CrashWater = true;
        setCrash();
    } else if (layer == 13) {
        setCrash();
    }
}

// ---------------------------------------------------------------- crash and repair

void HelicopterController::setCrash() {
    IsCrashing = true;
    SetProp(false);
    EngineStatus = Engine_OFF;
    if (rigid) {
        // Releases the pitch and roll that were frozen for flight, without which the spin below
        // could not tumble the wreck.
        rigid->constraints = RigidbodyConstraints_None;
        const float m = rigid->mass;
        rigid->AddRelativeTorque(Vec3(m * 300.f * AnselUtils::nbRandomSens(), 0.f, m * 300.f * AnselUtils::nbRandomSens()),
                                 ForceMode::Impulse);
    }
    if (SoundPale) SoundPale->Stop();
    ExplodeMesh();
    // FixedUpdate returns early from now on, so these zeros are what the trace shows until the
    // repair.
    SpeedForward = SpeedForward01 = SpeedTurn = SpeedStrafe = SpeedAltitude = SpeedTotal = SpeedEngine = SpeedPale = 0.f;
    GroundSpeed = 0.f;
    const Vec3 at = CenterMass ? CenterMass->position() : transform()->position();
    if (CrashWater) {
        if (!SplashEffect.empty()) if (auto* p = Resources::LoadPrefab(SplashEffect)) Instantiate(p, at, Quaternion::identity());
        if (rigid) {
            // The strong drag makes the wreck sink slowly instead of dropping through the water.
            rigid->drag = 7.f;
            rigid->angularDrag = 2.f;
        }
        if (!cameraObject) cameraObject = GameObject::Find("Main Camera");
        if (Write* w = cameraObject ? cameraObject->GetComponent<Write>() : nullptr) {
            // Filled in before LostMission is sent below, so the reason is already there when the
            // loss is handled.
            w->hasFailedExplication = true;
            w->failedExplication = FPLocalization::Instance ? FPLocalization::Instance->GetTS("failed_water") : "?";
        }
    } else {
        if (rigid) {
            rigid->angularDrag = 1.f;
            rigid->AddForce(Vector3::up * 5.f * rigid->mass, ForceMode::Impulse);
        }
        // The instance is kept so that FixedUpdate can move it with the wreck and
        // RepairRespawnHeli can remove it.
        if (!FireEffect.empty()) if (auto* p = Resources::LoadPrefab(FireEffect)) fireEffect = Instantiate(p, at, Quaternion::identity());
        PlayOneShot(audioCrash);
    }
    // The loss goes to the mission manager, which opens the lose screen; its retry or abort
    // repairs the helicopter (RepairRespawnHeli through PlayerMoveCopter2.Repair) and places it.
    if (!missionsObject) missionsObject = GameObject::Find("Missions");
    if (!missionsObject || !missionsObject->SendMessage("LostMission"))
        Log::Warn("HelicopterController: no mission manager on \"Missions\" takes the crash");
}

// Throws off copies of the detachable parts. The originals are only hidden, which lets
// RepairRespawnHeli show them again.
void HelicopterController::ExplodeMesh() {
    for (auto& part : DetachDetailObject) {
        if (!part) continue;
        Transform* t = part->transform();
        // Placed in the world without a parent, so the debris flies on its own instead of
        // following the wreck.
        GameObject* copy = Instantiate(part.get(), t->position(), t->rotation(), nullptr);
        if (!copy) continue;
        copy->SetName(part->name() + "(Debris)");
        DetachDetailObjectClone.push_back(copy);
        part->SetActive(false);
        Rigidbody* rb = copy->GetComponent<Rigidbody>();
        if (!rb) rb = copy->AddComponent<Rigidbody>();
        copy->AddComponent<BoxCollider>();
        rb->mass = 10.f;
        rb->drag = 1.f;
        // The random numbers are drawn one by one into locals because C++ does not fix the order
        // in which arguments are evaluated; this way each draw keeps its meaning with every
        // compiler.
        const int r10 = AnselUtils::nbRandom(10);
        const int r50a = AnselUtils::nbRandom(50);
        const int s1 = AnselUtils::nbRandomSens();
        const int s2 = AnselUtils::nbRandomSens();
        const int r50b = AnselUtils::nbRandom(50);
        const int s3 = AnselUtils::nbRandomSens();
        const int s4 = AnselUtils::nbRandomSens();
        const int s5 = AnselUtils::nbRandomSens();
        rb->AddForce(Vec3(0.f, 80.f + r10, 0.f), ForceMode::Impulse);
        // The added 20 favours the part's own forward direction: a draw of 30 gives 50 one way and
        // only -10 the other.
        rb->AddRelativeForce(Vec3(float(r50a * s1), 0.f, float(s2 * r50b + 20)), ForceMode::Impulse);
        rb->AddTorque(Vec3(30.f * s3, 30.f * s4, 30.f * s5), ForceMode::Impulse);
    }
}

// The way back from a crash: debris and fire are removed and the hidden parts shown. InitHeli
// comes last because it empties the debris list that the first loop needs. Placing the helicopter
// is left to the caller.
void HelicopterController::RepairRespawnHeli() {
    for (auto& c : DetachDetailObjectClone)
        if (c) Destroy(c.get());
    if (fireEffect) Destroy(fireEffect.get());
    fireEffect = nullptr;
    for (auto& o : DetachDetailObject)
        if (o) o->SetActive(true);
    InitHeli();
}

// ---------------------------------------------------------------- reflection

void HelicopterController::Reflect(TypeBuilder<HelicopterController>& t) {
    // ALTITUDE_ACC, FORWARD_ACC, TURN_ACC and STRAFE_ACC do not keep a value set through these
    // fields: Start runs InitHeli, and ChangeAllMaxspeed derives them from FORWARD_MAXSPEED. The
    // tilt and inertia values stay as set.
    t.Field("ALTITUDE_ACC", &HelicopterController::ALTITUDE_ACC);
    t.Field("FORWARD_ACC", &HelicopterController::FORWARD_ACC);
    t.Field("TURN_ACC", &HelicopterController::TURN_ACC);
    t.Field("STRAFE_ACC", &HelicopterController::STRAFE_ACC);
    t.Field("FORWARD_TILT_ACC", &HelicopterController::FORWARD_TILT_ACC);
    t.Field("TURN_TILT_ACC", &HelicopterController::TURN_TILT_ACC);
    t.Field("STRAFE_TILT_ACC", &HelicopterController::STRAFE_TILT_ACC);
    t.Field("turnTiltForcePercent", &HelicopterController::turnTiltForcePercent);
    t.Field("FORWARD_MAXSPEED", &HelicopterController::FORWARD_MAXSPEED);
    t.Field("TURN_MAXSPEED", &HelicopterController::TURN_MAXSPEED);
    t.Field("FORWARD_INERTIE_ACC", &HelicopterController::FORWARD_INERTIE_ACC);
    t.Field("TURN_INERTIE_ACC", &HelicopterController::TURN_INERTIE_ACC);
    t.Field("STRAFE_INERTIE_ACC", &HelicopterController::STRAFE_INERTIE_ACC);
    t.Field("ALTITUDE_INERTIE_ACC", &HelicopterController::ALTITUDE_INERTIE_ACC);
    t.Field("FORWARD_INERTIE_ATT", &HelicopterController::FORWARD_INERTIE_ATT);
    t.Field("TURN_INERTIE_ATT", &HelicopterController::TURN_INERTIE_ATT);
    t.Field("STRAFE_INERTIE_ATT", &HelicopterController::STRAFE_INERTIE_ATT);
    t.Field("ALTITUDE_INERTIE_ATT", &HelicopterController::ALTITUDE_INERTIE_ATT);
    t.Field("rotatePaleStart", &HelicopterController::rotatePaleStart);
    // Must not be zero, since ModelProcess divides by it for the pitch of the rotor sound.
    t.Field("rotatePaleIdle", &HelicopterController::rotatePaleIdle);
    t.Field("rotatePaleForce", &HelicopterController::rotatePaleForce);
    t.Field("rotatePale2Percent", &HelicopterController::rotatePale2Percent);
    t.Field("forceUp_turbulance", &HelicopterController::forceUp_turbulance);
    t.Field("forceTurn_turbulance", &HelicopterController::forceTurn_turbulance);
    t.Field("StatusEngineIdlePercent", &HelicopterController::StatusEngineIdlePercent);
    t.Field("CoefPaleTurnSlow", &HelicopterController::CoefPaleTurnSlow);
    // Has an effect only above 1.2, the lowest drag that MoveProcess uses in flight.
    t.Field("ForceDrag", &HelicopterController::ForceDrag);
    t.Field("CanCrash", &HelicopterController::CanCrash);
    t.Field("SoundPale", &HelicopterController::SoundPale);
    t.Field("SoundStartStopCrash", &HelicopterController::SoundStartStopCrash);
    t.Field("SoundGroundHit", &HelicopterController::SoundGroundHit);
    t.Field("audioStart", &HelicopterController::audioStart);
    t.Field("audioStop", &HelicopterController::audioStop);
    t.Field("audioCrash", &HelicopterController::audioCrash);
    t.Field("MainRotorController", &HelicopterController::MainRotorController);
    t.Field("MainRotorController2", &HelicopterController::MainRotorController2);
    t.Field("SubRotorController", &HelicopterController::SubRotorController);
    t.Field("CenterMass", &HelicopterController::CenterMass);
    t.Field("FireEffect", &HelicopterController::FireEffect);
    t.Field("SplashEffect", &HelicopterController::SplashEffect);
    t.Field("SparksEffects", &HelicopterController::SparksEffects);
    t.Field("Pale1ColForSparks", &HelicopterController::Pale1ColForSparks);
    t.Field("DetachDetailObject", &HelicopterController::DetachDetailObject);
    t.Field("PropSlow", &HelicopterController::PropSlow);
    t.Field("PropFast", &HelicopterController::PropFast);
    t.Field("PropSlow2", &HelicopterController::PropSlow2);
    t.Field("PropFast2", &HelicopterController::PropFast2);
    t.Method("SetForceReset", &HelicopterController::SetForceReset);
    t.Method("ChangeAllMaxspeed", &HelicopterController::ChangeAllMaxspeed);
    t.Method("ChangeBackwardMaxspeed", &HelicopterController::ChangeBackwardMaxspeed);
    t.Method("StartAir", &HelicopterController::StartAir);
    t.Method("StopSounds", &HelicopterController::StopSounds);
    t.Method("setCan", &HelicopterController::setCan);
    t.Method("RepairRespawnHeli", &HelicopterController::RepairRespawnHeli);
}

WF_COMPONENT(HelicopterController)
