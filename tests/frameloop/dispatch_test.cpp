// Who the frame loop calls, and in which order, when components change state before or during
// a pass: disabled, re-enabled, destroyed, added, their object deactivated, moved to the
// persistent scene. Each case sets up its change, then two frames are logged call by call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneRuntime.h"
#include "engine/core/Time.h"
#include "../core/fixture.h"

using namespace wf;

namespace {
std::vector<std::string> g_log;

// Logs every call; a hook may act from inside a pass.
class Probe : public Component {
public:
    std::string id = "?";
    std::function<void(Probe*)> onFixed, onUpdate, onLate, onGui;
    static void Reflect(TypeBuilder<Probe>& t) { t.Field("id", &Probe::id); }
    void Awake() override { g_log.push_back(id + ".Awake"); }
    void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
    void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
    void Start() override { g_log.push_back(id + ".Start"); }
    void FixedUpdate() override { Run("Fixed", onFixed); }
    void Update() override { Run("Update", onUpdate); }
    void LateUpdate() override { Run("Late", onLate); }
    void OnGUI() override { Run("GUI", onGui); }
    void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }

private:
    void Run(const char* what, std::function<void(Probe*)>& hook) {
        g_log.push_back(id + "." + what);
        if (hook) {
            auto h = std::move(hook);  // once
            hook = nullptr;
            h(this);
        }
    }
};

// Only an Update: the other passes must never see it.
class UpdateOnly : public Component {
public:
    void Update() override { g_log.push_back("U.Update"); }
};
}  // namespace

WF_COMPONENT(Probe)
WF_COMPONENT(UpdateOnly)

namespace {
struct Loop : EngineFixture {
    Probe* A = nullptr;
    Probe* B = nullptr;
    Probe* C = nullptr;  // child of B
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(Load(nlohmann::json::parse(R"({"name": "Loop", "objects": [
            {"name": "A", "components": [{"type": "Probe", "id": "A"}]},
            {"name": "B", "components": [{"type": "Probe", "id": "B"}],
             "children": [{"name": "C", "components": [{"type": "Probe", "id": "C"}]}]}]})")));
        A = GameObject::Find("A")->GetComponent<Probe>();
        B = GameObject::Find("B")->GetComponent<Probe>();
        C = GameObject::Find("B/C")->GetComponent<Probe>();
        Step();  // everyone started
        g_log.clear();
    }
    // One frame of exactly one fixed step.
    void Step() { Engine::Frame(Time::fixedDeltaTime()); }
};

Probe* AddProbe(const std::string& id, bool enabled = true) {
    GameObject* g = GameObject::Create(id);
    auto p = std::make_unique<Probe>();
    p->id = id;
    p->SetEnabled(enabled);
    return static_cast<Probe*>(g->AttachComponent(std::move(p)));
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

struct Case {
    const char* name;
    std::function<void(Loop&)> change;  // before the first logged frame
    std::string frame1;
    std::string frame2;
};

const char* kAll = "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update A.Late B.Late C.Late A.GUI B.GUI C.GUI";

const Case kCases[] = {
    {"Untouched", [](Loop&) {}, kAll, kAll},
    {"DisabledBeforeTheFrame", [](Loop& l) { l.B->SetEnabled(false); },
     "B.OnDisable A.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI",
     "A.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI"},
    {"ReEnabledKeepsItsPlace",
     [](Loop& l) {
         l.B->SetEnabled(false);
         l.Step();
         l.B->SetEnabled(true);
     },
     // Logged from the re-enable on: B is back between A and C, with no second Start.
     "B.OnDisable A.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI B.OnEnable A.Fixed B.Fixed C.Fixed "
     "A.Update B.Update C.Update A.Late B.Late C.Late A.GUI B.GUI C.GUI",
     kAll},
    {"DisabledDuringAPassByAnEarlierOne",
     [](Loop& l) { l.A->onUpdate = [&l](Probe*) { l.B->SetEnabled(false); }; },
     "A.Fixed B.Fixed C.Fixed A.Update B.OnDisable C.Update A.Late C.Late A.GUI C.GUI",
     "A.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI"},
    {"DisabledAndReEnabledInOnePass",
     [](Loop& l) {
         l.A->onUpdate = [&l](Probe*) {
             l.B->SetEnabled(false);
             l.B->SetEnabled(true);
         };
     },
     "A.Fixed B.Fixed C.Fixed A.Update B.OnDisable B.OnEnable B.Update C.Update A.Late B.Late C.Late A.GUI B.GUI "
     "C.GUI",
     kAll},
    {"DisabledDuringTheGuiPass", [](Loop& l) { l.A->onGui = [&l](Probe*) { l.C->SetEnabled(false); }; },
     "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update A.Late B.Late C.Late A.GUI C.OnDisable B.GUI",
     "A.Fixed B.Fixed A.Update B.Update A.Late B.Late A.GUI B.GUI"},
    {"DestroyedAtOnceDuringTheGuiPass",
     [](Loop& l) { l.A->onGui = [&l](Probe*) { DestroyImmediate(l.C->gameObject()); }; },
     "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update A.Late B.Late C.Late A.GUI C.OnDisable C.OnDestroy B.GUI",
     "A.Fixed B.Fixed A.Update B.Update A.Late B.Late A.GUI B.GUI"},
    {"DisablesItself", [](Loop& l) { l.B->onFixed = [](Probe* p) { p->SetEnabled(false); }; },
     "A.Fixed B.Fixed B.OnDisable C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI",
     "A.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI"},
    {"DestroyedDuringAPass", [](Loop& l) { l.A->onUpdate = [&l](Probe*) { Destroy(l.B); }; },
     // Deferred: skipped from the moment it is marked, its callbacks at the end of the frame.
     "A.Fixed B.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI B.OnDisable B.OnDestroy",
     "A.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI"},
    {"DestroysAnEarlierOne", [](Loop& l) { l.C->onUpdate = [&l](Probe*) { Destroy(l.A->gameObject()); }; },
     "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update B.Late C.Late B.GUI C.GUI A.OnDisable A.OnDestroy",
     "B.Fixed C.Fixed B.Update C.Update B.Late C.Late B.GUI C.GUI"},
    {"DestroyedAtOnceDuringAPass",
     [](Loop& l) { l.A->onUpdate = [&l](Probe*) { DestroyImmediate(l.B->gameObject()); }; },
     // B and its child C are freed inside the pass: neither is called again.
     "A.Fixed B.Fixed C.Fixed A.Update B.OnDisable C.OnDisable B.OnDestroy C.OnDestroy A.Late A.GUI",
     "A.Fixed A.Update A.Late A.GUI"},
    {"DestroyedWithADelay", [](Loop& l) { Destroy(l.C, 0.03f); },
     "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update A.Late B.Late C.Late A.GUI B.GUI C.GUI",
     "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update A.Late B.Late C.Late A.GUI B.GUI C.GUI C.OnDisable "
     "C.OnDestroy"},
    {"AddedDuringAPass", [](Loop& l) { l.B->onUpdate = [](Probe*) { AddProbe("D"); }; },
     // Woken at once, started before the late pass, which it joins; last in order.
     "A.Fixed B.Fixed C.Fixed A.Update B.Update D.Awake D.OnEnable C.Update D.Start A.Late B.Late C.Late D.Late "
     "A.GUI B.GUI C.GUI D.GUI",
     "A.Fixed B.Fixed C.Fixed D.Fixed A.Update B.Update C.Update D.Update A.Late B.Late C.Late D.Late A.GUI B.GUI "
     "C.GUI D.GUI"},
    {"AddedDisabledWaitsForItsEnable",
     [](Loop& l) {
         Probe* d = AddProbe("D", false);
         l.A->onUpdate = [d](Probe*) { d->SetEnabled(true); };
     },
     "D.Awake A.Fixed B.Fixed C.Fixed A.Update D.OnEnable B.Update C.Update D.Start A.Late B.Late C.Late D.Late A.GUI "
     "B.GUI C.GUI D.GUI",
     "A.Fixed B.Fixed C.Fixed D.Fixed A.Update B.Update C.Update D.Update A.Late B.Late C.Late D.Late A.GUI B.GUI "
     "C.GUI D.GUI"},
    {"ObjectDeactivatedDuringAPass",
     [](Loop& l) { l.A->onLate = [&l](Probe*) { l.B->gameObject()->SetActive(false); }; },
     // The child goes with its parent.
     "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update A.Late B.OnDisable C.OnDisable A.GUI",
     "A.Fixed A.Update A.Late A.GUI"},
    {"ChildReactivatedUnderAnInactiveParent",
     [](Loop& l) {
         l.B->gameObject()->SetActive(false);
         l.C->gameObject()->SetActive(false);
         l.C->gameObject()->SetActive(true);  // still under an inactive parent
         l.Step();
         l.B->gameObject()->SetActive(true);
     },
     "B.OnDisable C.OnDisable A.Fixed A.Update A.Late A.GUI B.OnEnable C.OnEnable " + std::string() + kAll, kAll},
    {"DisabledWhileItsObjectIsInactive",
     [](Loop& l) {
         l.B->gameObject()->SetActive(false);
         l.B->SetEnabled(false);
         l.B->gameObject()->SetActive(true);
     },
     "B.OnDisable C.OnDisable C.OnEnable A.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI",
     "A.Fixed C.Fixed A.Update C.Update A.Late C.Late A.GUI C.GUI"},
    {"MovedToThePersistentScene", [](Loop& l) { DontDestroyOnLoad(l.A->gameObject()); },
     // The persistent scene's components come after the active scene's.
     "B.Fixed C.Fixed A.Fixed B.Update C.Update A.Update B.Late C.Late A.Late B.GUI C.GUI A.GUI",
     "B.Fixed C.Fixed A.Fixed B.Update C.Update A.Update B.Late C.Late A.Late B.GUI C.GUI A.GUI"},
    {"OnlyTheCallsItHas", [](Loop& l) { l.A->gameObject()->AddComponent<UpdateOnly>(); },
     // In the order components were added, not grouped by object.
     "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update U.Update A.Late B.Late C.Late A.GUI B.GUI C.GUI",
     "A.Fixed B.Fixed C.Fixed A.Update B.Update C.Update U.Update A.Late B.Late C.Late A.GUI B.GUI C.GUI"},
};
}  // namespace

TEST_F(Loop, EveryCaseGetsTheCallsOfTheLifecycleInOrder) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        // A fresh scene per case.
        TearDown();
        SetUp();
        k.change(*this);
        Step();
        const std::string first = Join(g_log);
        g_log.clear();
        Step();
        const std::string second = Join(g_log);
        g_log.clear();
        EXPECT_EQ(first, k.frame1);
        EXPECT_EQ(second, k.frame2);
    }
}

TEST_F(Loop, ObjectsGoneWithTheSceneAreNotCalled) {
    // A new scene replaces the old one between frames: only the new scene's components run.
    ASSERT_TRUE(Load(nlohmann::json::parse(
        R"({"name": "Next", "objects": [{"name": "N", "components": [{"type": "Probe", "id": "N"}]}]})")));
    Step();
    EXPECT_EQ(Join(g_log),
              "A.OnDisable A.OnDestroy B.OnDisable C.OnDisable B.OnDestroy C.OnDestroy N.Awake N.OnEnable N.Start "
              "N.Fixed N.Update N.Late N.GUI");
}

TEST_F(Loop, ListsStayInStepThroughEveryCase) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        k.change(*this);
        for (int i = 0; i < 3; ++i) {
            Step();
            EXPECT_EQ(SceneRuntime::CheckLists(), "");
        }
    }
}

// A whole flight map flown by the pilot to a mission marker and into its loading screen:
// objects are switched on and off, created and destroyed all along; the call lists must hold
// exactly the components that should be called, in order, after every frame.
TEST(FlightMapLists, StayInStepWithTheComponentsThroughAFlight) {
    EngineOptions o;
    o.headless = true;
    o.inMemoryPrefs = true;
    o.pilot = true;
    Engine::Init(o);
    ASSERT_TRUE(SceneManager::LoadSceneNow("FreeFlight1"));
    std::string firstProblem;
    int checked = 0;
    for (int frame = 0; frame < 40 * 60 && firstProblem.empty(); ++frame) {
        Engine::Frame(1.f / 60.f);
        firstProblem = SceneRuntime::CheckLists();
        ++checked;
    }
    EXPECT_EQ(firstProblem, "") << "after frame " << checked;
    EXPECT_GT(SceneManager::GetActiveScene()->listeners(Scene::kUpdate).size(), 10u);
    Engine::Shutdown();
}
