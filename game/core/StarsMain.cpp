/*
 * Runs the collectable stars of a flight map. Touching an available star stores its flag and
 * passes its position to the parent StarsMain, which raises the map's count, shows a message,
 * plays the effect and sound and adds to Config::STARS. Outside missions the parent also shows or
 * hides the stars by their distance from the player. Available is the state both types share: once
 * it is false, nothing here shows the star again.
 */
#include "game/core/StarsMain.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"

using namespace wf;

void StarsMain::Reflect(TypeBuilder<StarsMain>& t) {
    t.Field("MapNumber", &StarsMain::MapNumber).Field("balloonExplode", &StarsMain::balloonExplode);
    // Registered because Invoke and CancelInvoke reach the method by this name; the strings in
    // GetOneMore must match it.
    t.Method("ClearMessage", &StarsMain::ClearMessage);
}

void StarsMain::Awake() {
    allStars.clear();
    for (StarsOne* s : gameObject()->GetComponentsInChildren<StarsOne>(true)) allStars.emplace_back(s);
    if (GameObject* cam = GameObject::Find("Main Camera")) myWrite = cam->GetComponent<Write>();
    if (GameObject* p = GameObject::Find("Player")) player = p->transform();
    findStars = Prefs::GetInt("findstars" + std::to_string(MapNumber), 0);
}

void StarsMain::ActiveAllStars(bool yes) {
    for (auto& s : allStars) {
        if (!s) continue;
        // Switching on skips collected stars, so they stay hidden after a mission; switching off
        // needs no such test.
        if (yes && s->Available) s->gameObject()->SetActive(true);
        if (!yes) s->gameObject()->SetActive(false);
    }
}

void StarsMain::GetOneMore(Vec3 pos) {
    findStars += 1;
    Prefs::SetInt("findstars" + std::to_string(MapNumber), findStars);
    Prefs::Save();
    if (!myWrite)
        if (GameObject* cam = GameObject::Find("Main Camera")) myWrite = cam->GetComponent<Write>();
    if (myWrite && FPLocalization::Instance) {
        FPLocalization* loc = FPLocalization::Instance;
        myWrite->ecrireLimit(true, loc->GetTS("found_stars") + " (" +
                                       loc->NumberToLocalizedString(std::to_string(findStars) + " / 10)"));
        // Restarts the four seconds. Otherwise a second star taken 3 s after the first would have
        // its message cleared after 1 s by the first star's timer.
        CancelInvoke("ClearMessage");
        Invoke("ClearMessage", 4.f);
    }
    if (const Prefab* fx = Resources::LoadPrefab(balloonExplode)) Instantiate(fx, pos + Vec3(0, 1, 0), transform()->rotation());
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    Config::STARS += 3;
    Prefs::SetInt("stars", Config::STARS);
    Prefs::Save();
}

void StarsMain::ClearMessage() {
    if (myWrite) myWrite->ecrireLimit(false, "");
}

void StarsMain::Update() {
    // During a mission the distance test stays out of the way, so it can't turn back on the stars
    // that ActiveAllStars(false) has hidden.
    if (!Config::refreshObjectQuality || Config::MissionStep != Config::mstepNone) return;
    if (!player)
        if (GameObject* p = GameObject::Find("Player")) player = p->transform();
    if (!player) return;
    Vec3 hp = player->position();
    for (auto& s : allStars) {
        if (!s || !s->Available) continue;
        bool on = AnselUtils::DistanceFast(s->transform()->position(), hp) <= Config::ObjectDistance;
        if (s->gameObject()->activeSelf() != on) s->gameObject()->SetActive(on);
    }
}

void StarsOne::Reflect(TypeBuilder<StarsOne>& t) { t.Field("ID", &StarsOne::ID); }

void StarsOne::Start() {
    if (GameObject* m = GameObject::Find("MainStars")) myStars = m->GetComponent<StarsMain>();
    // Any nonzero stored flag means the star was collected in an earlier visit, so it removes
    // itself at once.
    if (Prefs::GetInt("star-" + std::to_string(ID), 0) != 0) {
        Available = false;
        gameObject()->SetActive(false);
    } else {
        Available = true;
    }
}

void StarsOne::OnTriggerEnter(Collider* other) {
    if (!Available || !other || other->gameObject()->layer() != 8) return;
    // The star's flag, the map's count and the star total are one event: stored together.
    Prefs::Batch batch;
    Prefs::SetInt("star-" + std::to_string(ID), 1);
    // GetOneMore writes the count and the total and saves as well, so it has to run while the
    // batch above is still open.
    if (myStars) myStars->GetOneMore(transform()->position());
    Prefs::Save();
    Available = false;
    gameObject()->SetActive(false);
}

WF_COMPONENT(StarsMain)
WF_COMPONENT(StarsOne)
