/*
 * Runs the garage screen, where the player browses helicopters, unlocks, paints and selects one,
 * together with components that show or use the result. CamGarage builds or takes over the list of
 * helicopters in Awake, picks the one on show in Start, and passes each change of helicopter
 * through updateCarInfo, which asks EvaluateLock and selects the helicopter when nothing locks it.
 * The selection lives in Config::CAR and Config::COLORCAR, with copies in Prefs; HeliShowcase and
 * textureUse read it. HangarObj leads from the flight into the garage. Config::CAR counts from 1,
 * while currentCar is a list index from 0.
 */
#include "game/menus/CamGarage.h"
#include "engine/core/JsonNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/gui/UI.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/core/Config.h"
#include "game/core/ProgressCounts.h"
#include "game/core/StartUp.h"
#include "game/core/Toast.h"
#include "game/helicopter/HeliRotorController.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/menus/HeliLineup.h"
#include "game/menus/Menu46.h"
#include "game/menus/MenuInput.h"
#include "game/services/Advertising.h"
#include "game/services/GarageAnalytics.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/RUR_Manager.h"

using namespace wf;

namespace {
constexpr double kSecondsPerUnlockDay = 172800.0;  // one unit of TimeToUnlockDay

void Show(const Ptr<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void SetText(const Ptr<UIText>& t, const std::string& s) {
    if (t) t->text = s;
}
// A clock set in CamGarage::clock takes the place of the real time for the unlock waits; without
// one the time comes from StartUp.
double Now() { return CamGarage::clock ? CamGarage::clock() : StartUp::SecondsSince2010(); }

// The rotors of a built helicopter, by the axis each spins about: main rotors about Y, tail
// rotors about X (the flight template's rotor controllers say which).
void AddRotorSpin(GameObject* heli, int number) {
    if (!heli) return;
    auto* spin = heli->AddComponent<RotateHeliMenu>();
    const nlohmann::json root = HeliLineup::FlightTemplate(number);
    std::vector<std::pair<std::string, int>> rotors;  // path, axis
    // Walks the template as JSON and notes the path of each node that carries a
    // HeliRotorController. The path is built from child names and leaves out the root's own: a
    // node Rotor below Body is noted as "Body/Rotor", the form Find is given below.
    auto walk = [&](auto&& self, const nlohmann::json& node, const std::string& path) -> void {
        if (node.contains("components") && node["components"].is_array())
            for (const auto& c : node["components"])
                if (c.is_object() && c.value("type", "") == "HeliRotorController") rotors.push_back({path, wf::JsonInt(c, "RotateAxis", 1)});
        if (node.contains("children") && node["children"].is_array())
            for (const auto& ch : node["children"])
                if (ch.is_object()) self(self, ch, (path.empty() ? "" : path + "/") + ch.value("name", ""));
    };
    if (root.is_object()) walk(walk, root, "");
    for (auto& [path, axis] : rotors) {
        Transform* t = heli->transform()->Find(path);
        if (!t) continue;
        // The first rotor about Y fills transform1 and the next one transform3, so a helicopter
        // with two main rotors turns both. For the X and Z axes the first rotor found keeps its
        // slot.
        if (axis == 1) (spin->transform1 ? spin->transform3 : spin->transform1) = Ptr<Transform>(t);
        else if (axis == 0 && !spin->transform4) spin->transform4 = Ptr<Transform>(t);
        else if (axis == 2 && !spin->transform2) spin->transform2 = Ptr<Transform>(t);
    }
}
}  // namespace

// ---------------------------------------------------------------- CarInfo

void CarInfo::SetPaint(Color c) {
    // Paint is always opaque. It is kept in paint for SelectCurrent to copy, and number must
    // already be set, since it picks the lineup entry used for painting.
    c.a = 1.f;
    paint = c;
    HeliLineup::Paint(gameObject(), HeliLineup::Get(number), c);
}

void CarInfo::Reflect(TypeBuilder<CarInfo>& t) {
    t.Field("ID", &CarInfo::ID).Field("Acc100", &CarInfo::Acc100).Field("Speed100", &CarInfo::Speed100);
    t.Field("Hand100", &CarInfo::Hand100).Field("defaultColor", &CarInfo::defaultColor);
    t.Field("StarToUnlock", &CarInfo::StarToUnlock).Field("TimeToUnlock", &CarInfo::TimeToUnlock);
    t.Field("TimeToUnlockDay", &CarInfo::TimeToUnlockDay).Field("DateToUnlock", &CarInfo::DateToUnlock);
    t.Field("CompleteMapUnlock", &CarInfo::CompleteMapUnlock).Field("mapNubmerUnlock", &CarInfo::mapNubmerUnlock);
    t.Field("number", &CarInfo::number);
}
WF_COMPONENT(CarInfo)

GarageLockState EvaluateLock(const CarInfo& car, bool unlockedKey, bool map1Complete, bool map2Complete, double now,
                             double firstLaunch) {
    // The conditions are tried in a fixed order, map, time, date and then stars, and the first one
    // the helicopter has decides alone. The stored unlock key counts only in the last test.
    GarageLockState s;
    if (car.CompleteMapUnlock) {
        // Any map number other than 1 is checked against the second map.
        const bool done = car.mapNubmerUnlock == 1 ? map1Complete : map2Complete;
        if (!done) s.lock = GarageLock::Map;
        return s;  // a completed map opens it whatever else it asks
    }
    if (car.TimeToUnlock) {
        const double elapsed = now - firstLaunch;
        const double wait = double(car.TimeToUnlockDay) * kSecondsPerUnlockDay;
        // With a wait of 172800 seconds and 172000 gone, the lock holds with 800 seconds left. At
        // exactly the full wait it still holds, with nothing left.
        if (elapsed <= wait) {
            s.lock = GarageLock::Time;
            s.timeLeft = wait - elapsed;
        }
        return s;
    }
    if (car.DateToUnlock) {
        s.lock = GarageLock::Date;
        return s;
    }
    // A price of 0 means open from the start, without a stored key.
    if (!unlockedKey && car.StarToUnlock != 0) s.lock = GarageLock::Stars;
    return s;
}

// Hours are not folded into days: 90061.9 seconds are floored to 90061 and shown as 25 : 01 : 01.
// Negative input shows as zeros, and hours above 99 just take more digits.
std::string CountdownText(double secondsLeft) {
    const long long total = std::max(0LL, (long long)std::floor(secondsLeft));
    return fmt::format("{:02} : {:02} : {:02}", total / 3600, (total / 60) % 60, total % 60);
}

// ---------------------------------------------------------------- CamGarage

CarInfo* CamGarage::current() const {
    if (currentCar < 0 || currentCar >= int(allCars.size()) || !allCars[size_t(currentCar)]) return nullptr;
    return allCars[size_t(currentCar)]->GetComponent<CarInfo>();
}

void CamGarage::BuildCars() {
    for (int n = 1; n <= HeliLineup::Count(); ++n) {
        const HeliSpec& s = HeliLineup::Get(n);
        GameObject* go = HeliLineup::SpawnShowcase(n, Vec3(0.f), Quat(1, 0, 0, 0), carsParent ? carsParent.get() : nullptr);
        if (!go) continue;
        go->SetName("Car" + std::to_string(n));
        auto* info = go->AddComponent<CarInfo>();
        info->number = n;
        info->ID = s.ID;
        info->Acc100 = s.Acc100;
        info->Speed100 = s.Speed100;
        info->Hand100 = s.Hand100;
        info->defaultColor = s.defaultColor;
        info->StarToUnlock = s.StarToUnlock;
        info->TimeToUnlock = s.TimeToUnlock;
        info->TimeToUnlockDay = s.TimeToUnlockDay;
        info->DateToUnlock = s.DateToUnlock;
        info->CompleteMapUnlock = s.CompleteMapUnlock;
        info->mapNubmerUnlock = s.mapNubmerUnlock;
        AddRotorSpin(go, n);
        allCars.push_back(Ptr<GameObject>(go));
    }
}

void CamGarage::BuildPoints() {
    // Points supplied from outside are kept; otherwise one is made for each helicopter, so the
    // list of helicopters has to be complete by now.
    if (!pointsParent || !allPoints.empty()) return;
    const int n = int(allCars.size());
    const float step = 18.f;
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("Point" + std::to_string(i + 1));
        go->SetLayer(5);
        go->transform()->SetParent(pointsParent.get(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = {12, 12};
        // Centres the row on the parent: with four points the offsets are -27, -9, 9 and 27.
        rt->anchoredPosition = {(float(i) - float(n - 1) / 2.f) * step, 0.f};
        auto* img = go->AddComponent<UIImage>();
        img->raycastTarget = false;
        allPoints.push_back(Ptr<UIImage>(img));
    }
}

void CamGarage::ShowPoint(int i, bool on) {
    if (i < 0 || i >= int(allPoints.size()) || !allPoints[size_t(i)]) return;
    if (const Res<Texture>& t = on ? pointOn : pointOff; t) allPoints[size_t(i)]->SetSprite(t);
}

void CamGarage::Awake() {
    // These two are never locked, whatever storage held before.
    Prefs::SetInt(HeliLineup::UnlockKey("car2"), 1);
    Prefs::SetInt(HeliLineup::UnlockKey("car3"), 1);
    // Visit counting.
    int visits = 1;
    // visitedGarage marks that a visit was counted before: the first visit stores 1, and a stored
    // count of 4 becomes 5 on the next.
    if (Prefs::GetFloat("visitedGarage", 0.f) == 1.f) visits = Prefs::GetInt("VisitGarageCount", 0) + 1;
    else Prefs::SetFloat("visitedGarage", 1.f);
    Prefs::SetInt("VisitGarageCount", visits);
    Prefs::Save();
    GoogleAnalytics::LogEvent("Garage ", "Garage Visits " + std::to_string(visits), "", 0);
    GarageAnalytics::visitedGarage = true;
    canSession = GarageAnalytics::startSession;  // the player came on the in-flight invitation
    RUR_Manager::RefreshBanners(0, 1, false, nullptr);

    if (GameObject* c = GameObject::Find("ClicButton")) clickSound = c->GetComponent<AudioSource>();
    TimeFirstLaunch = std::strtod(Prefs::GetString("secfirstlaunch", "0").c_str(), nullptr);
    // A NaN would make the time test in EvaluateLock false, and an infinity could not be turned
    // into a whole number of seconds by CountdownText, so both are replaced by 0.
    if (!std::isfinite(TimeFirstLaunch)) TimeFirstLaunch = 0;

    rotateView.y = float(Random::Range(0, 360));
    distance = DistanceDefault;
    // The direction from the target to the camera before any turning. With AngleDefault 30 it is
    // (0, 0.5, -1) made unit length, about (0, 0.45, -0.89), so distance alone sets how far away
    // the camera is.
    const float a = AngleDefault * 3.14159265f / 180.f;
    backwardUp = glm::normalize(Vec3(0.f, std::sin(a), -1.f));

    // All wheel sizes follow the screen width: at 1000 pixels the wheel square is 250 wide, and
    // its half, 125, serves as the radius in HandleTouches.
    const float d = float(Screen::width()) * 0.1f;
    sizeColorPick = d;
    sizeColorPickBig = 2.5f * d;
    sizeColorPickBigDIV2 = 1.25f * d;
    paddingColorPick = 0.2f * d;
    for (auto* g : {&gameobjectLock, &gameobjectLockTime, &gameobjectLockDate, &gameObjectLockMap}) Show(*g, false);

    // Helicopters already in the list are used as they are. This must come before BuildPoints and
    // the painting loop, which both go through allCars.
    if (allCars.empty()) BuildCars();
    BuildPoints();
    for (auto& car : allCars) {
        if (!car) continue;
        auto* info = car->GetComponent<CarInfo>();
        if (!info) continue;
        // Each helicopter has its own stored colour, and each channel falls back to the default by
        // itself.
        const std::string k = "color-" + info->ID;
        info->SetPaint(Color(Prefs::GetFloat(k + "-r", info->defaultColor.r), Prefs::GetFloat(k + "-g", info->defaultColor.g),
                             Prefs::GetFloat(k + "-b", info->defaultColor.b), 1.f));
        car->SetActive(false);
    }
}

void CamGarage::OnEnable() {
    auto* music = GetComponent<AudioSource>();
    if (!music) return;
    // Goes on from the position StopMusic kept in Config::AudioTime.
    music->SetTime(Config::AudioTime);
    if (!music->isPlaying() && !Config::muteMusic) music->Play();
}

void CamGarage::OnApplicationPause(bool paused) {
    // Coming back from a pause, a muted game has its sound paused again.
    if (!paused && Config::muteAll) AudioListener::SetPause(true);
}

void CamGarage::Start() {
    if (!Config::muteAll) AudioListener::SetPause(false);
    SetText(txtStars, FPLocalization::Digits(std::to_string(Config::STARS)));
    // Config::CAR 3 is list index 2. The inner max keeps the upper bound from falling below 0 with
    // an empty list, which std::clamp does not allow.
    currentCar = std::clamp(Config::CAR - 1, 0, std::max(0, int(allCars.size()) - 1));
    if (GarageAnalytics::heliName != 0) {
        // An opened notification asked for this helicopter.
        currentCar = std::clamp(GarageAnalytics::heliName, 0, std::max(0, int(allCars.size()) - 1));
        // Cleared so that the request counts once and the next visit opens on the player's own
        // choice.
        GarageAnalytics::heliName = 0;
    }
    for (int i = 0; i < int(allCars.size()); ++i) {
        Show(allCars[size_t(i)], i == currentCar);
        ShowPoint(i, i == currentCar);
    }
    updateCarInfo();
}

void CamGarage::Click() {
    if (clickSound) clickSound->Play();
}

// Refreshes bars, name and lock panels for the helicopter on show, starting from a state with no
// panel visible. A locked helicopter can be looked at, but Config and Prefs keep the one in use.
void CamGarage::updateCarInfo() {
    CarInfo* h = current();
    if (!h) return;
    Show(BuyGameObj, true);
    // Drops a lock panel still waiting from the helicopter shown before, which would otherwise
    // appear over this one.
    CancelInvoke();
    CalculUnlockTime = false;
    for (auto* g : {&gameobjectLock, &gameobjectLockTime, &gameobjectLockDate, &gameObjectLockMap}) Show(*g, false);

    if (progressAcc) progressAcc->SetValue(h->Acc100, false);
    if (progressSpeed) progressSpeed->SetValue(h->Speed100, false);
    if (progressHand) progressHand->SetValue(h->Hand100, false);
    SetText(carName, FPLocalization::TS("heli_" + std::to_string(currentCar + 1)));
    SetText(txtStarU, FPLocalization::Line({FPLocalization::TS("or"), " ", FPLocalization::Digits(std::to_string(h->StarToUnlock))}));
    if (h->CompleteMapUnlock)
        SetText(txtMapUnlock, FPLocalization::TS(h->mapNubmerUnlock == 1 ? "map_unlock_p2" : "map_unlock_p3"));

    TimeNow = Now();
    const GarageLockState s = EvaluateLock(*h, Prefs::GetInt(HeliLineup::UnlockKey(h->ID), 0) == 1,
                                           checkCompleteLevels::map1Complete, checkCompleteLevels::map2Complete, TimeNow,
                                           TimeFirstLaunch);
    switch (s.lock) {
        // A map lock shows at once and offers no purchase, as EvaluateLock pays no heed to the
        // stored unlock for it.
        case GarageLock::Map:
            Show(gameObjectLockMap, true);
            Show(gameobjectLock, true);
            Show(BuyGameObj, false);
            Show(starUnlock, false);
            return;
        case GarageLock::Time:
            // Update counts TimeLeft down from here in whole seconds, so the clock is not asked on
            // every frame.
            TimeLeft = s.timeLeft;
            tmpCountSec = 0.f;
            CalculUnlockTime = true;
            SetText(txtTimeUnlock, FPLocalization::Digits(CountdownText(TimeLeft)));
            Invoke("ShowLockTime", 0.18f);
            return;
        case GarageLock::Date:
            Invoke("ShowLockDate", 0.18f);
            return;
        case GarageLock::Stars:
            Invoke("ShowLockStars", 0.18f);
            return;
        case GarageLock::None:
            break;
    }
    // Reached only without a lock: showing an open helicopter already makes it the one in use.
    SelectCurrent();
}

void CamGarage::ShowLockTime() { Show(gameobjectLockTime, true); }
void CamGarage::ShowLockDate() { Show(gameobjectLockDate, true); }
// gameobjectLock is shared with the map lock, so the map part has to be hidden here.
void CamGarage::ShowLockStars() {
    Show(gameobjectLock, true);
    Show(starUnlock, true);
    Show(gameObjectLockMap, false);
}

// Writes the choice to Config for the running game and to Prefs for keeping. The colour goes under
// shared keys, apart from the colour kept for each helicopter.
void CamGarage::SelectCurrent() {
    CarInfo* h = current();
    if (!h) return;
    Config::CAR = currentCar + 1;
    Config::COLORCAR = h->paint;
    Prefs::SetInt("car", Config::CAR);
    Prefs::SetFloat("color-r", h->paint.r);
    Prefs::SetFloat("color-g", h->paint.g);
    Prefs::SetFloat("color-b", h->paint.b);
    Prefs::Save();
}

// The click sounds even when nothing happens. A step is refused while a transition runs or at the
// end of the list, so the index given to BeginBrowse is valid.
void CamGarage::NextCar() {
    Click();
    if (carStep != 0 || currentCar + 1 >= int(allCars.size())) return;
    BeginBrowse(currentCar + 1, 2);
}

void CamGarage::PreviousCar() {
    Click();
    if (carStep != 0 || currentCar <= 0) return;
    BeginBrowse(currentCar - 1, 1);
}

// Starts the transition to helicopter `to` (step 1: from the right, 2: from the left): the new
// one grows from nothing, its page point lights.
void CamGarage::BeginBrowse(int to, int step) {
    // Both indexes must be set before updateCarInfo, which works on currentCar, and Update uses
    // previousCar to shrink the old helicopter.
    previousCar = currentCar;
    currentCar = to;
    carStep = step;
    carCountScale = 0.f;
    if (GameObject* n = allCars[size_t(currentCar)]) {
        // Scaled to nothing before it is switched on, so it does not flash up at full size.
        n->transform()->SetLocalScale(Vec3(0.f));
        n->SetActive(true);
    }
    ShowPoint(currentCar, true);
    ShowPoint(previousCar, false);
    updateCarInfo();
}

void CamGarage::clickStarCar() {
    Click();
    CarInfo* h = current();
    if (!h) return;
    if (Config::STARS < h->StarToUnlock) {
        if (Config::myToast) Config::myToast->showToast(FPLocalization::TS("need_stars"));
        return;
    }
    // The stars spent, the unlock and the selection are one event: stored together or not at all.
    Prefs::Batch purchase;
    Config::STARS -= h->StarToUnlock;
    SetText(txtStars, FPLocalization::Digits(std::to_string(Config::STARS)));
    // SelectCurrent saves by itself, so it has to run inside the batch.
    SelectCurrent();
    Prefs::SetInt(HeliLineup::UnlockKey(h->ID), 1);
    Show(gameobjectLock, false);
    Show(starUnlock, false);
    Prefs::SetInt("stars", Config::STARS);
    Prefs::Save();
    if (canSession) GarageAnalytics::buyCarAfterMessage(currentCar);
    else GoogleAnalytics::LogEvent("Garage ", "Buy Car using stars " + std::to_string(currentCar + 1), "", 0);
}

void CamGarage::clickBuyCar() {
    Click();
    CarInfo* h = current();
    if (!h) return;
    // The video ends later, when the player may have browsed on or left. The handle, the ID and
    // the index are therefore captured by value: the unlock goes to the helicopter that was on
    // show at the click, and the display is refreshed only if the garage exists and still shows
    // it.
    Ptr<CamGarage> self(this);
    const std::string id = h->ID;
    const int index = currentCar;
    Advertising::ShowRewardedVideo([self, id, index](const std::string&) {
        Prefs::SetInt(HeliLineup::UnlockKey(id), 1);
        Prefs::Save();
        if (self && self->currentCar == index) self->updateCarInfo();
    });
}

void CamGarage::StopMusic() {
    auto* music = GetComponent<AudioSource>();
    if (!music) return;
    if (music->isPlaying()) Config::AudioTime = music->time();
    music->Stop();
}

void CamGarage::clickBack() {
    // Closes the session opened by the invitation; clearing startSession keeps the next visit from
    // counting as another.
    if (canSession) {
        GarageAnalytics::JustExitGarage();
        GarageAnalytics::startSession = false;
    }
    StopMusic();
    GoogleAnalytics::LogEvent("Garage ", "Equipped helicopter ", "Helicopter N " + std::to_string(currentCar + 1), 0);
    SceneManager::LoadScene("Menu");
}

void CamGarage::clickPlay() {
    // Stopped before the scene changes, so the position is kept for the next OnEnable.
    StopMusic();
    // The map flown last (the first one when none was flown in this process).
    SceneManager::LoadScene("FreeFlight" + std::to_string(Menu46::mapNubmer == 2 ? 2 : 1));
}

void CamGarage::clickUpdateGame() {
    Application::OpenURL(storeUrl.empty() ? "market://details?id=" + Config::BundleID : storeUrl);
}

// Stores the colour twice: under the helicopter's ID, so it gets this colour back in Awake, and
// under the shared keys and Config::COLORCAR for the helicopter in use. That fits only because
// WheelOffered lets just the selected helicopter be painted.
void CamGarage::SetColor(Color c) {
    CarInfo* h = current();
    if (!h) return;
    c.a = 1.f;
    h->SetPaint(c);
    const std::string k = "color-" + h->ID;
    Prefs::SetFloat(k + "-r", c.r);
    Prefs::SetFloat(k + "-g", c.g);
    Prefs::SetFloat(k + "-b", c.b);
    Config::COLORCAR = c;
    colorPick = c;
    Prefs::SetFloat("color-r", c.r);
    Prefs::SetFloat("color-g", c.g);
    Prefs::SetFloat("color-b", c.b);
    Prefs::Save();
}

// uv runs from 0 to 1 over the square. The angle around the centre gives the hue and the distance
// from it the saturation: the centre (0.5, 0.5) is white, and (1, 0.5) has angle 0 and saturation
// 1, which gives red.
Color CamGarage::WheelColor(Vec2 uv) {
    const float dx = uv.x * 2.f - 1.f, dy = uv.y * 2.f - 1.f;
    const float s = std::min(1.f, std::sqrt(dx * dx + dy * dy));
    float h = std::atan2(dy, dx) / 6.2831853f;
    // atan2 gives half a turn to either side; the lower half is moved up so that the hue runs from
    // 0 to 1.
    if (h < 0) h += 1.f;
    // HSV with full value.
    const float h6 = h * 6.f;
    // The remainder folds a hue of exactly 1 back to the first sixth. For (0.5, 1) h6 is about
    // 1.5, so i is 1, f is 0.5 and the colour is (0.5, 1, 0).
    const int i = int(h6) % 6;
    const float f = h6 - std::floor(h6);
    const float p = 1.f - s, q = 1.f - s * f, t = 1.f - s * (1.f - f);
    switch (i) {
        case 0: return {1.f, t, p, 1.f};
        case 1: return {q, 1.f, p, 1.f};
        case 2: return {p, 1.f, t, 1.f};
        case 3: return {p, q, 1.f, 1.f};
        case 4: return {t, p, 1.f, 1.f};
        default: return {1.f, p, q, 1.f};
    }
}

Rect CamGarage::WheelRect() const {
    // The GUI measures from the top, touches from the bottom: on a screen 600 high a wheel of 250
    // starts at 350 and so fills the lower left corner, where HandleTouches expects it.
    return Rect(0.f, float(Screen::height()) - sizeColorPickBig, sizeColorPickBig, sizeColorPickBig);
}

void CamGarage::RotateView(float x, float y) {
    // Remembers the direction of the last sideways drag, in which LateUpdate goes on turning.
    if (y != 0.f) lastSens = y > 0.f ? 1.f : -1.f;
    rotateView += Vec3(x, y, 0.f);
    // minAngle holds both limits of the tilt, the lower in x and the upper in y.
    rotateView.x = std::clamp(rotateView.x, minAngle.x, minAngle.y);
}

void CamGarage::HandleTouches() {
    // Touches inside the colour wheel's square paint; other touches not on the interface
    // turn the view.
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        const Vec2 p = t.position;  // bottom-left origin
        const bool inWheel = WheelOffered() && p.x <= sizeColorPickBig && p.y <= sizeColorPickBig;
        if (t.phase == TouchPhase::Began) {
            // A touch has to begin in the wheel to paint, so a drag coming in from outside does
            // not change the colour.
            if (inWheel) {
                colorPickActive = true;
                if (canSession) GarageAnalytics::ChangeColorAfterMessage(currentCar);
            }
            else if (!UI::IsPointerOverUI(t.fingerId)) {
                leftClick = true;
                isRetourAngleNormal = false;
                previousX = p.x;
                previousY = p.y;
            }
        }
        if (colorPickActive && inWheel && (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)) {
            const float r = sizeColorPickBigDIV2;
            Vec2 d(p.x - r, p.y - r);
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            // Pulls the point back just inside the rim: with r 125 a touch 125 right of the centre
            // is moved to 122.5. Corners of the square thus pick the colour of the rim in their
            // direction.
            if (len > 0.98f * r) d *= 0.98f * r / len;
            const Color c = WheelColor(Vec2((d.x / r + 1.f) / 2.f, (d.y / r + 1.f) / 2.f));
            // SetColor writes to Prefs, so a finger that rests or hardly moves must not call it
            // again; the three channel differences together have to pass 0.004.
            if (std::abs(c.r - colorPick.r) + std::abs(c.g - colorPick.g) + std::abs(c.b - colorPick.b) > 0.004f) SetColor(c);
        }
        if (leftClick && t.phase == TouchPhase::Moved) {
            // A vertical drag tilts at half the rate of a horizontal one, which turns the view.
            if (previousY != 0.f) RotateView((previousY - p.y) * TOUCH_SCALE_FACTOR * 0.5f, (p.x - previousX) * TOUCH_SCALE_FACTOR);
            previousX = p.x;
            previousY = p.y;
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            colorPickActive = false;
            if (leftClick) {
                leftClick = false;
                isRetourAngleNormal = true;
            }
        }
    }
}

void CamGarage::Update() {
    if (MenuInput::BackPressed()) {
        clickBack();
        return;
    }
    HandleTouches();
    Trace::Set("garage.shown", currentCar + 1);
    Trace::Set("garage.car", Config::CAR);
    Trace::Set("garage.stars", Config::STARS);
    Trace::Set("garage.timeLeft", CalculUnlockTime ? TimeLeft : 0.0);
    if (CalculUnlockTime) {
        tmpCountSec += Time::deltaTime();
        // A long frame may take off several seconds: after 2.5 the loop runs twice and 0.5 stays
        // for later.
        while (tmpCountSec >= 1.f) {
            tmpCountSec -= 1.f;
            TimeLeft -= 1.0;
        }
        if (TimeLeft <= 0.0) {
            // updateCarInfo asks the clock again, so if some of the wait is still left, the
            // countdown starts anew from the true rest.
            updateCarInfo();  // the wait is over: the helicopter opens
        } else {
            SetText(txtTimeUnlock, FPLocalization::Digits(CountdownText(TimeLeft)));
        }
    }
    if (carStep != 0) {
        // One counter drives both helicopters: the old one shrinks while it runs from 0 to 1, the
        // new one grows from 0.5 to 1.5. At 0.75 both stand at a quarter of their size, and with
        // Speed 3 the change takes half a second.
        carCountScale += Time::deltaTime() * Speed;
        GameObject* n = allCars[size_t(currentCar)];
        GameObject* o = previousCar >= 0 && previousCar < int(allCars.size()) ? allCars[size_t(previousCar)].get() : nullptr;
        if (carCountScale <= 1.5f) {
            if (n) n->transform()->SetLocalScale(Vec3(std::clamp(carCountScale - 0.5f, 0.f, 1.f)));
            if (o) o->transform()->SetLocalScale(Vec3(std::clamp(1.f - carCountScale, 0.f, 1.f)));
        } else {
            if (n) n->transform()->SetLocalScale(Vec3(1.f));
            if (o) {
                o->transform()->SetLocalScale(Vec3(1.f));
                o->SetActive(false);
            }
            carStep = 0;
        }
    }
}

void CamGarage::LateUpdate() {
    if (isRetourAngleNormal) rotateView.y += Time::deltaTime() * 10.f * lastSens;
    const Quat rot = Quaternion::Euler(rotateView);
    // The camera sits on a sphere around Target: rotateView turns the unit direction and distance
    // scales it.
    transform()->SetPosition(Target + rot * backwardUp * distance);
    transform()->LookAt(Target);
}

// Asked both for drawing and for touches, so the corner takes paint touches exactly when the wheel
// is offered there.
bool CamGarage::WheelOffered() const {
    // Only the helicopter in use can be painted: a locked one on show is not selected.
    return txtColorPick && current() && Config::CAR == currentCar + 1;
}

void CamGarage::OnGUI() {
    if (WheelOffered()) GUI::DrawTexture(WheelRect(), txtColorPick);
}

void CamGarage::Reflect(TypeBuilder<CamGarage>& t) {
    t.Field("allCars", &CamGarage::allCars).Field("allPoints", &CamGarage::allPoints);
    t.Field("carsParent", &CamGarage::carsParent).Field("pointsParent", &CamGarage::pointsParent);
    t.Field("pointOn", &CamGarage::pointOn).Field("pointOff", &CamGarage::pointOff);
    t.Field("BuyGameObj", &CamGarage::BuyGameObj).Field("starUnlock", &CamGarage::starUnlock);
    t.Field("gameobjectLock", &CamGarage::gameobjectLock).Field("gameobjectLockTime", &CamGarage::gameobjectLockTime);
    t.Field("gameobjectLockDate", &CamGarage::gameobjectLockDate).Field("gameObjectLockMap", &CamGarage::gameObjectLockMap);
    t.Field("progressAcc", &CamGarage::progressAcc).Field("progressSpeed", &CamGarage::progressSpeed);
    t.Field("progressHand", &CamGarage::progressHand);
    t.Field("carName", &CamGarage::carName).Field("txtStarU", &CamGarage::txtStarU).Field("txtStars", &CamGarage::txtStars);
    t.Field("txtTimeUnlock", &CamGarage::txtTimeUnlock).Field("txtMapUnlock", &CamGarage::txtMapUnlock);
    t.Field("txtColorPick", &CamGarage::txtColorPick).Field("storeUrl", &CamGarage::storeUrl);
    t.Field("Speed", &CamGarage::Speed).Field("DistanceDefault", &CamGarage::DistanceDefault);
    t.Field("AngleDefault", &CamGarage::AngleDefault).Field("minAngle", &CamGarage::minAngle);
    t.Field("Target", &CamGarage::Target).Field("rotateView", &CamGarage::rotateView);
    t.Field("TOUCH_SCALE_FACTOR", &CamGarage::TOUCH_SCALE_FACTOR);
    t.Method("PreviousCar", &CamGarage::PreviousCar).Method("NextCar", &CamGarage::NextCar);
    t.Method("clickStarCar", &CamGarage::clickStarCar).Method("clickBuyCar", &CamGarage::clickBuyCar);
    t.Method("clickPlay", &CamGarage::clickPlay).Method("clickBack", &CamGarage::clickBack);
    t.Method("clickUpdateGame", &CamGarage::clickUpdateGame);
    // Invoke in updateCarInfo names these methods as text, so a rename has to be made in both
    // places.
    t.Method("ShowLockTime", &CamGarage::ShowLockTime).Method("ShowLockDate", &CamGarage::ShowLockDate);
    t.Method("ShowLockStars", &CamGarage::ShowLockStars);
}
WF_COMPONENT(CamGarage)

// ---------------------------------------------------------------- RotateHeliMenu

void RotateHeliMenu::Start() {
    // Update sets the whole local rotation, so the angles the model was built with are kept to
    // preserve its tilt.
    if (transform1) OriginalRotate1 = transform1->localEulerAngles();
    if (transform2) OriginalRotate2 = transform2->localEulerAngles();
    rotateDegree1 = OriginalRotate1.y;
    rotateDegree3 = OriginalRotate3.y;
}

void RotateHeliMenu::Update() {
    const float dt = Time::deltaTime();
    // Takes off a full turn once passed, 355 plus 10 becoming 5, so the angle does not grow
    // without end and lose precision.
    auto step = [](float& a, float d) {
        a += d;
        if (a > 360.f) a -= 360.f;
    };
    step(rotateDegree1, RotarSpeed1 * dt * CoefPale1);
    step(rotateDegree2, RotarSpeed2 * dt * CoefPale2);
    step(rotateDegree3, RotarSpeed1 * dt * CoefPale1);
    step(rotateDegree4, RotarSpeed2 * dt * CoefPale2);
    if (transform1) transform1->SetLocalRotation(Quaternion::Euler(OriginalRotate1.x, rotateDegree1, OriginalRotate1.z));
    // This one turns about Z, and the minus sign reverses its direction.
    if (transform2) transform2->SetLocalRotation(Quaternion::Euler(OriginalRotate2.x, OriginalRotate2.y, -rotateDegree2));
    if (transform3) transform3->SetLocalRotation(Quaternion::Euler(OriginalRotate3.x, rotateDegree3, OriginalRotate3.z));
    if (transform4) transform4->SetLocalRotation(Quaternion::Euler(rotateDegree4, OriginalRotate4.y, OriginalRotate4.z));
}

void RotateHeliMenu::Reflect(TypeBuilder<RotateHeliMenu>& t) {
    t.Field("RotarSpeed1", &RotateHeliMenu::RotarSpeed1).Field("RotarSpeed2", &RotateHeliMenu::RotarSpeed2);
    t.Field("CoefPale1", &RotateHeliMenu::CoefPale1).Field("CoefPale2", &RotateHeliMenu::CoefPale2);
    t.Field("transform1", &RotateHeliMenu::transform1).Field("transform2", &RotateHeliMenu::transform2);
    t.Field("transform3", &RotateHeliMenu::transform3).Field("transform4", &RotateHeliMenu::transform4);
}
WF_COMPONENT(RotateHeliMenu)

// ---------------------------------------------------------------- HeliShowcase

void HeliShowcase::Awake() {
    // A number outside the lineup is brought back to the nearest valid one.
    const int n = std::clamp(Config::CAR, 1, HeliLineup::Count());
    GameObject* go = HeliLineup::SpawnShowcase(n, transform()->position(), transform()->rotation());
    if (!go) return;
    go->SetName("Player");
    HeliLineup::Paint(go, HeliLineup::Get(n), Config::COLORCAR);
    AddRotorSpin(go, n);
}
WF_COMPONENT(HeliShowcase)

// ---------------------------------------------------------------- HangarObj

void HangarObj::OnTriggerStay(Collider* other) {
    if (isGoingOn || !other) return;
    if (Config::Step != Config::stepInGame && Config::Step != Config::stepInGameButNotReady) return;
    GameObject* player = GameObject::Find("Player");
    auto* heli = player ? player->GetComponent<HelicopterController>() : nullptr;
    // Only the player's own helicopter counts: a car or a load resting on the pad must not cut
    // the engine of a helicopter flying elsewhere.
    if (!heli || !other->transform()->IsChildOf(player->transform())) return;
    // The engine is held off for as long as part of the helicopter is in the trigger. Going on to
    // the garage also needs a collider on the player layer, ground contact and no running mission;
    // until then OnTriggerExit gives the engine back.
    heli->ForceStopEngine = true;
    if (other->gameObject()->layer() != HelicopterController::LayerPlayer || !heli->IsOnGround ||
        Config::MissionStep != Config::mstepNone)
        return;
    if (emit1)
        if (auto* ps = emit1->GetComponent<ParticleSystem>()) ps->SetEmissionEnabled(false);
    isGoingOn = true;
    // The stop is lifted here because OnTriggerExit does nothing once isGoingOn is set.
    heli->ForceStopEngine = false;
    GameObject* missions = GameObject::Find("Missions");
    // A false result means that no object took the message, so the garage is loaded from here
    // instead.
    if (!missions || !missions->SendMessage("PreLaunchGarage")) {
        Log::Warn("hangar: no mission manager takes the helicopter to the garage; opening it directly");
        SceneManager::LoadScene("Garage");
    }
}

void HangarObj::OnTriggerExit(Collider* other) {
    if (isGoingOn || !other) return;
    GameObject* player = GameObject::Find("Player");
    // The same ownership test as in OnTriggerStay: another object leaving the pad must not release
    // the engine.
    if (!player || !other->transform()->IsChildOf(player->transform())) return;
    if (auto* heli = player->GetComponent<HelicopterController>()) heli->ForceStopEngine = false;
}

void HangarObj::Reflect(TypeBuilder<HangarObj>& t) { t.Field("emit1", &HangarObj::emit1); }
WF_COMPONENT(HangarObj)

// ---------------------------------------------------------------- CarColorChange

void CarColorChange::SetCar(const Res<Texture>& t) {
    if (Car && t) Car->material()->SetTexture("_MainTex", t.ptr);
}
void CarColorChange::SetTires(const Res<Texture>& t) {
    if (!t) return;
    // A wheel that is not assigned is passed over, so cars with fewer renderers work too.
    for (auto* r : {&TireFL, &TireFR, &TireRL, &TireRR})
        if (*r) (*r)->material()->SetTexture("_MainTex", t.ptr);
}
void CarColorChange::Black() { SetCar(StandardBlack); }
void CarColorChange::Blue() { SetCar(StandardBlue); }
void CarColorChange::Gray() { SetCar(StandardGray); }
void CarColorChange::Green() { SetCar(StandardGreen); }
void CarColorChange::LightBlue() { SetCar(StandardLightBlue); }
void CarColorChange::Orange() { SetCar(StandardOrange); }
void CarColorChange::Pink() { SetCar(StandardPink); }
void CarColorChange::Purple() { SetCar(StandardPurple); }
void CarColorChange::Red() { SetCar(StandardRed); }
void CarColorChange::White() { SetCar(StandardWhite); }
void CarColorChange::Yellow() { SetCar(StandardYellow); }
void CarColorChange::Tire_Silver() { SetTires(TireSilver); }
void CarColorChange::Tire_Black() { SetTires(TireBlack); }

void CarColorChange::Reflect(TypeBuilder<CarColorChange>& t) {
    t.Field("Car", &CarColorChange::Car).Field("TireFL", &CarColorChange::TireFL).Field("TireFR", &CarColorChange::TireFR);
    t.Field("TireRL", &CarColorChange::TireRL).Field("TireRR", &CarColorChange::TireRR);
    t.Field("StandardBlack", &CarColorChange::StandardBlack).Field("StandardBlue", &CarColorChange::StandardBlue);
    t.Field("StandardGray", &CarColorChange::StandardGray).Field("StandardGreen", &CarColorChange::StandardGreen);
    t.Field("StandardLightBlue", &CarColorChange::StandardLightBlue).Field("StandardOrange", &CarColorChange::StandardOrange);
    t.Field("StandardPink", &CarColorChange::StandardPink).Field("StandardPurple", &CarColorChange::StandardPurple);
    t.Field("StandardRed", &CarColorChange::StandardRed).Field("StandardWhite", &CarColorChange::StandardWhite);
    t.Field("StandardYellow", &CarColorChange::StandardYellow).Field("TireSilver", &CarColorChange::TireSilver);
    t.Field("TireBlack", &CarColorChange::TireBlack);
    t.Method("Black", &CarColorChange::Black).Method("Blue", &CarColorChange::Blue).Method("Gray", &CarColorChange::Gray);
    t.Method("Green", &CarColorChange::Green).Method("LightBlue", &CarColorChange::LightBlue);
    t.Method("Orange", &CarColorChange::Orange).Method("Pink", &CarColorChange::Pink);
    t.Method("Purple", &CarColorChange::Purple).Method("Red", &CarColorChange::Red);
    t.Method("White", &CarColorChange::White).Method("Yellow", &CarColorChange::Yellow);
    t.Method("Tire_Silver", &CarColorChange::Tire_Silver).Method("Tire_Black", &CarColorChange::Tire_Black);
}
WF_COMPONENT(CarColorChange)

// ---------------------------------------------------------------- textureUse

void textureUse::Awake() {
    if (texture.empty()) return;
    int idx = 0;
    // paletteN0 serves as the sign that choices were stored at all. The keys count from 0:
    // Config::CAR 3 reads paletteN2.
    if (Prefs::HasKey("paletteN0")) idx = Prefs::GetInt("paletteN" + std::to_string(Config::CAR - 1), 0);
    // An index that fits no entry falls back to the first object.
    if (idx < 0 || idx >= int(texture.size())) idx = 0;
    for (int i = 0; i < int(texture.size()); ++i)
        if (texture[size_t(i)]) texture[size_t(i)]->SetActive(i == idx);
}

void textureUse::Reflect(TypeBuilder<textureUse>& t) { t.Field("texture", &textureUse::texture); }
WF_COMPONENT(textureUse)
