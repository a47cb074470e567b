/*
 * Moves animals over the terrain in the fixed step and scores what the helicopter does to them.
 * When herding, the mission measures its distance to the animals each frame and tells near ones to
 * run or snap; an animal that ends its route or is hit reports back, and the report that finds
 * them all out grades the flight and books the win. On the countdown missions the animals watch
 * the helicopter themselves and report hits only. Both missions keep the hits in
 * Config::currentScore, from which the stars are worked out. Perching birds run on their own and
 * affect no score.
 */
#include "game/missions/BirdExt.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "game/core/AnselUtils.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/screens/Write.h"

using namespace wf;

namespace {
std::string OneDecimal(double t) { return MissionMain::Decimals(t, 1); }
// True in the not-ready phase as well as in play, so radar and calls work before the start;
// clocks, hits and herd movement ask for stepInGame itself.
bool Flying() { return Config::Step == Config::stepInGame || Config::Step == Config::stepInGameButNotReady; }
// With no active terrain the fallback comes back; StepOnGround passes the present height, so the
// animal then stays level.
float GroundAt(float x, float z, float fallback) {
    if (Terrain* t = Terrain::activeTerrain()) return t->WorldHeight(x, z);
    return fallback;
}
// Signed turn (degrees, positive right) from a heading to face a point, and the flat distance.
void Bearing(const Transform* from, Vec3 goal, float& angle, float& distance) {
    Vec3 d = goal - from->position();
    d.y = 0.f;
    distance = glm::length(d);
    Vec3 f = from->forward();
    f.y = 0.f;
    // On top of the goal, or looking straight up or down, there is no flat direction to normalize.
    // The angle is then 0, and the distance is still valid for the caller.
    if (distance < 1e-4f || glm::length(f) < 1e-4f) {
        angle = 0.f;
        return;
    }
    f = glm::normalize(f);
    const Vec3 u = d / distance;
    // Facing +z with the goal towards +x gives atan2(1, 0), or 90 degrees, the same sense as a
    // growing yaw, so callers can add the result to a heading directly.
    angle = glm::degrees(std::atan2(f.z * u.x - f.x * u.z, f.x * u.x + f.z * u.z));
}
Animator* AnimatorIn(GameObject* g) {
    if (auto* a = g->GetComponent<Animator>()) return a;
    auto all = g->GetComponentsInChildren<Animator>(true);
    return all.empty() ? nullptr : all.front();
}
// Moves a body (kinematic) or the object forward on the ground by `step` metres and turns it.
void StepOnGround(Component* self, float step, float turnDeg) {
    Transform* t = self->transform();
    // Only yaw is carried over, which keeps the animal upright on slopes. The turn comes before
    // the step, so the move follows the new heading: at yaw 90 a step of 0.1 goes 0.1 along +x.
    const float yaw = t->eulerAngles().y + turnDeg;
    const Quat q = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0));
    Vec3 p = t->position() + q * Vec3(0, 0, step);
    p.y = GroundAt(p.x, p.z, p.y);
    if (auto* rb = self->GetComponent<Rigidbody>(); rb && rb->isKinematic) {
        rb->MovePosition(p);
        rb->MoveRotation(q);
    } else {
        t->SetPositionAndRotation(p, q);
    }
}
}  // namespace

// ---------------------------------------------------------------- BirdExt

void BirdExt::Reflect(TypeBuilder<BirdExt>& t) {
    t.Base<MissionMain>();
    t.Field("audioHurt", &BirdExt::audioHurt)
        .Field("audioOk", &BirdExt::audioOk)
        .Field("clip1", &BirdExt::clip1)
        .Field("clip2", &BirdExt::clip2)
        .Field("clip3", &BirdExt::clip3)
        .Field("succes", &BirdExt::succes);
    // These strings are the names given to Invoke below, so a renamed method has to change in both
    // places.
    t.Method("PlayWolf", &BirdExt::PlayWolf).Method("missionEnd", &BirdExt::missionEnd);
}

int BirdExt::Variant() { return Config::currentMISSION ? int(Config::currentMISSION->opt1) : 0; }

void BirdExt::Start() {
    MissionMain::Start();
    isFinished = false;
    nbWolfFind = 0;
    allChildren.clear();
    for (WolfOne* w : GetComponentsInChildren<WolfOne>(true)) allChildren.emplace_back(w);
    WriteCount();
    Invoke("PlayWolf", 2.f);
}

void BirdExt::WriteCount() {
    // The total of 5 is only text. The mission's end is decided in OneMore from the animals
    // collected in Start.
    const std::string head = Variant() == 1 ? "Find and frightens the 5 wolves : " : "Find and bring back the 5 sheep : ";
    if (myWrite) myWrite->ecrireTopLeft(head + std::to_string(nbWolfFind) + " / 5", 0, true);
}

// Each call books the next one at its end, so the early return also ends the chain once the
// mission is finished.
void BirdExt::PlayWolf() {
    if (!Flying() || isFinished) return;
    AudioSource* a = GetComponent<AudioSource>();
    if (a) {
        if (Variant() == 2) {
            const Res<AudioClip>* clips[] = {&clip1, &clip2, &clip3};
            if (const Res<AudioClip>& c = *clips[AnselUtils::nbRandom(3)]) a->SetClip(c.ptr);
        }
        a->Play();
    }
    Invoke("PlayWolf", 7.f + float(AnselUtils::nbRandom(5)));
}

void BirdExt::Update() {
    MissionMain::Update();
    if (!Flying() || isFinished) return;
    // refreshDist starts at 1, so the radar gets a target on the first flying frame and then about
    // once a second.
    refreshDist += FrameTime();
    bool radarFrame = false;
    if (refreshDist >= 1.f) {
        refreshDist = 0.f;
        radarFrame = true;
    }
    // Also the search limit: an animal 1000 or more away is not picked, and with nobody left to
    // herd the score below rests at 1000 / 1.8, about 556.
    float nearest = 1000.f;
    WolfOne* nearestAnimal = nullptr;
    const Vec3 heli = player ? player->position() : Vec3(0.f);
    for (auto& w : allChildren) {
        // A running animal is passed over, so the radar moves on to one that still needs herding.
        // Sheep of variant 2 clear isAlmostOut at each intermediate waypoint and come back into
        // the search.
        if (!w || w->isOut || w->isAlmostOut) continue;
        const float d = glm::distance(heli, w->transform()->position());
        if (d < nearest) {
            nearest = d;
            nearestAnimal = w.get();
        }
        // At a distance of 8 the animal runs, at 20 it snaps. This repeats every frame and relies
        // on the animal's own state checks to ignore calls it has already acted on.
        if (d < 10.f) w->GoNextCheck();
        else if (d < 25.f) w->Attack();
    }
    if (radarFrame && nearestAnimal && myWrite) {
        radarAnimal_ = nearestAnimal->transform();
        myWrite->radarTarget = radarAnimal_;
    }
    Config::currentScore2 = nearest / 1.8f;
    // Flying() lets the not-ready phase through, so it is excluded here to keep waiting time off
    // the clock.
    if (Config::Step != Config::stepInGameButNotReady) {
        mytime += FrameTime();
        Config::winScore = OneDecimal(mytime);
    }
    Trace::Set("herd.out", nbWolfFind);
}

void BirdExt::TouchObject() {
    if (Config::Step != Config::stepInGame || isFinished) return;
    if (myWrite) myWrite->ecrireTopLeft(Variant() == 1 ? "You have hurt a wolf !" : "You have hurt a sheep !", 1, true);
    if (audioHurt) audioHurt->Play();
    Config::currentScore += 1;
}

// Both limits are inclusive and one star is the least. With star3 = 0 and star2 = 2, no hurt
// animal gives 3 stars, two give 2 and three give 1.
int BirdExt::SheepStars(int hurt, float star3, float star2) {
    if (float(hurt) <= star3) return 3;
    if (float(hurt) <= star2) return 2;
    return 1;
}

// With star2 = 90, a time of 85.3 gives 3 stars if nothing was hurt and 2 otherwise; 90.1 gives 1
// either way.
int BirdExt::WolfStars(double t, int hurt, float star2) {
    if (t <= double(star2)) return hurt == 0 ? 3 : 2;
    return 1;
}

// Called for an animal that reached its end and for one that was hit, so both raise the count. The
// caller has to set isOut first, or the test below would still see it as herded and the last
// animal could not end the mission.
void BirdExt::OneMore() {
    nbWolfFind += 1;
    WriteCount();
    const bool allOut = std::all_of(allChildren.begin(), allChildren.end(), [](const Ptr<WolfOne>& w) { return !w || w->isOut; });
    if (!allOut || isFinished) {
        if (audioOk) audioOk->Play();
        return;
    }
    if (audioOk) {
        if (succes) audioOk->SetClip(succes.ptr);
        audioOk->Play();
    }
    // Stops Update from the next frame on, which would otherwise write the running time and
    // distance over the results set below.
    isFinished = true;
    Config::currentScore2 = -1;
    const OneMission* m = Config::currentMISSION;
    const int hurt = int(Config::currentScore);
    if (Variant() != 1) {
        if (myWrite) myWrite->ecrireTopLeft("Good !! The Sheep are in the farm", 2, false);
        Config::winNbStar = SheepStars(hurt, m ? m->star3 : 0.f, m ? m->star2 : 0.f);
        Config::winScore = std::to_string(hurt);
    } else {
        if (myWrite) myWrite->ecrireTopLeft("Good !! The Wolfs have left the property", 2, false);
        // Grading uses the same tenths the player is shown: 90.04 counts as 90.0 and still meets a
        // limit of 90. Ties go to the even tenth, so 12.25 becomes 12.2 and 12.75 becomes 12.8.
        const double t = std::nearbyint(double(mytime) * 10.0) / 10.0;
        Config::winNbStar = WolfStars(t, hurt, m ? m->star2 : 0.f);
        Config::winScore = OneDecimal(t);
    }
    Invoke("missionEnd", 3.5f);
}

// Runs 3.5 seconds after the last animal is out, and the step may have changed meanwhile, so the
// win is sent only if the game is still in play.
void BirdExt::missionEnd() {
    if (Config::Step == Config::stepInGame && manageMission) manageMission->SendMessage("WinMission");
}

// ---------------------------------------------------------------- WolfOne

void WolfCheck::Reflect(TypeBuilder<WolfCheck>& t) {
    // Waypoints form a chain through nextId, and one without a successor is the end of the route.
    // minDistanceOK is the flat distance at which an animal counts as having arrived.
    t.Field("nextId", &WolfCheck::nextId).Field("minDistanceOK", &WolfCheck::minDistanceOK);
}

void WolfOne::Reflect(TypeBuilder<WolfOne>& t) {
    t.Field("firstCheck", &WolfOne::firstCheck)
        .Field("MAXSPEED", &WolfOne::MAXSPEED)
        .Field("MAXTURN", &WolfOne::MAXTURN)
        .Field("myMission", &WolfOne::myMission);
}

void WolfOne::Awake() { anim_ = AnimatorIn(gameObject()); }

void WolfOne::Start() {
    if (!myMission) myMission = MissionMain::FindMain<BirdExt>(this);
    Anim(SheepOrWolfAnim("idle"), 0.f);
    stepAnim = 0;
    currentCheck = firstCheck;
    // The position is copied, so a waypoint moved later is not followed. An animal without a first
    // waypoint stays where it is.
    if (currentCheck) vGoal = currentCheck->transform()->position();
}

void WolfOne::Anim(const std::string& name, float fade) {
    if (!anim_) return;
    if (fade <= 0.f) anim_->Play(name);
    else anim_->CrossFade(name, fade);
}

// Not a pure lookup: asking for "run" also sets a sheep's MAXSPEED, so it must be called when the
// run really starts. Wolves keep the speed set on the component, and sheep, which do not snap,
// answer "attack" with their idle clip.
std::string WolfOne::SheepOrWolfAnim(const std::string& name) {
    const bool wolf = BirdExt::Variant() == 1;
    if (name == "idle") return wolf ? "idleLookAround" : "idle1";
    if (name == "attack") return wolf ? "standBite" : "idle1";
    if (name == "death") return "death";
    if (name == "run") {
        if (wolf) return "run";
        // GoNextCheck raises check before asking, so the first start is a run at 0.11. Later
        // starts, which happen only to sheep that stop at waypoints, are a walk at 0.05.
        if (check == 1) {
            MAXSPEED = 0.11f;
            return "run";
        }
        MAXSPEED = 0.05f;
        return "walk";
    }
    return name;
}

// Takes one fixed step towards the goal and returns the flat distance measured before it. Speeds
// are per step, so a different physics rate changes how fast the animals go.
float WolfOne::moveGo(Vec3 goal) {
    float angle = 0.f, dist = 0.f;
    Bearing(transform(), goal, angle, dist);
    // The speed falls off only near the goal: with MAXSPEED 0.11 the limit holds down to 0.11 * 45
    // = 4.95. The turn likewise runs at its full 0.5 degrees until the error is under 22.5.
    const float speed = std::clamp(dist / 45.f, -MAXSPEED, MAXSPEED);
    const float turn = std::clamp(angle / 45.f, -MAXTURN, MAXTURN);
    currentSpeedMove = glm::mix(currentSpeedMove, speed, std::clamp(Time::fixedDeltaTime() * 6.f, 0.f, 1.f));
    StepOnGround(this, currentSpeedMove, turn);
    return dist;
}

// Refuses only a runner or an animal that is out, so it also breaks off a snap. Without the check,
// each frame spent close would raise the leg count and restart the clip.
void WolfOne::GoNextCheck() {
    if (stepAnim == 2 || isOut) return;
    isAlmostOut = true;
    stepAnim = 2;
    check += 1;
    Anim(SheepOrWolfAnim("run"));
    currentSpeedMove = 0.f;
    if (BirdExt::Variant() == 2)
        if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
}

// Starts only from standing. While the helicopter stays in the outer ring, the snap repeats each
// time FixedUpdate has returned the animal to idle after 0.7 seconds.
void WolfOne::Attack() {
    if (stepAnim != 0) return;
    countTime = 0.f;
    stepAnim = 1;
    Anim(SheepOrWolfAnim("attack"));
    if (BirdExt::Variant() == 1)
        if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
}

void WolfOne::FixedUpdate() {
    if (Config::Step != Config::stepInGame || isOut) return;
    if (stepAnim == 2) {
        if (!currentCheck) return;
        if (moveGo(vGoal) < currentCheck->minDistanceOK) {
            if (currentCheck->nextId) {
                currentCheck = currentCheck->nextId;
                vGoal = currentCheck->transform()->position();
                // These sheep wait here until the helicopter comes close again. The other variants
                // stay in state 2 and go straight on to the new goal.
                if (BirdExt::Variant() == 2) {
                    stepAnim = 0;
                    Anim(SheepOrWolfAnim("idle"));
                    isAlmostOut = false;
                }
            } else {
                // Set before OneMore, which counts this animal among those that are out.
                isOut = true;
                stepAnim = 0;
                // A kinematic body is not pushed by contacts, so an arrived animal keeps its
                // place.
                if (auto* rb = GetComponent<Rigidbody>()) rb->isKinematic = true;
                Anim(SheepOrWolfAnim("idle"));
                if (myMission) myMission->OneMore();
            }
        }
    } else if (stepAnim == 1) {
        countTime += Time::fixedDeltaTime();
        if (countTime >= 0.7f) {
            stepAnim = 0;
            Anim(SheepOrWolfAnim("idle"));
        }
    }
}

// A hit animal also counts as out, so the mission can still be completed, though with the hit on
// the score. isOut stops its movement and any second hit.
void WolfOne::Death() {
    isOut = true;
    if (myMission) myMission->OneMore();
    if (anim_) {
        anim_->speed = 2.f;
        anim_->CrossFade("death", 0.1f);
    }
    // Keeps the body from tipping over while the death clip plays; constraints already set are
    // kept.
    if (auto* rb = GetComponent<Rigidbody>()) rb->constraints |= FreezeRotationX | FreezeRotationZ;
}

void WolfOne::OnCollisionEnter(const Collision& c) {
    if (Config::Step != Config::stepInGame || isOut || !c.gameObject || c.gameObject->layer() != 8) return;
    // The hit must be recorded before Death, because Death may report the last animal and OneMore
    // then grades from the score at once.
    if (myMission) myMission->TouchObject();
    Death();
}

// ---------------------------------------------------------------- BirdExtOne

void BirdExtOne::Reflect(TypeBuilder<BirdExtOne>& t) {
    t.Field("ID", &BirdExtOne::ID)
        .Field("firstCHECK", &BirdExtOne::firstCHECK)
        .Field("verylastCHECK", &BirdExtOne::verylastCHECK)
        .Field("birdSound", &BirdExtOne::birdSound)
        .Field("flySound", &BirdExtOne::flySound)
        .Field("MinDistance", &BirdExtOne::MinDistance)
        .Field("HauteurY", &BirdExtOne::HauteurY)
        .Field("RotateY", &BirdExtOne::RotateY);
}

void BirdExtOne::Anim(const std::string& name) {
    if (anim_) anim_->CrossFade(name, 0.15f);
}

void BirdExtOne::Start() {
    AnimStep = IdleStep = 0;
    hauteurOK = isOut = false;
    myCount = float(ID);
    // Spreads the first calls over the birds, as a call comes once the counter passes 6: bird 0
    // starts at 2 and waits 4 seconds, bird 1 starts at 4 and waits 2.
    myCounter = 2.f * float(ID) + 2.f;
    if (GameObject* p = GameObject::Find("Player")) heli_ = p->transform();
    anim_ = AnimatorIn(gameObject());
    audio_ = GetComponent<AudioSource>();
    if (anim_ && anim_->HasState("idle1")) anim_->Play("idle1", 0.f);
    // Remembered because flight sets the blend to 0.5; each perched call puts this value back.
    if (audio_) defaultPanLevel = audio_->spatialBlend;
    heading = transform()->eulerAngles().y;
}

// Puts the bird in flight, or leaves it perched when there is no goal. IdleStep changes meaning
// with AnimStep: perched it is 0 resting and 1 fidgeting, in flight 0 taking off, 1 cruising and 2
// landing.
void BirdExtOne::FlyTo(Transform* goal) {
    if (!goal) return;
    currentGoal = goal->position();
    hauteurOK = false;
    Anim("goToFly");
    AnimStep = 2;
    myCount = myCounter = 0.f;
    IdleStep = 0;
    ++takeOffs;
    if (audio_) {
        audio_->Stop();
        audio_->spatialBlend = 0.5f;
        if (flySound) {
            audio_->SetClip(flySound.ptr);
            audio_->Play();
        }
    }
}

void BirdExtOne::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    Transform* t = transform();
    if (AnimStep == 0) {
        myCounter += dt;
        myCount += dt;
        idleTime_ += dt;
        if (Flying() && myCounter > 6.f) {
            // Starting from -2 puts 8 seconds between calls.
            myCounter = -2.f;
            if (audio_ && !birdSound.empty()) {
                audio_->spatialBlend = defaultPanLevel;
                if (const auto& c = birdSound[size_t(AnselUtils::nbRandom(int(birdSound.size())))]) audio_->SetClip(c.ptr);
                audio_->Play();
            }
        }
        if (IdleStep == 1 && idleTime_ > 0.5f) {
            IdleStep = 0;
            idleTime_ = 0.f;
            Anim("idle1");
        } else if (IdleStep == 0 && idleTime_ > 6.1f) {
            IdleStep = 1;
            idleTime_ = 0.f;
            Anim(AnselUtils::nbRandom(2) == 0 ? "idle2" : "idle3");
        }
        if (heli_ && glm::distance(heli_->position(), t->position()) < MinDistance) {
            // The first alarm sends the bird by way of firstCHECK, later ones straight to
            // verylastCHECK. isOut stays set after landing so that the two can be told apart.
            if (!isOut) {
                isOut = true;
                FlyTo(firstCHECK.get());
            } else {
                FlyTo(verylastCHECK.get());
            }
        }
        return;
    }
    // Flying.
    if (IdleStep == 0) {
        myCount += dt;
        if (myCount > 0.6f) {
            IdleStep = 1;
            Anim("fly");
            vitesseZ = 35.f;
        } else {
            // Speed grows evenly from 0 to 35 over the 0.6 seconds of take-off: halfway, at 0.3,
            // it is 17.5.
            vitesseZ = myCount * 35.f / 0.6f;
        }
    } else if (IdleStep == 1 && lastDistanceXZ_ < 6.f) {
        // The goal is kept only as a position, so comparing positions tells which leg this is. At
        // the first point the bird flies on without landing if there is a second; the new goal
        // needs hauteurOK cleared, or the old height would be held.
        if (firstCHECK && glm::distance(currentGoal, firstCHECK->position()) < 0.01f && verylastCHECK) {
            currentGoal = verylastCHECK->position();
            hauteurOK = false;
        } else {
            myCount = 0.f;
            IdleStep = 2;
            Anim("landing");
            vitesseZ = 35.f;
        }
    }
    float a = 0.f, dist = 0.f;
    Bearing(t, currentGoal, a, dist);
    // The last stretch is closed by placing the bird exactly on the goal, level and with its
    // heading kept.
    if (IdleStep == 2 && dist < 1.f) {
        roll = 0.f;
        AnimStep = 0;
        myCount = 0.f;
        IdleStep = 0;
        Anim("idle1");
        t->SetPositionAndRotation(currentGoal, glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0)));
        // The cruise test reads the distance of the previous step, so it is reset to far away, or
        // the next flight could start with this landing's value.
        lastDistanceXZ_ = 1e9f;
        return;
    }
    lastDistanceXZ_ = dist;
    // The turn rate is fixed, not scaled to the error. At speed 35 and 40 degrees a second the
    // circle has a radius of about 50, too wide to close on a nearby goal, hence the direct
    // approach below 12.
    if (a < 0.f) {
        heading -= RotateY * dt;
        roll = std::fabs(roll + a) > 10.f ? roll + 70.f * dt : std::clamp(-a, 0.f, 30.f);
    } else {
        heading += RotateY * dt;
        roll = std::clamp(-a, -30.f, 0.f);
    }
    // Near the goal the bird comes straight in rather than circling it.
    if (dist < 12.f) heading += a;
    const Quat q = glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(roll), Vec3(0, 0, 1));
    // Moves along the heading alone, so banking does not bend the path. Capping the step at the
    // remaining distance prevents flying past the goal.
    Vec3 p = t->position() + glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0)) * Vec3(0, 0, std::min(vitesseZ * dt, dist));
    if (IdleStep == 0) {
        // Take-off climbs at 3 a second whatever the goal's height, about 1.8 in all; only then
        // does the bird make for that height.
        p.y += 3.f * dt;
    } else if (!hauteurOK) {
        const float dy = currentGoal.y - p.y;
        const float stepY = HauteurY * dt;
        // Snapping within one step's reach stops the bird from bobbing around the height, and the
        // flag then holds it until a new goal is set.
        if (std::fabs(dy) <= stepY) {
            p.y = currentGoal.y;
            hauteurOK = true;
        } else {
            p.y += stepY * (dy > 0.f ? 1.f : -1.f);
        }
    }
    t->SetPositionAndRotation(p, q);
}

// ---------------------------------------------------------------- SanglierMain

void SanglierMain::Reflect(TypeBuilder<SanglierMain>& t) {
    t.Base<MissionMain>();
    t.Field("Msg1", &SanglierMain::Msg1);
    t.Method("MissionOK", &SanglierMain::MissionOK).Method("missionFAILED", &SanglierMain::missionFAILED);
}

void SanglierMain::Start() {
    MissionMain::Start();
    Config::currentScore = 0;
    // Here opt1 is the countdown in seconds, not a variant as in the herding missions; without a
    // mission it is 60.
    mytime = Config::currentMISSION ? Config::currentMISSION->opt1 : 60.f;
    Config::winScore = OneDecimal(mytime);
    if (myWrite) myWrite->ecrireTopLeft(Msg1, 0, true);
    if (myWarn) myWarn->setWarning(true);
}

void SanglierMain::Update() {
    MissionMain::Update();
    if (Config::Step != Config::stepInGame) return;
    mytime -= FrameTime();
    if (mytime < 0.f) {
        // Clamped so that the result reads 0.0 and not a small negative time.
        mytime = 0.f;
        Config::winScore = OneDecimal(mytime);
        missionFAILED();
        return;
    }
    Config::winScore = OneDecimal(mytime);
}

void SanglierMain::missionFAILED() { Fail("Time is up..."); }

void SanglierMain::TouchObject() {
    if (Config::Step != Config::stepInGame) return;
    Config::currentScore += 1;
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
}

int SanglierMain::HitStars(int hits, float star3, float star2) { return BirdExt::SheepStars(hits, star3, star2); }

// Fills in stars and hits only, replacing the remaining time in winScore. It sends no win message,
// unlike BirdExt::missionEnd.
void SanglierMain::MissionOK() {
    const OneMission* m = Config::currentMISSION;
    const int hits = int(Config::currentScore);
    Config::winNbStar = HitStars(hits, m ? m->star3 : 0.f, m ? m->star2 : 0.f);
    Config::winScore = std::to_string(hits);
}

// ---------------------------------------------------------------- SanglierOne

void SanglierOne::Reflect(TypeBuilder<SanglierOne>& t) {
    t.Field("ID", &SanglierOne::ID)
        .Field("ActiveDist", &SanglierOne::ActiveDist)
        .Field("distActiveMesh", &SanglierOne::distActiveMesh)
        .Field("typeMoveSlow", &SanglierOne::typeMoveSlow)
        .Field("typeMoveFast", &SanglierOne::typeMoveFast)
        .Field("typeTurnCircle", &SanglierOne::typeTurnCircle)
        .Field("typeTurnZigZag", &SanglierOne::typeTurnZigZag)
        .Field("maxSpeed", &SanglierOne::maxSpeed)
        .Field("accMove", &SanglierOne::accMove)
        .Field("accRot", &SanglierOne::accRot)
        .Field("aRot", &SanglierOne::aRot)
        .Field("distMove", &SanglierOne::distMove);
}

void SanglierOne::Awake() {
    myMission = MissionMain::FindMain<SanglierMain>(this);
    if (GameObject* p = GameObject::Find("Player")) heli_ = p->transform();
    anim_ = AnimatorIn(gameObject());
    if (anim_ && anim_->HasState("idle1")) anim_->Play("idle1", 0.f);
    isActivate = isOnceActivate = isDead = false;
    distTotal = 0.f;
    // ShowMesh does nothing when the state already matches, so the flag is set to shown first to
    // make the hiding really happen.
    meshActive = true;
    ShowMesh(false);
}

void SanglierOne::ShowMesh(bool on) {
    if (meshActive == on) return;
    meshActive = on;
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true)) r->SetEnabled(on);
}

void SanglierOne::FixedUpdate() {
    // Counts from the beginning, not from when the animal sets off, so animals with equal settings
    // zigzag in step.
    gameTime_ += Time::fixedDeltaTime();
    if (!heli_) return;
    const Vec3 a = transform()->position(), h = heli_->position();
    // The sum of the two axis distances, ignoring height. It is never less than the straight
    // distance: 120 on both axes gives 240, though the helicopter is only about 170 away.
    const float d = std::fabs(a.x - h.x) + std::fabs(a.z - h.z);
    if (d < distActiveMesh) ShowMesh(true);
    else if (d > distActiveMesh) ShowMesh(false);
    // Placed after the mesh switch, so animals appear and vanish with distance before the start
    // and after their death too.
    if (Config::Step != Config::stepInGame || isDead) return;
    // isOnceActivate stays set, so an animal that has covered its distance does not set off again
    // when the helicopter returns.
    if (!isOnceActivate && d < ActiveDist) {
        isOnceActivate = isActivate = true;
        if ((typeMoveSlow || typeMoveFast) && anim_) anim_->CrossFade(typeMoveSlow ? "walk" : "run", 0.2f);
    }
    if (!isActivate) return;
    float turn = 0.f;
    // accRot has two roles: when circling it is the turn in degrees per step, so 0.1 closes a
    // circle in 3600 steps; in a zigzag it is how fast the sine runs, and aRot is the largest turn
    // per step.
    if (typeTurnCircle) turn = accRot;
    else if (typeTurnZigZag) turn = std::sin(gameTime_ * accRot) * aRot;
    float step = 0.f;
    if (typeMoveSlow || typeMoveFast) {
        // accMove is added per step, not per second. With both at the default 1, full speed comes
        // on the first step, and a distMove of 20 is exceeded on the 21st.
        vitesseXZ = std::clamp(vitesseXZ + accMove, -maxSpeed, maxSpeed);
        step = vitesseXZ;
        distTotal += vitesseXZ;
    }
    // Also called with a step of 0, so an animal with only a turn type set turns on the spot, and
    // without a move type it does not stop by distance.
    StepOnGround(this, step, turn);
    if ((typeMoveSlow || typeMoveFast) && distTotal > distMove) {
        isActivate = false;
        if (anim_) anim_->CrossFade("idle1", 0.2f);
    }
}

void SanglierOne::Death() {
    isActivate = false;
    isDead = true;
    if (anim_) {
        anim_->speed = 2.f;
        anim_->CrossFade("death", 0.1f);
    }
}

void SanglierOne::OnCollisionEnter(const Collision& c) {
    // isDead makes one animal cost one hit, however many contacts follow.
    if (Config::Step != Config::stepInGame || isDead || !c.gameObject || c.gameObject->layer() != 8) return;
    if (myMission) myMission->TouchObject();
    Death();
}

WF_COMPONENT(BirdExt)
WF_COMPONENT(WolfCheck)
WF_COMPONENT(WolfOne)
WF_COMPONENT(BirdExtOne)
WF_COMPONENT(SanglierMain)
WF_COMPONENT(SanglierOne)
