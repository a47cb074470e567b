// The magnet, its loads and the three kinds that use it, on a small scene: a flat floor, a
// helicopter stand-in on layer 8 moved by hand (or pushed up by a test rotor), the magnet on
// its rope under the stand-in's hook, loads, zones and a manager stand-in that records what it
// is asked.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/missions/Aimant.h"
#include "game/missions/DockerBoat.h"
#include "game/missions/FlyingCowMission.h"
#include "game/missions/MissionKinds.h"
#include "game/missions/WreckMain.h"
#include "game/screens/Write.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"

using namespace wf;
using nlohmann::json;

// Each method appends its own name to `calls`, so a test can check how many verdicts were given,
// in what order, and that none came too early. Reflect registers both under the same strings.
class MagnetManagerProbe : public Component {
public:
    std::vector<std::string> calls;
    void WinMission() { calls.push_back("WinMission"); }
    void LostMission() { calls.push_back("LostMission"); }
    static void Reflect(TypeBuilder<MagnetManagerProbe>& t) {
        t.Method("WinMission", &MagnetManagerProbe::WinMission).Method("LostMission", &MagnetManagerProbe::LostMission);
    }
};
WF_COMPONENT(MagnetManagerProbe)

// A rotor for the stand-in: a steady upward push, as a helicopter climbing at full stick.
class TestRotor : public Component {
public:
    // The default of 12 is a fallback: TestScene writes 9.81 into the component, and the climb
    // test then sets the field directly between frames.
    float lift = 12.f;  // m/s², gravity included in what it must beat
    void FixedUpdate() override {
        // Acceleration mode leaves the body's mass out, so `lift` compares directly with gravity
        // whatever the helicopter weighs. An object without a Rigidbody is simply not pushed.
        if (auto* rb = GetComponent<Rigidbody>()) rb->AddForce(Vec3(0.f, lift, 0.f), ForceMode::Acceleration);
    }
    static void Reflect(TypeBuilder<TestRotor>& t) { t.Field("lift", &TestRotor::lift); }
};
WF_COMPONENT(TestRotor)

namespace {

// Both the spacing of the links and the height of each joint's anchor. The two must stay equal, or
// the joints would start out stretched and jerk the sling on the first step.
constexpr float kLink = 1.6f;

// `size` is the full extent of the box, centred on `p`: a box 1.4 high at y 0.7 stands exactly on
// the floor, with its top at 1.4.
json Box(const std::string& name, Vec3 p, Vec3 size, int layer, const std::string& tag, json extra = json::array(),
         float mass = 80.f, bool kinematic = false) {
    json c = json::array({{{"type", "Rigidbody"}, {"mass", mass}, {"isKinematic", kinematic}},
                          {{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}});
    // Extra components go in after the body and the collider, in the order given.
    for (auto& e : extra) c.push_back(e);
    json o = {{"name", name}, {"layer", layer}, {"position", {p.x, p.y, p.z}}, {"components", c}};
    // An empty tag leaves the key out of the JSON altogether.
    if (!tag.empty()) o["tag"] = tag;
    return o;
}

// A Box carrying all three marks the magnet asks for: layer 11, the tag "Aimant" and a CanMagnet.
// `massGround` feeds both the Rigidbody and the component, so the two agree at the start.
json LoadObj(const std::string& name, Vec3 p, json canMagnet = json::object(), float massGround = 80.f, bool kinematic = false) {
    json cm = {{"type", "CanMagnet"}, {"massGround", massGround}};
    // Overrides are written last and win over the `massGround` set above. Overriding that key here
    // would not change the Rigidbody, which takes its mass from the parameter.
    for (auto& [k, v] : canMagnet.items()) cm[k] = v;
    return Box(name, p, {2, 1.4f, 4}, 11, "Aimant", json::array({cm}), massGround, kinematic);
}

// The magnet on four links under the hook; `root` is the path of the object it is put under.
json Sling(const std::string& root, Vec3 top) {
    // All the bodies are siblings under "Sling", not nested, so only the joints hold them
    // together. The joints find their partners by full path, so `root` has to match the place
    // where the caller really puts the result.
    json children = json::array();
    children.push_back({{"name", "FirstJoin"},
                        {"layer", 17},
                        {"position", {top.x, top.y, top.z}},
                        {"components",
                         {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                          {{"type", "SphereCollider"}, {"radius", 0.1}}}}});
    // `prev` is the path of the body just above the one being built. It starts at the kinematic
    // FirstJoin, which anchors the whole rope.
    std::string prev = root + "/Sling/FirstJoin";
    json links = json::array();
    for (int i = 1; i <= 4; ++i) {
        const std::string n = "Link" + std::to_string(i);
        // With the top at 30.8 the links start at 29.2, 27.6, 26.0 and 24.4. Each anchor lies 1.6
        // above its own link, which is the starting point of the body it is joined to.
        children.push_back(
            {{"name", n},
             {"layer", 17},
             {"position", {top.x, top.y - kLink * i, top.z}},
             {"components",
              {{{"type", "Rigidbody"}, {"mass", 1}, {"drag", 0.15}, {"angularDrag", 0.8}},
               {{"type", "SphereCollider"}, {"radius", 0.12}},
               {{"type", "ConfigurableJoint"}, {"connectedBody", prev}, {"anchor", {0, kLink, 0}}, {"xMotion", 0},
                {"yMotion", 0}, {"zMotion", 0}, {"angularXMotion", 2}, {"angularYMotion", 2}, {"angularZMotion", 2}}}}});
        prev = root + "/Sling/" + n;
        // Ordered from the top down and limited to the four links; FirstJoin is handed to the
        // magnet separately.
        links.push_back(prev);
    }
    // The magnet takes the fifth step down, 8 m below the top: 22.8 for a top at 30.8. Its box is
    // centred 0.25 lower and is 0.45 high, so the face that meets a load is 0.475 below the
    // magnet's own position.
    children.push_back({{"name", "Magnet"},
                        {"layer", 14},
                        {"position", {top.x, top.y - kLink * 5, top.z}},
                        {"components",
                         {{{"type", "Rigidbody"}, {"mass", 2}, {"drag", 0.2}, {"angularDrag", 1}},
                          {{"type", "BoxCollider"}, {"size", {1.7, 0.45, 1.7}}, {"center", {0, -0.25, 0}}},
                          {{"type", "ConfigurableJoint"}, {"connectedBody", prev}, {"anchor", {0, kLink, 0}}, {"xMotion", 0},
                           {"yMotion", 0}, {"zMotion", 0}, {"angularXMotion", 2}, {"angularYMotion", 2}, {"angularZMotion", 2}},
                          {{"type", "Aimant"}, {"firstJoin", root + "/Sling/FirstJoin"}, {"ropeLinks", links},
                           {"linkLength", kLink}}}}});
    return {{"name", "Sling"}, {"children", children}};
}

// `content` is a single root object, put beside the common ones. With `dynamicHeli` false the
// helicopter is kinematic and goes just where a test puts it; with true it has gravity and drag
// and answers to forces, which the climb test needs.
json TestScene(json content, bool dynamicHeli = false, Vec3 start = {0, 30, 0}) {
    json player = {{"name", "Player"},
                   {"layer", 8},
                   {"tag", "Body"},
                   {"position", {start.x, start.y, start.z}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"isKinematic", !dynamicHeli}, {"useGravity", dynamicHeli}, {"mass", 1000},
                      {"drag", 1.2}},
                     {{"type", "BoxCollider"}, {"size", {2, 2, 4}}, {"center", {0, 1.4, 0}}},
                     {{"type", "PlayerMoveCopter2"}}}},
                   {"children", {{{"name", "PlayerLadder"}, {"layer", 8}, {"position", {0, 0.6, 0}}}}}};
    if (dynamicHeli) player["components"].push_back({{"type", "TestRotor"}, {"lift", 9.81}});
    // The floor is 1 m thick and centred at -0.5, so its top is y 0, the level that the heights of
    // loads and zones are measured from.
    return {{"name", "MagnetRules"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
              {{"name", "Floor"}, {"layer", 9}, {"position", {0, -0.5, 0}},
               {"components", {{{"type", "BoxCollider"}, {"size", {600, 1, 600}}}}}},
              player,
              {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
              {{"name", "Missions"}, {"components", {{{"type", "MagnetManagerProbe"}}}}},
              content}}};
}

// Stands at (60, 0, 60), away from the routes flown in these tests. It starts with `isWarning`
// false, so a true value later shows that the mission has switched the pad on.
json Pad() {
    return {{"name", "EndMission"},
            {"position", {60, 0, 60}},
            {"components", {{{"type", "Clignote"}, {"isWarning", false}}}}};
}

// `p` is the middle of the zone's base, not its centre, because the collider is raised by half its
// height. A zone 3 high at y 0 covers 0 to 3; the sea, 3.2 high at y -3, covers -3 to 0.2. Entries
// of `extra` are set on the `kind` component.
json Zone(const std::string& name, const std::string& kind, Vec3 p, Vec3 size, json extra = json::object(), int layer = 16) {
    json k = {{"type", kind}};
    for (auto& [key, v] : extra.items()) k[key] = v;
    return {{"name", name},
            {"layer", layer},
            {"position", {p.x, p.y, p.z}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}, {"center", {0, size.y / 2, 0}}, {"isTrigger", true}},
              k}}};
}

struct MagnetFixture : ::testing::Test {
    // Config::currentMISSION points at this member, so it has to outlive the running scene, and
    // changes made to it in place are seen through Config.
    OneMission record;
    // Config is static and shared by all tests, so it is reset before each one as well as after.
    // Use comes last, since the reset would wipe what it sets.
    void SetUp() override {
        Config::ResetForTests();
        Init();
        Use(Config::typeWreck, 2, 1);
    }
    static void Init() {
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        // The tests compare on-screen messages with their English wording, so the language is
        // fixed here.
        o.lang = "en";
        Engine::Init(o);
    }
    // A fresh engine for the next case of a table.
    static void Restart() {
        // Only the engine is renewed. Config keeps its values, so a table test must clear the
        // scores it checks by itself, and every object pointer from the previous scene is dead,
        // `magnet` included until the next Load.
        Engine::Shutdown();
        Init();
    }
    void TearDown() override {
        // The engine goes down first, so no component is still alive when the Config it reads is
        // reset.
        Engine::Shutdown();
        Config::ResetForTests();
    }
    // The three-star threshold comes before the two-star one: Use(typeWreck, 2, 1) asks for 2 and
    // 1. Tests of another mission kind call this before Load, so that the scene starts with the
    // right record.
    void Use(int type, float star3, float star2) {
        record.Id = 7;
        record.Type = type;
        record.HasSB = true;
        record.star3 = star3;
        record.star2 = star2;
        Config::currentMISSION = &record;
        Config::MissionStep = Config::mstepInGame;
        Config::Step = Config::stepInGame;
    }
    // The content must hold an object named "Magnet", as the lookup below uses it straight away.
    // The cow scenes have none and therefore load their scene directly.
    void Load(const json& content, bool dynamicHeli = false) {
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(TestScene(content, dynamicHeli), "magnet-rules"));
        // Two frames let the components do their first-frame work before a test looks at them.
        Frames(2);
        magnet = GameObject::Find("Magnet")->GetComponent<Aimant>();
        ASSERT_NE(magnet, nullptr);
    }
    void Frames(int n) {
        // A fixed step of 1/50 s makes frame counts readable as time: Frames(100) is two seconds.
        for (int i = 0; i < n; ++i) Engine::Frame(1.f / 50.f);
    }
    Transform* Heli() { return GameObject::Find("Player")->transform(); }
    // Moves the stand-in to p over `seconds`, in small steps the rope can follow.
    void MoveHeli(Vec3 p, float seconds) {
        const Vec3 from = Heli()->position();
        // At least one step, so that a zero duration neither divides by zero nor skips the move.
        const int n = std::max(1, int(seconds * 50.f));
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / float(n);
            // The easing starts and ends at zero speed and peaks at 1.5 times the average: 40 m in
            // 8 s averages 5 m/s and reaches 7.5 m/s half way. At the last step t is 1, so the
            // move ends at p.
            const Vec3 q = from + (p - from) * (t * t * (3.f - 2.f * t));  // eased, as a pilot would
            // MovePosition carries the body through the physics step, where SetPosition would jump
            // and leave the rope to catch up at once.
            if (auto* rb = Heli()->gameObject()->GetComponent<Rigidbody>()) rb->MovePosition(q);
            Frames(1);
        }
    }
    // Lowers the magnet onto what lies at the floor under the hook, then lifts it again.
    void DipOnto(float loadTop) {
        const Vec3 h = Heli()->position();
        // The scene starts with the helicopter at 30 and the magnet at 22.8, 7.2 m lower. At
        // loadTop + 7.2 the magnet's position is thus level with the top of the load, and its box,
        // reaching 0.475 further down, is pressed against it.
        MoveHeli({h.x, loadTop + 7.2f, h.z}, 2.5f);
        Frames(20);
        // The lift ends with the magnet nearly 9 m above where the load's top was, so a held load
        // is plainly off the floor. The pauses of 20 frames let the contact happen and the swing
        // calm down.
        MoveHeli({h.x, loadTop + 16.f, h.z}, 2.f);
        Frames(20);
    }
    CanMagnet* LoadAt(const std::string& name) {
        // Gives null when there is no such object; inactive ones are found too.
        GameObject* g = GameObject::FindIncludingInactive(name);
        return g ? g->GetComponent<CanMagnet>() : nullptr;
    }
    Write* Writer() { return GameObject::Find("Main Camera")->GetComponent<Write>(); }
    MagnetManagerProbe* Manager() { return GameObject::Find("Missions")->GetComponent<MagnetManagerProbe>(); }
    Aimant* magnet = nullptr;
};

json WreckContent(json loads, json zones = json::array(), json stars = json::array()) {
    // The loads go under "AllMagnet", and the number placed there is what the tests expect in
    // `allChildren`. The path given to Sling repeats the names built below, so renaming
    // "M7_Content" or "Mission" means changing both places.
    json children = json::array({{{"name", "AllMagnet"}, {"children", loads}}, Sling("M7_Content/Mission", {0, 30.8f, 0})});
    for (auto& z : zones) children.push_back(z);
    for (auto& s : stars) children.push_back(s);
    json mission = {{"name", "Mission"},
                    {"components",
                     {{{"type", "WreckMain"}, {"myAimant", "M7_Content/Mission/Sling/Magnet"}}, {{"type", "AudioSource"}}}},
                    {"children", children}};
    return {{"name", "M7_Content"}, {"children", {mission, Pad()}}};
}

}  // namespace

// ------------------------------------------------------------------ the magnet and its loads

TEST_F(MagnetFixture, GrabsOnlyLoadsThatCarryTheMagnetMarker) {
    // Each refused row lacks exactly one of the three marks, so a failing row tells which check is
    // broken.
    struct Case {
        const char* what;
        int layer;
        const char* tag;
        bool withCanMagnet;
        bool grabbed;
    } cases[] = {
        {"a marked load", 11, "Aimant", true, true},
        {"a load without the tag", 11, "", true, false},
        {"a tagged box on another layer", 0, "Aimant", true, false},
        {"a tagged box on the load layer without a load", 11, "Aimant", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json extra = c.withCanMagnet ? json::array({{{"type", "CanMagnet"}}}) : json::array();
        Load(WreckContent(json::array({Box("Thing", {0, 0.7f, 0}, {2, 1.4f, 4}, c.layer, c.tag, extra)})));
        DipOnto(1.4f);
        EXPECT_EQ(magnet->isMagnet, c.grabbed);
        // A load at rest has its centre at 0.7, and a lifted one is several metres up. The limits
        // of 1 and 3 leave a wide gap between the two outcomes.
        const float y = GameObject::Find("Thing")->transform()->position().y;
        if (c.grabbed) EXPECT_GT(y, 3.f) << "it flies with the magnet";
        else EXPECT_LT(y, 1.f) << "it stays on the floor";
        Restart();
    }
}

TEST_F(MagnetFixture, HoldsALoadThroughAFlightAndLetsGoOnTheSecondButton) {
    Load(WreckContent(json::array({LoadObj("OldCar", {0, 0.7f, 0})})));
    CanMagnet* car = LoadAt("OldCar");
    DipOnto(1.4f);
    ASSERT_TRUE(car->isConnect);
    EXPECT_TRUE(car->isConnectedOnce);
    // A load has two masses: `massFly` while it hangs and `massGround` once it is let go, checked
    // again after the release.
    EXPECT_FLOAT_EQ(car->rigid()->mass, car->massFly);
    // A flight: 40 m across and 10 m up, the car hangs under the magnet all the way.
    MoveHeli({40, 27, 10}, 8.f);
    // Two seconds for the swing to die down before the distance is measured.
    Frames(100);
    const Vec3 m = magnet->transform()->position(), l = car->transform()->position();
    // Only the sideways distance counts here, as the load hangs below the magnet. The next check
    // makes sure that the pair really travelled and did not both stay behind.
    EXPECT_LT(glm::length(Vec2(m.x - l.x, m.z - l.z)), 2.5f);
    EXPECT_GT(l.x, 30.f);

    // The release goes in through the player's button, not through DettachObj, so the link from
    // the controls to the magnet is tested as well.
    GameObject::Find("Player")->GetComponent<PlayerMoveCopter2>()->SecondBT();
    EXPECT_FALSE(magnet->isMagnet);
    EXPECT_TRUE(magnet->AttachedObj.empty());
    EXPECT_FALSE(car->isConnect);
    EXPECT_FLOAT_EQ(car->countBeforeConnect, 1.f);
    EXPECT_FLOAT_EQ(car->rigid()->mass, car->massGround);
    Frames(150);
    EXPECT_LT(car->transform()->position().y, 1.5f) << "released, it falls";

    // Released: it cannot stick again during the next second, even when it touches.
    car->countBeforeConnect = 1.f;
    // Half of the one-second delay has run, so about 0.5 is left and the attach must be refused.
    // After 30 more frames 1.1 s have passed, and the counter must read exactly 0, not a negative
    // value.
    Frames(25);
    magnet->AttachObject(car);
    EXPECT_FALSE(car->isConnect);
    Frames(30);
    EXPECT_FLOAT_EQ(car->countBeforeConnect, 0.f);
    // The car lies on the floor far below the magnet, yet this must succeed: AttachObject judges
    // the state of the load, not its distance.
    magnet->AttachObject(car);
    EXPECT_TRUE(car->isConnect);

    // A press with nothing attached only empties the (empty) list.
    magnet->DettachObj();
    magnet->DettachObj();
    EXPECT_TRUE(magnet->AttachedObj.empty());
}

TEST_F(MagnetFixture, WhenTheMissionIsLostTheSlingFallsFreeWithItsLoad) {
    Load(WreckContent(json::array({LoadObj("OldCar", {0, 0.7f, 0})})));
    CanMagnet* car = LoadAt("OldCar");
    DipOnto(1.4f);
    ASSERT_TRUE(car->isConnect);
    // Height to fall through. In the 60 frames below a free fall covers about 7 m, so the limits
    // of 5 m for the hook and 4 m for the car leave room for drag and for the rope.
    MoveHeli({0, 40, 0}, 3.f);
    Frames(50);
    Rigidbody* top = GameObject::Find("FirstJoin")->GetComponent<Rigidbody>();
    const float hook = top->position().y;
    const float carY = car->transform()->position().y;
    Config::Step = Config::stepFinFailed;  // a crash
    Frames(60);
    // Config::Step is all the test changed, so the magnet must notice the lost mission by itself
    // and free the top of its rope.
    EXPECT_FALSE(top->isKinematic);
    EXPECT_LT(top->position().y, hook - 5.f) << "no longer held at the hook";
    EXPECT_LT(car->transform()->position().y, carY - 4.f) << "what hangs on it comes down too";
    EXPECT_NEAR(GameObject::Find("Player")->transform()->position().y, 40.f, 0.1f);
}

TEST_F(MagnetFixture, SeveralLoadsHangAtOnceAndOnePressReleasesThemAll) {
    Load(WreckContent(json::array({LoadObj("A", {0, 0.7f, 0}), LoadObj("B", {6, 0.7f, 0})})));
    CanMagnet* a = LoadAt("A");
    CanMagnet* b = LoadAt("B");
    magnet->AttachObject(a);
    magnet->AttachObject(b);
    magnet->AttachObject(a);  // already on: nothing changes
    EXPECT_EQ(magnet->AttachedObj.size(), 2u);
    magnet->DettachObj();
    EXPECT_FALSE(a->isConnect);
    EXPECT_FALSE(b->isConnect);
    EXPECT_TRUE(magnet->AttachedObj.empty());
    // A delivered load is never grabbed again.
    a->isInTrash = true;
    // Clears the delay left by the release above, so that `isInTrash` is the one reason left for
    // refusing.
    a->countBeforeConnect = 0.f;
    magnet->AttachObject(a);
    EXPECT_FALSE(a->isConnect);
}

TEST_F(MagnetFixture, AGrabbedCarLosesItsDriverForGood) {
    json car = LoadObj("Car", {0, 0.7f, 0});
    car["components"].push_back({{"type", "CarControllerLighto"}});
    car["components"].push_back({{"type", "CarAIControlLighto"}});
    car["components"].push_back({{"type", "AIMain"}});
    // Both children are looked up by name after the grab and must have been switched off, so the
    // names matter.
    car["children"] = {{{"name", "CollidersWheels"}}, {{"name", "Audio"}}};
    Load(WreckContent(json::array({car})));
    CanMagnet* load = LoadAt("Car");
    // The load must have found its driver while the scene was starting, before any grab.
    ASSERT_NE(load->myAi, nullptr);
    magnet->AttachObject(load);
    // Gives the removal of the driving components time to take effect before they are looked up.
    Frames(2);
    GameObject* g = GameObject::Find("Car");
    EXPECT_EQ(g->GetComponent<CarControllerLighto>(), nullptr);
    EXPECT_EQ(g->GetComponent<CarAIControlLighto>(), nullptr);
    EXPECT_NE(g->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(g->GetComponent<CanMagnet>(), nullptr);
    // The object is expected to be inactive, so the lookup has to include inactive ones.
    EXPECT_FALSE(GameObject::FindIncludingInactive("M7_Content/Mission/AllMagnet/Car/CollidersWheels")->activeSelf());
    EXPECT_FALSE(GameObject::FindIncludingInactive("M7_Content/Mission/AllMagnet/Car/Audio")->activeSelf());
    EXPECT_TRUE(load->isConnect);
}

TEST_F(MagnetFixture, AHeavyLoadMakesTheHelicopterClimbSlower) {
    // The same rotor push for three seconds, with nothing, a light and a heavy load on the magnet.
    auto climb = [&](float massFly) {
        json loads = json::array();
        // The load starts at y 18 and drops freely until it is hooked, which is why it is put back
        // under the magnet below.
        if (massFly > 0.f) loads.push_back(LoadObj("Weight", {0, 18.f, 0}, {{"massFly", massFly}}));
        Load(WreckContent(loads), true);
        Rigidbody* heli = GameObject::Find("Player")->GetComponent<Rigidbody>();
        heli->SetPosition({0, 30, 0});
        auto* rotor = GameObject::Find("Player")->GetComponent<TestRotor>();
        rotor->lift = 9.81f;  // hovering
        Frames(10);
        if (massFly > 0.f) {
            CanMagnet* w = LoadAt("Weight");
            // The magnet's lower face is 0.475 down and half the load's height is 0.7, together
            // 1.175. At 1.2 the two are 0.025 m apart, so they do not overlap and are not pushed
            // away from each other.
            w->transform()->SetPosition(magnet->transform()->position() - Vec3(0, 1.2f, 0));
            Frames(1);
            magnet->AttachObject(w);
        }
        Frames(100);  // the sling settles
        // Measured after the sling has settled, so the jolt of hooking the load stays out of the
        // result.
        const float y0 = heli->position().y;
        // 13 against 9.81 leaves 3.19 m/s² upward. With a drag of 1.2 an unloaded climb levels off
        // near 2.7 m/s, and a load cuts into that small surplus.
        rotor->lift = 13.f;
        Frames(150);
        const float risen = heli->position().y - y0;
        // Copied out before Restart, which destroys the magnet.
        const Vec3 pull = magnet->loadPull;
        Restart();
        return std::pair<float, Vec3>(risen, pull);
    };
    const auto [none, pullNone] = climb(0.f);
    const auto [light, pullLight] = climb(8.f);
    const auto [heavy, pullHeavy] = climb(20.f);
    EXPECT_NEAR(glm::length(pullNone), 0.f, 1e-3f) << "the magnet and rope alone weigh nothing extra";
    // `loadPull` points downwards, so a stronger pull is a more negative y, and the heavier load
    // must give the smaller number.
    EXPECT_LT(pullLight.y, -1.f) << "the load pulls down";
    EXPECT_LT(pullHeavy.y, pullLight.y);
    EXPECT_LT(light, none - 1.f);
    EXPECT_LT(heavy, light - 1.f);
}

TEST_F(MagnetFixture, ATippedFreeLoadCountsOnceWhenItMayFlip) {
    // The rows at 70 and 85 degrees enclose the tilt at which a load starts to count, and the
    // upright row shows that turning about the vertical does not matter. The last two rows each
    // take away one other condition, `canFlip` or being free.
    struct Case {
        const char* what;
        bool canFlip;
        bool attached;
        Vec3 euler;
        int counted;
    } cases[] = {
        {"upright", true, false, {0, 40, 0}, 0},
        {"leaning 70 degrees", true, false, {0, 0, 70}, 0},
        {"on its side", true, false, {0, 0, 90}, 1},
        {"upside down", true, false, {180, 0, 0}, 1},
        {"pitched 85 degrees", true, false, {85, 0, 0}, 1},
        {"on its side, not a container", false, false, {0, 0, 90}, 0},
        {"on its side while on the magnet", true, true, {0, 0, 90}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restart does not touch Config, so the count of the previous row has to be cleared here.
        Config::currentScore3 = 0;
        // Kinematic and 3 m up, the crate keeps the angle it is given; a free body would fall and
        // roll to another one. It stands 10 m aside, clear of the sling.
        Load(WreckContent(json::array({LoadObj("Crate", {10, 3, 0}, {{"canFlip", c.canFlip}}, 80.f, true)})));
        CanMagnet* crate = LoadAt("Crate");
        // Just the flag is set, with no real attachment, so the row tests how the flip check reads
        // it.
        crate->isConnect = c.attached;
        crate->transform()->SetEulerAngles(c.euler);
        Frames(3);
        // Turned a little further while still tipped: a load already counted must stay at 1, not
        // rise to 2.
        crate->transform()->SetEulerAngles(c.euler + Vec3(0, 10, 0));
        Frames(3);
        EXPECT_EQ(Config::currentScore3, float(c.counted));
        Restart();
    }
}

// ------------------------------------------------------------------ wreck transport

TEST_F(MagnetFixture, TheWreckCountsOnlyInsideTheYardAndThenThePadGoesLive) {
    // The yard covers x 34 to 46 and y 0 to 3. The first drop at x 20 is therefore well short of
    // it.
    Load(WreckContent(json::array({LoadObj("OldCar", {0, 0.7f, 0})}),
                      json::array({Zone("WreckEnd", "WreckEnd", {40, 0, 0}, {12, 3, 12}),
                                   Zone("SlowGrab", "WreckSlowmode", {0, 0, 0}, {30, 40, 30}, {{"ID", 0}})})));
    auto* wreck = GameObject::Find("Mission")->GetComponent<WreckMain>();
    ASSERT_EQ(wreck->allChildren.size(), 1u);
    CanMagnet* car = LoadAt("OldCar");
    DipOnto(1.4f);
    ASSERT_TRUE(car->isConnect);
    EXPECT_FALSE(wreck->onceGrab);
    // Let go short of the yard: on the ground outside it counts for nothing.
    MoveHeli({20, 16, 0}, 2.f);
    wreck->SecondBT();
    Frames(100);
    EXPECT_EQ(Config::currentScore2, 0.f);
    EXPECT_FALSE(car->isInTrash);
    EXPECT_FALSE(wreck->myWarn->isWarning);
    // Fetched again and lowered into the yard: delivered, let go, and the pad blinks.
    DipOnto(1.4f);
    // The two seconds after the release and the descent outlast the one-second delay, so the car
    // can be taken again. It fell straight down, so a dip at the same spot finds it.
    ASSERT_TRUE(car->isConnect);
    // Crosses at 16, where the load hangs several metres above the yard's 3 m top, and then goes
    // down to 9.5. That puts the magnet near 2.3 and the load below it, inside the zone.
    MoveHeli({40, 16, 0}, 2.f);
    MoveHeli({40, 9.5f, 0}, 2.f);
    Frames(10);
    EXPECT_EQ(Config::currentScore2, 1.f);
    EXPECT_TRUE(car->isInTrash);
    EXPECT_FALSE(magnet->isMagnet) << "the load is let go the moment it is in the yard";
    EXPECT_TRUE(wreck->isFinnished);
    EXPECT_TRUE(wreck->myWarn->isWarning);
    EXPECT_EQ(Writer()->msgTopLeft, "Land on the helipad");
    // The pad's final scoring: graded by the stars collected (none here).
    wreck->MissionOK();
    // No stars were picked up, which is below both thresholds, so one star remains. The score
    // reads "0" although one wreck was delivered: the deliveries in `currentScore2` do not enter
    // the grade.
    EXPECT_EQ(Config::winNbStar, 1);
    EXPECT_EQ(Config::winScore, "0");
}

// ------------------------------------------------------------------ ship unloading

json DockerContent(json loads, json extra, bool delivery = false) {
    // The same layout as the wreck content under another root name, which again has to match the
    // path given to Sling. `delivery` is passed on to DockerBoat and selects the tank wording.
    json children = json::array({{{"name", "AllMagnet"}, {"children", loads}}, Sling("M13_Content/Mission", {0, 30.8f, 0})});
    for (auto& z : extra) children.push_back(z);
    json mission = {{"name", "Mission"},
                    {"components",
                     {{{"type", "DockerBoat"}, {"myAimant", "M13_Content/Mission/Sling/Magnet"}, {"delivery", delivery}},
                      {{"type", "AudioSource"}}}},
                    {"children", children}};
    return {{"name", "M13_Content"}, {"children", {mission, Pad()}}};
}

TEST_F(MagnetFixture, UnloadingStarsFollowTippedContainersThenTheStar) {
    struct Case {
        float tipped, stars;
        int expected;
    } cases[] = {{0, 0, 3}, {0, 1, 3}, {1, 1, 2}, {2, 1, 2}, {1, 0, 1}, {3, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(DockerBoat::Stars(c.tipped, c.stars, 1.f), c.expected) << c.tipped << " " << c.stars;
}

TEST_F(MagnetFixture, AContainerPutDownUpsideDownCostsTheThirdStar) {
    Use(Config::typeDockerBoat, 0, 1);
    Load(DockerContent(json::array({LoadObj("Container1", {0, 0.7f, 0}), LoadObj("Container2", {-30, 0.7f, 0})}),
                       json::array({Zone("DockerBend", "DockerBend", {40, 0, 0}, {14, 1, 14})})));
    auto* dock = GameObject::Find("Mission")->GetComponent<DockerBoat>();
    ASSERT_EQ(dock->allChildren.size(), 2u);
    // LoadObj does not set `canFlip` here, so the mission itself must have turned it on for its
    // loads.
    EXPECT_TRUE(LoadAt("Container1")->canFlip) << "every container may tip";
    // One is set down the right way up; the other lands upside down.
    LoadAt("Container2")->transform()->SetEulerAngles({180, 0, 0});
    // Container1 is left upright, so the count of 1 below comes from Container2 alone.
    Frames(30);
    EXPECT_EQ(Config::currentScore3, 1.f);
    Config::currentScore = 1;  // the star was taken
    dock->MissionOK();
    EXPECT_EQ(Config::winNbStar, 2);
    Config::currentScore = 0;
    // Scored a second time with the star taken away: each call grades afresh from the current
    // scores and replaces the earlier result.
    dock->MissionOK();
    EXPECT_EQ(Config::winNbStar, 1);
}

TEST_F(MagnetFixture, AContainerInTheSeaLosesWithItsExplanation) {
    Use(Config::typeDockerBoat, 0, 1);
    Load(DockerContent(json::array({LoadObj("Container1", {0, 0.7f, 0})}),
                       json::array({Zone("Sea", "loseWater", {40, -3, 0}, {20, 3.2f, 20}, json::object(), 18)})));
    // The container rests on the floor at x 0, outside the sea, which covers x 30 to 50, so no
    // verdict may come yet.
    Frames(10);
    EXPECT_TRUE(Manager()->calls.empty());
    // Dropped over the water: the floor there is gone, it sinks into the sea.
    GameObject::Find("Floor")->SetActive(false);
    Rigidbody* c = LoadAt("Container1")->rigid();
    // From y 5 the container's underside starts at 4.3 and falls 4.1 m to the water's top at 0.2,
    // which takes about 0.9 s. The 60 frames below give 1.2 s, and exactly one loss must be
    // reported in that time.
    c->SetPosition({40, 5, 0});
    Frames(60);
    ASSERT_EQ(Manager()->calls.size(), 1u);
    EXPECT_EQ(Manager()->calls[0], "LostMission");
    EXPECT_TRUE(Writer()->hasFailedExplication);
    EXPECT_EQ(Writer()->failedExplication, "A container fell into the water!");
    // The flag marks the end of the mission on a loss too, not just on success.
    EXPECT_TRUE(GameObject::Find("Mission")->GetComponent<DockerBoat>()->isFinnished);
}

TEST_F(MagnetFixture, TheTankDeliveryVariantSpeaksOfTheTank) {
    Use(Config::typeDockerBoat, 0, 1);
    Load(DockerContent(json::array({LoadObj("Tank", {0, 0.7f, 0})}),
                       json::array({Zone("Grab", "DockerBslow", {0, 0, 0}, {40, 40, 40}, {{"ID", 0}}),
                                    Zone("DockerBend", "DockerBend", {40, 0, 0}, {14, 1, 14})}),
                       true));
    Frames(5);
    // The grab zone is 40 m wide and 40 m high around the start, so the helicopter at y 30 is
    // inside it without any flight.
    EXPECT_EQ(Writer()->msgTopLeft, "Deliver the tank to the base") << "the helicopter is in the grab zone";
    auto* dock = GameObject::Find("Mission")->GetComponent<DockerBoat>();
    // Called by hand in place of a delivery through the zone. The scene holds a single load, so
    // this one call completes the mission.
    dock->OneMoreTrash();
    EXPECT_TRUE(dock->isFinnished) << "one tank is the whole load";
    EXPECT_TRUE(dock->myWarn->isWarning);
}

// ------------------------------------------------------------------ cow airlift

json CowContent() {
    // These paths hold when the scene loads. Later the mission moves CowCarry under the
    // helicopter, and the test then looks for the rope at its new path.
    const std::string m = "Cow_Content/Mission/";
    // The cow exists twice: "Cow" stands on the ground, and this one, inactive at first, is shown
    // while it is carried. It is kinematic, so it does not fall or swing by itself.
    json cowNm = {{"name", "CowNm"},
                  {"layer", 17},
                  {"tag", "cow"},
                  {"active", false},
                  {"position", {0, 0, 0}},
                  {"components",
                   {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                    {{"type", "BoxCollider"}, {"size", {1, 1.6, 2.2}}, {"center", {0, 1, 0}}}}}};
    // CowPos marks where the carried cow hangs, 8.2 m below the point the carrier is attached to.
    json carry = {{"name", "CowCarry"},
                  {"children",
                   {{{"name", "Rope"}, {"active", false}}, {{"name", "Hook"}, {"active", false}},
                    {{"name", "CowPos"}, {"position", {0, -8.2, 0}}}}}};
    // CheckLadder is written out instead of using Zone because its box is centred on its position:
    // 5 high at y 10, it covers 7.5 to 12.5. `yPosEnd` is the height at which the cow is set down.
    json mission = {
        {"name", "Mission"},
        {"components",
         {{{"type", "FlyingCowMission"}, {"Cow", m + "Cow"}, {"cowNm", m + "CowNm"}, {"cowPos", m + "CowCarry/CowPos"},
           {"cowRope", m + "Cow/CowRope"}, {"rope", m + "CowCarry/Rope"}, {"aimant", m + "CowCarry/Hook"},
           {"yPosEnd", 0.0}, {"CheckLadder", m + "CheckLadder"}, {"Beacon2pos", m + "Home"},
           {"slowModeGrab", m + "SlowGrab"}},
          {{"type", "AudioSource"}}}},
        {"children",
         {{{"name", "Cow"}, {"children", {{{"name", "CowRope"}}}}},
          cowNm,
          carry,
          Zone("SlowGrab", "DockerBslow1", {0, 0, 0}, {30, 40, 30}, {{"ID", 0}}),
          {{"name", "CheckLadder"},
           {"layer", 16},
           {"position", {0, 10, 0}},
           {"components", {{{"type", "BoxCollider"}, {"size", {7, 5, 7}}, {"isTrigger", true}}, {{"type", "LadderCheck1"}}}}},
          Zone("CowEnter", "CowEnter", {80, 0, 0}, {14, 9, 14}),
          {{"name", "Home"}, {"position", {80, 0, 0}}}}}};
    return {{"name", "Cow_Content"}, {"children", {mission, Pad()}}};
}

TEST_F(MagnetFixture, TheCowIsHookedInTheCheckZoneCarriedHomeAndSetDownOnce) {
    // Takes a copy of the record from the mission table, so the test runs with the cow's own
    // settings and the table stays as it was.
    record = MissionKinds::Find("cow")->record;
    Config::currentMISSION = &record;
    // No sling in this content: the cow hangs on its own line.
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(TestScene(CowContent(), false, {0, 60, -100}), "cow"));
    // The start at (0, 60, -100) is outside every zone, so the mission must still be in its intro
    // step.
    Frames(2);
    auto* cow = GameObject::Find("Mission")->GetComponent<FlyingCowMission>();
    ASSERT_NE(cow, nullptr);
    Transform* cowNm = GameObject::FindIncludingInactive("CowNm")->transform();
    Rigidbody* heli = GameObject::Find("Player")->GetComponent<Rigidbody>();

    // The check zone before the slow zone at the cow: nothing happens.
    cow->EnterLadderCheck();
    Frames(2);
    EXPECT_EQ(cow->Step, FlyingCowMission::stepIntro);
    EXPECT_FALSE(cowNm->gameObject()->activeSelf());

    // Through the slow zone around the cow, then into the check zone: hooked at once.
    heli->SetPosition({0, 20, -12});
    // At z -12 the helicopter is within the slow zone, which reaches 15 m out, but short of the
    // check zone, which reaches 3.5 m. Just the first step may follow.
    Frames(5);
    EXPECT_EQ(cow->Step, FlyingCowMission::stepSlowMode);
    heli->SetPosition({0, 10, 0});
    Frames(5);
    EXPECT_EQ(cow->Step, FlyingCowMission::stepGoBack) << "no winching: hooked and on the way home";
    EXPECT_TRUE(cowNm->gameObject()->activeSelf());
    // The standing cow disappears as the carried one appears, so the two are not shown together.
    EXPECT_FALSE(GameObject::FindIncludingInactive("Cow_Content/Mission/Cow")->activeSelf());
    GameObject* rope = GameObject::FindIncludingInactive("Player/PlayerLadder/CowCarry/Rope");
    ASSERT_NE(rope, nullptr) << "the rope rides under the helicopter's hook";
    EXPECT_TRUE(rope->activeSelf());

    // Carried: the cow follows the helicopter, 8 m under the hook.
    MoveHeli({60, 20, 0}, 2.f);
    const Vec3 c = cowNm->position();
    EXPECT_NEAR(c.x, 60.f, 0.5f);
    // Helicopter height, plus the hook's 0.6, minus the 8.2 of CowPos: 12.4. That is above the
    // pen's 9 m top, so nothing is won yet.
    EXPECT_NEAR(c.y, 20.f + 0.6f - 8.2f, 0.5f);
    EXPECT_TRUE(Manager()->calls.empty());

    // Lowered into the pen at home: set down there, and the mission is won at once.
    MoveHeli({80, 14, 0}, 2.f);
    // At 14 the cow hangs at 6.4 and its box covers 6.6 to 8.2, inside the pen.
    Frames(5);
    ASSERT_EQ(Manager()->calls.size(), 1u);
    EXPECT_EQ(Manager()->calls[0], "WinMission");
    Transform* standing = GameObject::FindIncludingInactive("Cow_Content/Mission/Cow")->transform();
    EXPECT_TRUE(standing->gameObject()->activeSelf());
    // The way down is diagonal, so the cow meets the pen near its edge at x 73 and not at its
    // middle. The wide tolerance of 8 allows for that.
    EXPECT_NEAR(standing->position().x, 80.f, 8.f) << "set down where it came into the pen";
    EXPECT_FLOAT_EQ(standing->position().y, 0.f);
    EXPECT_EQ(Config::winNbStar, 1);
    EXPECT_EQ(GameObject::Find("CowEnter"), nullptr) << "the pen works once";
    // Leaves through the top and comes down again on the same spot, to show that a second entry
    // does not report a second win.
    MoveHeli({80, 30, 0}, 1.f);
    MoveHeli({80, 14, 0}, 1.f);
    EXPECT_EQ(Manager()->calls.size(), 1u);
}

TEST_F(MagnetFixture, TheCowsDropZoneEndsOnThePad) {
    record = MissionKinds::Find("cow")->record;
    Config::currentMISSION = &record;
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(TestScene(CowContent(), false, {0, 60, -100}), "cow-drop"));
    Frames(2);
    auto* cow = GameObject::Find("Mission")->GetComponent<FlyingCowMission>();
    // Set by hand, as the scene has no stars to collect; two of them must give the full three in
    // the grading below.
    Config::currentScore = 2;  // both stars on the way
    // Unlike the pen, which wins at once, this path only finishes the carrying and sends the
    // player to the pad. The manager hears nothing until the landing.
    cow->OneMoreTrash();
    EXPECT_TRUE(cow->isFinnished);
    EXPECT_TRUE(cow->myWarn->isWarning);
    EXPECT_EQ(Writer()->msgTopLeft, "Good Job ! Land on the pad");
    EXPECT_TRUE(Manager()->calls.empty()) << "the pad ends it";
    cow->MissionOK();
    EXPECT_EQ(Config::winNbStar, 3);
}
