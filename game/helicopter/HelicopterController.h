#pragma once
// Flight model of the player helicopter ("Player", layer 8): four stick values in -1..1 become
// smoothed commands, accelerations, a yaw torque and a directly set pitch and roll, once per
// fixed step. Also publishes the state the rest of the game reads (speeds, ground, engine,
// height above ground, crash flags) and takes the operations missions call.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf {
class Rigidbody;
class AudioSource;
class AudioClip;
class Collider;
class Terrain;
struct Collision;
struct RaycastHit;
}  // namespace wf

class HeliRotorController;
class Ombre;
class SparksEffect;
class InputControls;

class HelicopterController : public wf::Component {
public:
    // Engine states (EngineStatus). 0 is not used.
    static constexpr int Engine_OFF = -3;
    static constexpr int Engine_STOP = -2;
    static constexpr int Engine_IDLEGROUND = -1;
    static constexpr int Engine_START = 1;
    static constexpr int Engine_READY = 2;
    static constexpr int Engine_MAX = 3;

    // Physics layers and masks this component relies on.
    static constexpr int LayerWater = 4;
    static constexpr int LayerPlayer = 8;
    static constexpr int LayerGround = 9;
    static constexpr int LayerGroundRay = 12;

    // ---- tuning (constructor defaults; per model in its template) ----
    float ALTITUDE_ACC = 23.f;       // recomputed by ChangeAllMaxspeed
    float FORWARD_ACC = 90.f;        // recomputed
    float TURN_ACC = 22.f;           // recomputed
    float STRAFE_ACC = 30.f;         // recomputed
    float FORWARD_TILT_ACC = 16.f;
    float TURN_TILT_ACC = 30.f;
    float STRAFE_TILT_ACC = 15.f;
    float turnTiltForcePercent = 2.f;
    float FORWARD_MAXSPEED = 39.f;
    float TURN_MAXSPEED = 0.8f;

    float FORWARD_INERTIE_ACC = 1.2f;
    float TURN_INERTIE_ACC = 3.f;
    float STRAFE_INERTIE_ACC = 3.f;
    float ALTITUDE_INERTIE_ACC = 1.f;
    float FORWARD_INERTIE_ATT = 1.5f;
    float TURN_INERTIE_ATT = 3.f;
    float STRAFE_INERTIE_ATT = 3.f;
    float ALTITUDE_INERTIE_ATT = 3.f;

    float rotatePaleStart = 73.f;
    float rotatePaleIdle = 1100.f;
    float rotatePaleForce = 400.f;
    float rotatePale2Percent = 2.f;
    float forceUp_turbulance = 0.6f;
    float forceTurn_turbulance = 0.5f;
    float StatusEngineIdlePercent = 0.5f;
    float CoefPaleTurnSlow = 1.f;
    float ForceDrag = 0.f;
    bool CanCrash = true;

    // ---- scene references ----
    wf::Ptr<wf::AudioSource> SoundPale;            // rotor loop
    wf::Ptr<wf::AudioSource> SoundStartStopCrash;  // one-shots
    wf::Ptr<wf::AudioSource> SoundGroundHit;
    wf::Res<wf::AudioClip> audioStart, audioStop, audioCrash;
    wf::Ptr<HeliRotorController> MainRotorController;
    wf::Ptr<HeliRotorController> MainRotorController2;  // optional
    wf::Ptr<HeliRotorController> SubRotorController;    // tail
    wf::Ptr<wf::Transform> CenterMass;
    std::string FireEffect;    // template names of the crash effects
    std::string SplashEffect;
    wf::Ptr<SparksEffect> SparksEffects;
    wf::Ptr<wf::Transform> Pale1ColForSparks;
    std::vector<wf::Ptr<wf::GameObject>> DetachDetailObject;
    wf::Ptr<wf::GameObject> PropSlow, PropFast, PropSlow2, PropFast2;

    // ---- published state ----
    float SpeedForward = 0.f;
    float SpeedForward01 = 0.f;
    float SpeedTurn = 0.f;
    float SpeedStrafe = 0.f;
    float SpeedAltitude = 0.f;
    float SpeedTotal = 0.f;
    float GroundSpeed = 0.f;  // horizontal speed over the ground (what the instruments show); 0 on the ground
    float SpeedEngine = 0.f;
    float SpeedPale = 0.f;
    bool IsOnGround = true;
    bool IsCrashing = false;
    bool CrashWater = false;
    int EngineStatus = Engine_OFF;
    bool ForceStopEngine = false;
    float GroundDistance = 0.f;
    bool IsPaleContact = false;
    // The moving body the skids stand on (a truck's or a boat's deck); null on the still ground
    // and in the air. Landing, crash and ground drag are reckoned relative to its velocity.
    wf::Ptr<wf::Rigidbody> groundBody;

    // The four stick values, -1..1 (written by the input route every frame).
    float forceAltitude = 0.f, forceForward = 0.f, forceStrafe = 0.f, forceRight = 0.f;
    float tempestRight = 0.f;  // extra turn from storms, added to forceRight where turning
    wf::Vec2 hMove{0.f};       // smoothed turn (x) and forward (y) commands
    float FORWARD_MAXSPEED_SQUARE = 0.f;
    wf::Ptr<wf::Terrain> terrain;  // the active terrain, taken at start
    float waitTime = 0.f;
    int NbCollision = 0;

    // ---- class-wide ----
    static bool heliCrash;
    static bool canControl;
    static ::InputControls* InputControls();  // the shared input-action wrapper (may be null)

    HelicopterController();
    ~HelicopterController() override;

    // ---- operations ----
    void SetForceAltitude(float force) { forceAltitude = force; }
    void SetForceForward(float force) { forceForward = force; }
    void SetForceRight(float force) { forceRight = force; }
    void SetForceStrafe(float force) { forceStrafe = force; }
    void SetForceReset();
    void ChangeAllMaxspeed();
    void ChangeBackwardMaxspeed();
    void StartAir();
    void StopSounds();
    void setCan();
    void RepairRespawnHeli();
    void InitHeli();
    const std::vector<wf::Ptr<wf::GameObject>>& debris() const { return DetachDetailObjectClone; }

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    void OnCollisionStay(const wf::Collision& c) override;
    void OnCollisionExit(const wf::Collision& c) override;
    void OnTriggerEnter(wf::Collider* other) override;

    // ---- read-only views for tests, instruments and tools ----
    float hStrafeValue() const { return hStrafe; }
    float hAltitudeValue() const { return hAltitude; }
    float hTurnValue() const { return hTurn; }
    wf::Vec2 hTiltValue() const { return hTilt; }
    float goalHeightValue() const { return goalHeight; }
    float baseGravityValue() const { return baseGravity; }
    float strafeMaxSpeed() const { return STRAFE_MAXSPEED; }
    float backwardMaxSpeed() const { return BACKWARD_MAXSPEED; }
    float landMaxSpeed() const { return LAND_MAXSPEED; }
    float crashLandMaxSpeed() const { return CRASH_LAND_MAXSPEED; }
    float crashMaxSpeed() const { return CRASH_MAXSPEED; }
    wf::Rigidbody* body() const;
    // The level's input actions (null before a helicopter was created).
    static ::InputControls* SharedInput() { return sharedInput; }

    // Velocity of what the skids stand on (zero on the still ground and in the air).
    wf::Vec3 GroundVelocity() const;
    // The speed of the last step relative to a platform moving at `platform` (SpeedTotal for a
    // platform at rest).
    float SpeedRelativeTo(wf::Vec3 platform) const;
    // Velocity of the body a collider belongs to, zero when it is static or the helicopter's own.
    wf::Vec3 PlatformVelocity(const wf::Collider* other) const;

    // The landing rule for one contact (helicopter-side collider already picked).
    bool IsLandingContact(wf::Collider* heliSide, wf::Collider* other, wf::Vec3 point) const;
    // Picks (helicopter side, other side) of a contact pair.
    static void PickColliders(wf::Collider*& mine, wf::Collider*& other);

    static void Reflect(wf::TypeBuilder<HelicopterController>& t);

private:
    float STRAFE_MAXSPEED = 12.f;
    float BACKWARD_MAXSPEED = 12.f;
    float LAND_MAXSPEED = 13.f;
    float CRASH_LAND_MAXSPEED = 13.f;
    float CRASH_MAXSPEED = 25.f;
    wf::Vec3 velocityAtSpeed{0.f};  // the velocity SpeedTotal was measured from

    float hStrafe = 0.f, hAltitude = 0.f, hTurn = 0.f;
    wf::Vec2 hTilt{0.f};  // x: roll (applied negated), y: pitch, degrees
    float goalHeight = 0.f;
    float baseGravity = 15.f;
    float countTurb1 = 0.f, countTurb2 = 0.f, countTurb3 = 0.f;
    float addTurbX = 0.f, addTurbY = 0.f;
    float initDrag = 0.f, initAngularDrag = 0.f;
    int layerMaskGun = 4624;  // layers 4, 9 and 12
    wf::Ptr<wf::GameObject> fireEffect;
    wf::Vec3 paleContactPos{0.f};
    wf::Ptr<wf::Rigidbody> rigid;
    wf::Ptr<Ombre> myOmbre;
    wf::Ptr<wf::GameObject> missionsObject;  // "Missions" (mission manager)
    wf::Ptr<wf::GameObject> cameraObject;    // "Main Camera" (text layer)
    std::vector<wf::Ptr<wf::GameObject>> DetachDetailObjectClone;
    // The skids' colliders ("Landing"), with the depth of their lowest point below their centre.
    struct Skid {
        wf::Ptr<wf::Collider> collider;
        float bottom = 0.f;
    };
    std::vector<Skid> skids;

    static ::InputControls* sharedInput;  // owned; one per level

    void ReadInputActions();
    void ManageInput(float dt);
    void EngineOnGround(float dt);
    void GroundingProcess();
    void LiftProcess();
    void MoveProcess(float dt);
    void StrafeProcess();
    void TiltProcess(float dt);
    void TurbulanceProcess(float dt);
    void ModelProcess();
    void GroundRay();
    void statusGround(bool onGround);
    void SetProp(bool fast);
    void ApplyCenterOfMass();
    void FindSkids();
    void KeepSkidsAboveTerrain();
    void PublishTrace();
    void PlayOneShot(const wf::Res<wf::AudioClip>& clip);
    void HandleContact(const wf::Collision& c, bool isNew);
    void Land(wf::Collider* on);
    wf::Rigidbody* MovingBody(const wf::Collider* other) const;
    void setCrash();
    void ExplodeMesh();

    friend class HelicopterControllerProbe;  // test access
};
