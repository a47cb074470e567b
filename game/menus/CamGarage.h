#pragma once
// The garage: the helicopters one at a time on an orbiting camera, Previous/Next with a scale
// transition, name and rating bars, the locks (stars, video, map completion, a countdown from
// the first launch, a date lock), painting with the colour wheel, and the selection saved the
// moment an unlocked helicopter is shown.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf {
class AudioSource;
class GameObject;
class Slider;
class Texture;
class Transform;
class UIImage;
class UIText;
class MeshRenderer;
}  // namespace wf

// One helicopter of the garage.
class CarInfo : public wf::Component {
public:
    std::string ID;
    float Acc100 = 50, Speed100 = 50, Hand100 = 50;
    wf::Color defaultColor = wf::Color::White();
    int StarToUnlock = 0;
    bool TimeToUnlock = false;
    float TimeToUnlockDay = 1;
    bool DateToUnlock = false;
    bool CompleteMapUnlock = false;
    int mapNubmerUnlock = 0;
    int number = 1;  // helicopter number in the line-up (from 1)

    wf::Color paint = wf::Color::White();  // the paint colour shown
    void SetPaint(wf::Color c);
    static void Reflect(wf::TypeBuilder<CarInfo>& t);
};

// Which lock keeps a helicopter from being selected (first match wins).
enum class GarageLock { None, Map, Time, Date, Stars };
struct GarageLockState {
    GarageLock lock = GarageLock::None;
    double timeLeft = 0;  // seconds, for GarageLock::Time
};
// `now` and `firstLaunch` are seconds since 2010-01-01 00:00 UTC.
GarageLockState EvaluateLock(const CarInfo& car, bool unlockedKey, bool map1Complete, bool map2Complete, double now,
                             double firstLaunch);
// "HH : MM : SS" with whole total hours (48 h shows 48 : 00 : 00), in plain digits.
std::string CountdownText(double secondsLeft);

class CamGarage : public wf::Component {
public:
    // Scene references.
    std::vector<wf::Ptr<wf::GameObject>> allCars;   // built from the line-up when empty
    std::vector<wf::Ptr<wf::UIImage>> allPoints;    // built under pointsParent when empty
    wf::Ptr<wf::Transform> carsParent, pointsParent;
    wf::Res<wf::Texture> pointOn, pointOff;
    wf::Ptr<wf::GameObject> BuyGameObj, starUnlock, gameobjectLock, gameobjectLockTime, gameobjectLockDate,
        gameObjectLockMap;
    wf::Ptr<wf::Slider> progressAcc, progressSpeed, progressHand;
    wf::Ptr<wf::UIText> carName, txtStarU, txtStars, txtTimeUnlock, txtMapUnlock;
    wf::Res<wf::Texture> txtColorPick;
    std::string storeUrl;  // clickUpdateGame; empty: the store page of this game

    // Camera and browsing.
    float Speed = 10.f;
    float DistanceDefault = 5.6f;
    float AngleDefault = 12.f;
    wf::Vec2 minAngle{-10.f, 15.f};
    wf::Vec3 Target{0.f, 0.5f, 0.f};
    wf::Vec3 rotateView{0.f, 45.f, 0.f};
    float TOUCH_SCALE_FACTOR = 0.1f;
    bool isRetourAngleNormal = true;
    float lastSens = 1.f;
    int currentCar = 0;
    int carStep = 0;
    float carCountScale = 0.f;
    float distance = 0.f;
    wf::Vec3 backwardUp{0.f, 0.f, -1.f};
    bool leftClick = false;
    float previousX = 0.f, previousY = 0.f;
    bool colorPickActive = false;
    float sizeColorPick = 0, sizeColorPickBig = 0, sizeColorPickBigDIV2 = 0, paddingColorPick = 0;
    double TimeFirstLaunch = 0, TimeNow = 0, TimeLeft = 0;
    bool CalculUnlockTime = false;
    float tmpCountSec = 0.f;
    wf::Color colorPick = wf::Color::White();
    bool canSession = false;
    bool mapUnlocking = false;

    // Seconds since 2010-01-01 UTC; tests replace it.
    static inline std::function<double()> clock;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnGUI() override;
    void OnApplicationPause(bool paused) override;

    void PreviousCar();
    void NextCar();
    void clickStarCar();
    void clickBuyCar();
    void clickPlay();
    void clickBack();
    void clickUpdateGame();
    void SetColor(wf::Color c);
    void RotateView(float x, float y);
    void updateCarInfo();

    // Wheel coordinate (0..1, 0..1) -> paint colour: hue around, saturation outwards.
    static wf::Color WheelColor(wf::Vec2 uv);

    CarInfo* current() const;
    static void Reflect(wf::TypeBuilder<CamGarage>& t);

private:
    void BeginBrowse(int to, int step);
    void Click();
    void SelectCurrent();
    void StopMusic();
    void ShowLockTime();
    void ShowLockDate();
    void ShowLockStars();
    void BuildCars();
    void BuildPoints();
    void ShowPoint(int i, bool on);
    void HandleTouches();
    wf::Rect WheelRect() const;
    bool WheelOffered() const;  // screen pixels, origin top-left
    wf::Ptr<wf::AudioSource> clickSound;
    int previousCar = -1;
};

// Spins the rotors of a showcase helicopter.
class RotateHeliMenu : public wf::Component {
public:
    float RotarSpeed1 = 200.f, RotarSpeed2 = 300.f;
    float CoefPale1 = 1.f, CoefPale2 = 1.f;
    float rotateDegree1 = 0, rotateDegree2 = 0, rotateDegree3 = 0, rotateDegree4 = 0;
    wf::Vec3 OriginalRotate1{0.f}, OriginalRotate2{0.f}, OriginalRotate3{0.f}, OriginalRotate4{0.f};
    wf::Ptr<wf::Transform> transform1, transform2, transform3, transform4;

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<RotateHeliMenu>& t);
};

// The selected helicopter standing in the menu scene, named "Player".
class HeliShowcase : public wf::Component {
public:
    void Awake() override;
    static void Reflect(wf::TypeBuilder<HeliShowcase>&) {}
};

// The hangar pad of a flight map: a landed helicopter inside, with no mission running, is
// taken to the garage. The engine is held off while anything stays inside.
class HangarObj : public wf::Component {
public:
    wf::Ptr<wf::GameObject> emit1;
    bool isGoingOn = false;

    void OnTriggerStay(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<HangarObj>& t);
};

// Texture switcher of a showcase model.
class CarColorChange : public wf::Component {
public:
    wf::Ptr<wf::MeshRenderer> Car, TireFL, TireFR, TireRL, TireRR;
    wf::Res<wf::Texture> StandardBlack, StandardBlue, StandardGray, StandardGreen, StandardLightBlue, StandardOrange,
        StandardPink, StandardPurple, StandardRed, StandardWhite, StandardYellow, TireSilver, TireBlack;

    void Black(), Blue(), Gray(), Green(), LightBlue(), Orange(), Pink(), Purple(), Red(), White(), Yellow();
    void Tire_Silver(), Tire_Black();
    static void Reflect(wf::TypeBuilder<CarColorChange>& t);

private:
    void SetCar(const wf::Res<wf::Texture>& t);
    void SetTires(const wf::Res<wf::Texture>& t);
};

// Activates one texture variant of a helicopter model from the stored palette keys.
class textureUse : public wf::Component {
public:
    std::vector<wf::Ptr<wf::GameObject>> texture;
    void Awake() override;
    static void Reflect(wf::TypeBuilder<textureUse>& t);
};
