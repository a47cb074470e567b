/*
 * Runs the firefighting mission from bucket to fires to landing pad. Water triggers set the
 * bucket's isWatter, the mission's Update turns that into the fill level FillwaterCL, and SecondBT
 * switches the release flag isVidange on and off. Each fire reads that flag while the reach zone
 * under the bucket touches it, and loses life until it is out. The mission recounts the fires
 * every frame and, when none burns, sends the player to the pad through missionPREOK. The bucket
 * must be deployed before it follows the hook, and the mission drives that step because the stowed
 * sling is inactive. A slow zone lowers the helicopter's top speed through the same mission
 * object.
 */
#include "game/missions/CanadairMain.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/gui/GUI.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/terrain/Terrain.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"

using namespace wf;

namespace {
// These are layer indices, not masks: trigger callbacks compare them directly, while raycasts must
// shift them, so layer 9 becomes 1 << 9 = 512.
constexpr int kLayerWater = 4;
constexpr int kLayerReach = 14;
constexpr int kLayerGround = 9;

// A null collider gives -1, which equals none of the layers above, so the trigger callbacks need
// no null check of their own.
int LayerOf(const Collider* c) { return c ? c->gameObject()->layer() : -1; }

// Returns the key of a help list, whose item 0 is the intro text. The village flag wins if both
// flags are set, and the forest is the fallback.
const char* HelpList(bool village, bool cars) {
    if (village) return "level_help_message_fire_village";
    if (cars) return "level_help_message_fire_cars";
    return "level_help_message_fire_forest";
}
}  // namespace

// ================================================================ CanadairMain

void CanadairMain::Reflect(TypeBuilder<CanadairMain>& t) {
    t.Base<MissionMain>();
    t.Field("myBucket", &CanadairMain::myBucket)
        .Field("myBeacon", &CanadairMain::myBeacon)
        .Field("isFireInVillage", &CanadairMain::isFireInVillage)
        .Field("isCarAccident", &CanadairMain::isCarAccident)
        .Field("WaterFall", &CanadairMain::WaterFall)
        .Field("audioWaterfall", &CanadairMain::audioWaterfall)
        .Field("JaugeWater", &CanadairMain::JaugeWater)
        .Field("JaugeFill", &CanadairMain::JaugeFill)
        .Field("CameraFirstPos", &CanadairMain::CameraFirstPos)
        .Field("waterLevel", &CanadairMain::waterLevel)
        .Field("waterLevelHeight", &CanadairMain::waterLevelHeight);
    // InvokeRepeating and CancelInvoke name writeFire by this same string, so a rename has to
    // change all of them together.
    t.Method("writeFire", &CanadairMain::writeFire);
    t.Method("missionPREOK", &CanadairMain::missionPREOK);
    t.Method("MissionOK", &CanadairMain::MissionOK);
    t.Method("SecondBT", &CanadairMain::SecondBT);
    t.Method("EnterSlowMode", &CanadairMain::EnterSlowMode);
    t.Method("ExitSlowMode", &CanadairMain::ExitSlowMode);
}

int CanadairMain::SecondButtonType() const { return Config::typeCanadair; }

// Looks for AllFire under the mission, then anywhere in the scene. Children without a CanadairFire
// are left out, so fireCount() is the number of real fires and not of child objects.
void CanadairMain::CollectFires() {
    allChildren.clear();
    Transform* all = transform()->Find("AllFire");
    if (!all)
        if (GameObject* g = GameObject::Find("AllFire")) all = g->transform();
    if (!all) return;
    for (Transform* child : all->children())
        if (auto* f = child->gameObject()->GetComponent<CanadairFire>()) allChildren.emplace_back(f);
}

void CanadairMain::Awake() {
    MissionMain::Awake();
    CollectFires();
    isFinnished = false;
    nbFireExtinguish = 0;
    // Values set in the content win; the lookups here only fill references that were left empty.
    // The search passes true because the bucket sits in a sling that starts inactive.
    if (!myBucket) myBucket = GetComponentInChildren<Bucket>(true);
    if (!myBeacon && beacon) myBeacon = beacon->gameObject();
    if (audioWaterfall) audioWaterfall->volume = kWaterfallVolume;
}

void CanadairMain::Start() {
    MissionMain::Start();
    // Remembers the normal top speed so that ExitSlowMode can restore it; 39 stands in when there
    // is no helicopter controller.
    initSpeedHeli = myCar ? myCar->FORWARD_MAXSPEED : 39.f;
    if (WaterFall) WaterFall->Stop();
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_get_water"), 0, false);

    // Gauge sizes scale with the screen ratio r. At r = 1 the frame is 150 wide, the fill at most
    // 135, and the fill keeps 8 from the right screen edge.
    const float r = Config::WidthRatio;
    const float w = 150.f * r;
    fillwaterMax = w - 15.f * r;
    fillwaterMin = 8.f * r;
    const Rect label = myWrite ? myWrite->labelRectLeft : Rect{};
    rectTexture = Rect{float(Screen::width()) - w, label.y + 2.f * label.height + 6.f * r, w, 18.f * r};
    rectTextureFill = Rect{rectTexture.x + fillwaterMin, rectTexture.y, 0.f, 18.f * r};

    StartCameraIntro();
    ShowWaterLevel();
}

void CanadairMain::StartCameraIntro() {
    StepIntro = true;
    const std::string first = FPLocalization::Item(HelpList(isFireInVillage, isCarAccident), 0);
    // The shot looks 2 m above the first fire, or above the mission's own position if there is
    // none. Without a CameraFirstPos the camera starts 12 m above that point and 20 m back on both
    // x and z.
    Vec3 look = allChildren.empty() || !allChildren.front() ? transform()->position()
                                                            : allChildren.front()->transform()->position();
    look += Vec3(0.f, 2.f, 0.f);
    Vec3 from = CameraFirstPos ? CameraFirstPos->position() : look + Vec3(-20.f, 12.f, -20.f);
    BeginIntro(from, look, first, 0.f, 0.5f);
    // Hidden for the length of the intro; OnIntroEnd shows it again.
    if (myBeacon) myBeacon->SetActive(false);
}

void CanadairMain::OnIntroEnd() {
    StepIntro = false;
    if (myBeacon) myBeacon->SetActive(true);
}

// Ends the release but leaves FillwaterCL alone, so water still in the bucket can be released
// later.
void CanadairMain::StopVidange() {
    isVidange = false;
    if (audioWaterfall) audioWaterfall->Pause();
    if (WaterFall) WaterFall->Stop();
}

void CanadairMain::Update() {
    // After a failure the release is stopped here, since the drain code below no longer runs and
    // would leave the sound and the falling water going. The repeating counter is cancelled for
    // the same reason.
    if (Config::Step == Config::stepFinFailed) {
        if (isVidange) StopVidange();
        CancelInvoke("writeFire");
        return;
    }
    MissionMain::Update();  // the intro

    const float dt = FrameTime();
    const bool inWater = myBucket && myBucket->isWatter;
    if (inWater && FillwaterCL < 1.f) {
        // The counter starts with the first dip, 5 s later and then every second. The flag is
        // never cleared, so refilling does not stack a second repeating call.
        if (!invokeOnce) {
            invokeOnce = true;
            InvokeRepeating("writeFire", 5.f, 1.f);
        }
        FillwaterCL = std::clamp(FillwaterCL + dt * kFillRate, 0.f, 1.f);
    }
    if (isVidange && FillwaterCL > 0.f) {
        FillwaterCL -= dt * kDrainRate;
        if (FillwaterCL <= 0.f) {
            FillwaterCL = 0.f;
            StopVidange();
        }
        // A release cannot go on in the water: dipping the bucket, or pressing the button while it
        // is dipped, ends it in this update.
        if (inWater) StopVidange();
    }

    // The count is rebuilt from zero each frame, so a fire cannot be counted twice. Null entries
    // count neither as out nor as burning. missionPREOK sets isFinnished, which keeps this block
    // from running again.
    if (!isFinnished) {
        int out = 0;
        bool above = false;
        bool burning = false;
        for (const Ptr<CanadairFire>& f : allChildren) {
            if (!f) continue;
            if (f->isLife <= 0.f) ++out;
            else burning = true;
            if (f->isPlayerIn) above = true;
        }
        nbFireExtinguish = out;
        // Is 1 while the reach zone touches at least one fire that is still alive, whether or not
        // water is falling.
        Config::currentScore2 = above ? 1.f : 0.f;
        if (!burning) missionPREOK();
    }
    ShowWaterLevel();
    Trace::Set("fire.water", FillwaterCL);
    Trace::Set("fire.out", nbFireExtinguish);
    Trace::Set("fire.count", fireCount());
    Trace::Set("fire.releasing", isVidange);
}

// Polls only until the bucket is deployed, and never unrolls the sling after a failure.
void CanadairMain::FixedUpdate() {
    if (myBucket && !myBucket->deployed && Config::Step != Config::stepFinFailed) myBucket->TryDeploy();
}

void CanadairMain::ShowWaterLevel() {
    if (!waterLevel) return;
    GameObject* g = waterLevel->gameObject();
    const bool show = FillwaterCL > 0.001f;
    if (g->activeSelf() != show) g->SetActive(show);
    if (!show) return;
    // The column's mesh is a metre tall around its middle: scaled to the fill, standing on the
    // bucket's floor.
    const float h = waterLevelHeight * FillwaterCL;
    // Scaling works around the middle, so the column is also moved to keep its base fixed. With
    // height 1.1 and half a fill, h is 0.55 and y is -0.55 + 0.275 = -0.275, which puts the base
    // at -0.55 as for any other fill.
    Vec3 s = waterLevel->localScale();
    s.y = h;
    waterLevel->SetLocalScale(s);
    Vec3 p = waterLevel->localPosition();
    p.y = -waterLevelHeight * 0.5f + h * 0.5f;
    waterLevel->SetLocalPosition(p);
}

// Toggles the release: a second press stops it and keeps the rest of the water.
void CanadairMain::SecondBT() {
    if (isVidange) {
        StopVidange();
        return;
    }
    if (FillwaterCL <= 0.f) return;  // an empty bucket has nothing to release
    if (audioWaterfall) audioWaterfall->Play();
    if (WaterFall) WaterFall->Play();
    isVidange = true;
}

// Writes a line such as "2 / 5" after the localized label, with the digits localized too once
// FPLocalization has an instance.
void CanadairMain::writeFire() {
    if (!myWrite) return;
    const std::string count = std::to_string(nbFireExtinguish) + " / " + std::to_string(fireCount());
    const std::string digits =
        FPLocalization::Instance ? FPLocalization::Instance->NumberToLocalizedString(count) : count;
    myWrite->ecrireTopLeft(FPLocalization::TS("msg_fire_ext") + " : " + digits, 0, true);
}

void CanadairMain::missionPREOK() {
    isFinnished = true;
    // Without this the repeating counter would soon overwrite the landing message, which uses the
    // same top-left text.
    CancelInvoke("writeFire");
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 2, true);
    if (myBeacon) myBeacon->SetActive(false);
    if (myWrite && endMission) myWrite->radarTarget = endMission->transform();
    if (myWarn) myWarn->setWarning(true);
}

void CanadairMain::MissionOK() { StarsFromScore(); }

// The SlowMode flag lets repeated calls through only once, so several colliders entering the zone
// show the message a single time.
void CanadairMain::EnterSlowMode() {
    if (isFinnished || SlowMode) return;
    SlowMode = true;
    if (myCar) {
        myCar->FORWARD_MAXSPEED = 15.f;
        myCar->ChangeAllMaxspeed();
    }
    // This line comes from the car-accident list whatever the mission's own list is.
    if (myWrite) myWrite->InstructionMsg(FPLocalization::Item("level_help_message_fire_cars", 1), 5.f, 0.3f);
}

void CanadairMain::ExitSlowMode() {
    if (isFinnished || !SlowMode) return;
    SlowMode = false;
    if (myCar) {
        // Restores the speed saved in Start, not a fixed number, so each helicopter gets its own
        // top speed back.
        myCar->FORWARD_MAXSPEED = initSpeedHeli;
        myCar->ChangeAllMaxspeed();
    }
}

void CanadairMain::OnGUI() {
    if (Config::Step != Config::stepInGame && Config::Step != Config::stepInGameButNotReady) return;
    if (myWrite && myWrite->isInstruction) return;
    const float r = Config::WidthRatio;
    const Rect label = myWrite ? myWrite->labelRectLeft : Rect{};
    // Under the last score line (the "above a fire" line comes second), never over it.
    const float bottom = myWrite && myWrite->scoreLinesBottom > 0.f ? myWrite->scoreLinesBottom : label.y + label.height;
    // The height is taken anew every frame because the score lines above can grow or vanish.
    rectTexture.y = bottom + 4.f * r;
    rectTextureFill.y = rectTexture.y;
    // The right edge stays put and the bar grows to the left. At r = 1 and half a fill it is 67.5
    // wide and starts 75.5 from the right screen edge. The frame is drawn after it and so lies on
    // top.
    rectTextureFill.width = fillwaterMax * FillwaterCL;
    rectTextureFill.x = float(Screen::width()) - fillwaterMin - rectTextureFill.width;
    GUI::DrawTexture(rectTextureFill, JaugeFill);
    GUI::DrawTexture(rectTexture, JaugeWater);
}

// ================================================================ CanadairFire

void CanadairFire::Reflect(TypeBuilder<CanadairFire>& t) {
    t.Field("isLife", &CanadairFire::isLife)
        .Field("timeToExtinguish", &CanadairFire::timeToExtinguish)
        .Field("effect1", &CanadairFire::effect1)
        .Field("smoke", &CanadairFire::smoke)
        .Field("colfire", &CanadairFire::colfire)
        .Field("myMain", &CanadairFire::myMain)
        .Field("snapToSurface", &CanadairFire::snapToSurface);
    t.Method("Extinguish", &CanadairFire::Extinguish);
}

void CanadairFire::Awake() {
    // In the usual layout the parent is AllFire and the grandparent is the mission; FindMain
    // covers fires placed elsewhere.
    if (!myMain) {
        Transform* p = transform()->parent();
        Transform* gp = p ? p->parent() : nullptr;
        if (gp) myMain = gp->gameObject()->GetComponent<CanadairMain>();
        if (!myMain) myMain = MissionMain::FindMain<CanadairMain>(this);
    }
    isPlayerIn = false;
    if (!colfire)
        if (Transform* c = transform()->Find("ColFire")) colfire = c->gameObject();
    if (snapToSurface) {
        // On whatever stands there: a roof, a wreck, else the ground (never under water).
        const Vec3 p = transform()->position();
        RaycastHit hit;
        float y = p.y;
        // The ray starts 120 m above the fire and is 400 m long, so it finds surfaces up to 280 m
        // below the placed point. Triggers are ignored, so that a zone's volume is not taken for a
        // roof. If nothing is hit the terrain height is used, and a result below 0 is raised to 0.
        if (Physics::Raycast(p + Vec3(0.f, 120.f, 0.f), Vec3(0.f, -1.f, 0.f), hit, 400.f, 1 << kLayerGround,
                             QueryTriggerInteraction::Ignore))
            y = hit.point.y;
        else if (Terrain* t = Terrain::activeTerrain())
            y = t->WorldHeight(p.x, p.z);
        transform()->SetPosition({p.x, std::max(y, 0.f), p.z});
    }
}

void CanadairFire::Start() { isLife = 1.f; }

// A fire that is already out ignores the reach zone, so it no longer counts as being under the
// bucket.
void CanadairFire::OnTriggerEnter(Collider* other) {
    if (LayerOf(other) == kLayerReach && isLife > 0.f) isPlayerIn = true;
}

void CanadairFire::OnTriggerExit(Collider* other) {
    if (LayerOf(other) == kLayerReach) isPlayerIn = false;
}

// Life runs from 1 to 0 over timeToExtinguish seconds of falling water. With 2.6 s, half a second
// takes off about 0.19. Progress is kept when the water stops, so a fire can be put out in several
// passes.
void CanadairFire::Update() {
    if (isPlayerIn && isLife > 0.f && myMain && myMain->isVidange) {
        isLife -= Time::deltaTime() / timeToExtinguish;
        Extinguish();
    }
}

// Does nothing while life remains, which lets Update call it after every loss. The sound plays
// from the mission's object, so switching off colfire does not cut it.
void CanadairFire::Extinguish() {
    if (isLife > 0.f) return;
    if (effect1) effect1->Stop();
    if (smoke) smoke->Stop();
    if (myMain)
        if (AudioSource* a = myMain->GetComponent<AudioSource>()) a->Play();
    if (colfire) colfire->SetActive(false);
    isPlayerIn = false;
}

// ================================================================ Bucket

void Bucket::Reflect(TypeBuilder<Bucket>& t) {
    t.Field("firstJoin", &Bucket::firstJoin)
        .Field("Target", &Bucket::Target)
        .Field("thisT", &Bucket::thisT)
        .Field("sling", &Bucket::sling)
        .Field("reach", &Bucket::reach)
        .Field("reachDrop", &Bucket::reachDrop)
        .Field("ropeLength", &Bucket::ropeLength)
        .Field("deployed", &Bucket::deployed);
    t.Method("Deploy", &Bucket::Deploy);
}

// Searches only while Target is unset, so it can be called again cheaply once the hook is found.
void Bucket::FindHook() {
    if (!Target)
        if (GameObject* l = GameObject::Find("PlayerLadder")) Target = l->transform();
}

void Bucket::Awake() {
    if (!thisT) thisT = transform();
    FindHook();
    newY = lastY = thisT->position().y;
}

void Bucket::TryDeploy() {
    FindHook();
    if (!deployed && HighEnough()) Deploy();
}

// Casts down from the hook for ropeLength + 4 and asks for more than ropeLength + 2 of room. With
// a rope of 8, a surface 9 m below refuses, one 11 m below allows, and no hit within 12 m counts
// as high enough. Without a hook the answer is no.
bool Bucket::HighEnough() const {
    if (!Target) return false;
    const Vec3 hook = Target->position();
    float ground = 0.f;
    RaycastHit hit;
    // What stands under the hook, water counting as its surface.
    if (Physics::Raycast(hook, Vec3(0.f, -1.f, 0.f), hit, ropeLength + 4.f,
                         (1 << kLayerGround) | (1 << kLayerWater), QueryTriggerInteraction::Collide))
        ground = hit.point.y;
    else
        return true;
    return hook.y - ground > ropeLength + 2.f;
}

void Bucket::Deploy() {
    if (deployed || !Target) return;
    deployed = true;
    GameObject* root = sling ? sling.get() : nullptr;
    if (root) {
        // The stowed rope is laid out hanging straight down from its top: put that top at the
        // hook, facing the way the helicopter faces, and let the bodies come alive there.
        Transform* rt = root->transform();
        const Vec3 top = firstJoin ? firstJoin->position() : rt->position();
        // The whole root is shifted so that firstJoin lands on the hook. If the top sits 8 above
        // the root and the hook point is at 20.2, the root goes to 12.2. The 0.2 lift matches the
        // one in Follow, so the top does not jump on its first step. The move comes before
        // SetActive so that the bodies start in place.
        const Vec3 offset = rt->position() - top;
        const Vec3 hook = Target->position() + Vec3(0.f, 0.2f, 0.f);
        rt->SetPosition(hook + offset);
        root->SetActive(true);
    }
    // The bucket's Awake may not have run while the sling was inactive, so thisT is filled here as
    // well. Both heights start equal, which reads as no movement.
    if (!thisT) thisT = transform();
    newY = lastY = thisT->position().y;
}

void Bucket::Follow() {
    if (firstJoin && Target) {
        const Vec3 p = Target->position() + Vec3(0.f, 0.2f, 0.f);
        // A body is moved through the physics step, so the joints hanging from it see a motion and
        // not a teleport; the plain transform is the fallback.
        if (Rigidbody* rb = firstJoin->gameObject()->GetComponent<Rigidbody>()) {
            rb->MovePosition(p);
            rb->MoveRotation(Target->rotation());
        } else {
            firstJoin->SetPosition(p);
            firstJoin->SetRotation(Target->rotation());
        }
    }
    if (reach) {
        // Only the position is set, so Follow does not pass the bucket's tilt on to the reach
        // zone.
        const Vec3 p = thisT->position() - Vec3(0.f, reachDrop, 0.f);
        if (Rigidbody* rb = reach->gameObject()->GetComponent<Rigidbody>()) rb->MovePosition(p);
        else reach->SetPosition(p);
    }
}

void Bucket::FixedUpdate() {
    if (!deployed) return;
    if (Config::Step != Config::stepFinFailed) {
        // Keeps the heights of the last two fixed steps; OnTriggerExit compares them to tell
        // rising from sinking.
        lastY = newY;
        newY = thisT->position().y;
        Follow();
        return;
    }
    // After a failure the top stops being kinematic and falls with the rest. The flag makes this
    // happen once.
    if (!released) {
        released = true;
        if (firstJoin)
            if (Rigidbody* rb = firstJoin->gameObject()->GetComponent<Rigidbody>()) rb->isKinematic = false;
    }
}

void Bucket::OnTriggerEnter(Collider* other) {
    if (LayerOf(other) == kLayerWater) isWatter = true;
}

void Bucket::OnTriggerExit(Collider* other) {
    // Leaving the trigger counts only while the bucket rises. Sinking out through the lower side
    // of the water volume keeps it marked as in the water.
    if (LayerOf(other) == kLayerWater && newY > lastY) isWatter = false;
}

// ================================================================ slow zone

void SlowModeCanadair::Reflect(TypeBuilder<SlowModeCanadair>& t) {
    t.Field("myMission", &SlowModeCanadair::myMission).Field("nbCol", &SlowModeCanadair::nbCol);
}

void SlowModeCanadair::Start() {
    if (!myMission)
        if (Transform* p = transform()->parent()) myMission = p->gameObject()->GetComponent<CanadairMain>();
    if (!myMission) myMission = MissionMain::FindMain<CanadairMain>(this);
}

void SlowModeCanadair::OnTriggerEnter(Collider* other) {
    if (!MissionMain::IsHelicopter(other)) return;
    nbCol += 1;
    if (myMission) myMission->EnterSlowMode();
}

void SlowModeCanadair::OnTriggerExit(Collider* other) {
    if (!MissionMain::IsHelicopter(other)) return;
    nbCol -= 1;
    // The zone is left when the last collider is out: with two inside, the first exit brings the
    // count to 1 and changes nothing, the second ends slow mode. Resetting to 0 keeps an unmatched
    // exit from leaving the count negative, which would spoil the next entry.
    if (nbCol <= 0) {
        if (myMission) myMission->ExitSlowMode();
        nbCol = 0;
    }
}

WF_COMPONENT(CanadairMain)
WF_COMPONENT(CanadairFire)
WF_COMPONENT(Bucket)
WF_COMPONENT(SlowModeCanadair)
WF_COMPONENT(CanadairStar)
