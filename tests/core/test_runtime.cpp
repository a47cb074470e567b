// Scene runtime: lifecycle order, activation, delayed calls, time scale, scenes, templates.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "fixture.h"

using namespace wf;

namespace {
// Steps the scene runtime in-process and checks when components are woken, updated, disabled and
// destroyed. Recorder, Spawner and Blinker are registered by name, placed in scenes or templates
// written as JSON, and advanced with Frames or RunSeconds, so time moves only when a test asks for
// it. Recorder appends its lifecycle calls and pings to this log, which all instances share and
// which outlives each test; a test that compares the log must clear it first.
std::vector<std::string> g_log;

// Logs the calls whose order matters and merely counts the frequent ones, so that updates do not
// flood the log.
class Recorder : public Component {
public:
    std::string id = "?";
    // A weak reference, filled from an object path in the JSON; it turns null once its target is
    // destroyed.
    Ptr<GameObject> other;
    Ptr<Transform> otherTransform;
    int ticks = 0, fixedTicks = 0, invoked = 0;
    // Ties the JSON keys and the method name to members. Invoke("Ping") looks up this string; a
    // name that is not registered only produces a logged error.
    static void Reflect(TypeBuilder<Recorder>& t) {
        t.Field("id", &Recorder::id).Field("other", &Recorder::other).Field("otherTransform", &Recorder::otherTransform);
        t.Method("Ping", &Recorder::Ping);
    }
    void Ping() {
        ++invoked;
        // Stamps the time in hundredths of a second; adding 0.5 rounds to the nearest, so 0.517 s
        // becomes 52.
        g_log.push_back(id + ".Ping@" + std::to_string(int(Time::time() * 100 + 0.5)));
    }
    void Awake() override {
        // Every object of the file exists by now, references included.
        g_log.push_back(id + ".Awake" + (other ? "+ref" : ""));
    }
    void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
    void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
    void Start() override { g_log.push_back(id + ".Start"); }
    void Update() override { ++ticks; }
    void FixedUpdate() override { ++fixedTicks; }
    void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

class Spawner : public Component {
public:
    void Start() override {
        // Created at run time from Start: must wake and start without waiting a frame too long.
        GameObject* g = GameObject::Create("Spawned");
        auto* r = g->AddComponent<Recorder>();
        // Set after AddComponent but still before the new component's Start, which therefore logs
        // "S.Start".
        r->id = "S";
    }
};

// phase shows how far the routine has come, so tests can tell which wait it is in.
class Blinker : public Component {
public:
    int phase = 0;
    // Runs up to the first co_await inside StartCoroutine itself, so phase is 1 as soon as that
    // call returns.
    Routine Run() {
        phase = 1;
        co_await WaitForSeconds{0.5f};
        phase = 2;
        // Keeps phase 2 visible for one frame; without this wait 2 and 3 would be set in the same
        // resume.
        co_await NextFrame{};
        phase = 3;
    }
    void Start() override { StartCoroutine(Run()); }
};
}  // namespace

// Makes the class known under the name that "type" uses in scene JSON.
WF_COMPONENT(Recorder)
WF_COMPONENT(Spawner)
WF_COMPONENT(Blinker)

using Runtime = EngineFixture;

// A refers to an object that comes later in the file and C to an earlier one, so references are
// needed in both directions. "Off" starts inactive.
static nlohmann::json TwoObjects() {
    return nlohmann::json::parse(R"({
      "name": "T", "objects": [
        { "name": "A", "components": [ { "type": "Recorder", "id": "A", "other": "B/Child" } ] },
        { "name": "B", "children": [
            { "name": "Child", "position": [1, 2, 3],
              "components": [ { "type": "Recorder", "id": "C", "otherTransform": "A" } ] } ] },
        { "name": "Off", "active": false, "components": [ { "type": "Recorder", "id": "O" } ] }
      ]})");
}

TEST_F(Runtime, LifecycleOrderAndReferences) {
    // The log may still hold entries from an earlier test.
    g_log.clear();
    ASSERT_TRUE(Load(TwoObjects()));
    // Awake+OnEnable per object in file order, references resolved before any Awake;
    // the inactive object is not created yet.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Awake+ref", "A.OnEnable", "C.Awake", "C.OnEnable"}));
    // Start is held back until the first frame, after both objects have woken.
    Frames(1);
    EXPECT_EQ(g_log.size(), 6u);
    EXPECT_EQ(g_log[4], "A.Start");
    EXPECT_EQ(g_log[5], "C.Start");

    auto* a = GameObject::Find("A")->GetComponent<Recorder>();
    ASSERT_TRUE(a->other);
    EXPECT_EQ(a->other->name(), "Child");
    // B has no position of its own, so the child's world position equals its local one.
    EXPECT_EQ(a->other->transform()->position(), Vec3(1, 2, 3));
    auto* c = GameObject::Find("B/Child")->GetComponent<Recorder>();
    // For a Transform field, the path names an object and yields that object's Transform.
    EXPECT_EQ(c->otherTransform.get(), GameObject::Find("A")->transform());
}

TEST_F(Runtime, ActivationCreatesLateAndDisablesChildren) {
    ASSERT_TRUE(Load(TwoObjects()));
    // Lets the pending Start calls happen now, so they do not mix with the entries checked below.
    Frames(1);
    g_log.clear();
    EXPECT_EQ(GameObject::Find("Off"), nullptr);  // inactive objects are not found
    GameObject* off = GameObject::FindIncludingInactive("Off");
    ASSERT_NE(off, nullptr);
    // Waking happens inside this call, before any frame; only Start waits for the next one.
    off->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"O.Awake", "O.OnEnable"}));
    Frames(1);
    EXPECT_EQ(g_log.back(), "O.Start");

    g_log.clear();
    GameObject* b = GameObject::Find("B");
    // The recorder sits on the child, while the parent is the one switched off and on below.
    auto* c = b->transform()->Find("Child")->gameObject()->GetComponent<Recorder>();
    int ticks = c->ticks;
    b->SetActive(false);
    // B carries no recorder, so the only entry comes from its child.
    EXPECT_EQ(g_log, (std::vector<std::string>{"C.OnDisable"}));
    EXPECT_FALSE(c->isActiveAndEnabled());
    Frames(3);
    EXPECT_EQ(c->ticks, ticks);  // no frames while inactive
    b->SetActive(true);
    Frames(1);
    // Exactly one more tick: the frame after reactivation updates the component again, without
    // catching up on the three missed ones.
    EXPECT_EQ(c->ticks, ticks + 1);
    EXPECT_EQ(g_log.back(), "C.OnEnable");  // no second Awake or Start
}

TEST_F(Runtime, DestroyIsDeferredAndWeakRefsClear) {
    ASSERT_TRUE(Load(TwoObjects()));
    Frames(1);
    GameObject* b = GameObject::Find("B");
    // Held as a Ptr so that it can be tested after the object is gone; a raw pointer would dangle.
    Ptr<GameObject> child = b->transform()->Find("Child")->gameObject();
    g_log.clear();
    Destroy(b);
    EXPECT_TRUE(child);  // still alive until the end of the frame
    Frames(1);
    EXPECT_FALSE(child);
    EXPECT_EQ(g_log, (std::vector<std::string>{"C.OnDisable", "C.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    // A's reference into B's subtree is now null, not dangling.
    EXPECT_FALSE(GameObject::Find("A")->GetComponent<Recorder>()->other);

    // Delayed destroy honours scaled time.
    GameObject* a = GameObject::Find("A");
    // Due after 0.5 s: the object is still there after 0.4 s and gone after 0.4 + 0.2 = 0.6 s.
    Destroy(a, 0.5f);
    RunSeconds(0.4f);
    EXPECT_NE(GameObject::Find("A"), nullptr);
    RunSeconds(0.2f);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(Runtime, InvokeByNameRepeatCancelAndTimeScale) {
    ASSERT_TRUE(Load(TwoObjects()));
    Frames(1);
    auto* a = GameObject::Find("A")->GetComponent<Recorder>();
    a->Invoke("Ping", 0.5f);
    EXPECT_TRUE(a->IsInvoking("Ping"));
    // The call is due at 0.5 s, so it has not fired at 0.45 s and has fired at 0.55 s.
    RunSeconds(0.45f);
    EXPECT_EQ(a->invoked, 0);
    RunSeconds(0.1f);
    EXPECT_EQ(a->invoked, 1);
    EXPECT_FALSE(a->IsInvoking("Ping"));

    a->InvokeRepeating("Ping", 0.f, 0.25f);
    RunSeconds(1.0f);
    int afterSecond = a->invoked;
    // One call from the single Invoke above, plus at least four repeats in a second at 0.25 s
    // apart. The lower bound leaves open whether the repeat due right at the end has fired.
    EXPECT_GE(afterSecond, 1 + 4);
    // Paused time: nothing fires, fixed steps stop, frames still run.
    Time::SetTimeScale(0);
    int fixedBefore = a->fixedTicks, ticksBefore = a->ticks;
    RunSeconds(1.0f);
    EXPECT_EQ(a->invoked, afterSecond);
    EXPECT_EQ(a->fixedTicks, fixedBefore);
    EXPECT_GT(a->ticks, ticksBefore);
    // Time has to run again before the last check; otherwise a frozen clock, and not CancelInvoke,
    // could explain the unchanged count.
    Time::SetTimeScale(1);
    a->CancelInvoke("Ping");
    RunSeconds(1.0f);
    EXPECT_EQ(a->invoked, afterSecond);

    // Unknown methods are reported, not silently dropped.
    Log::ClearLastError();
    a->Invoke("NoSuchMethod", 0.1f);
    // The error is there at once, before a frame has run.
    EXPECT_NE(Log::LastError().find("NoSuchMethod"), std::string::npos);
    EXPECT_FALSE(a->IsInvoking("NoSuchMethod"));
}

TEST_F(Runtime, FixedStepsFollowScaledTime) {
    ASSERT_TRUE(Load(TwoObjects()));
    Frames(1);
    auto* a = GameObject::Find("A")->GetComponent<Recorder>();
    int f0 = a->fixedTicks;
    RunSeconds(1.0f);  // 60 frames of 1/60 s at the default 0.02 s step
    // 1 s / 0.02 s = 50 steps. The loop below covers the same 60 frames at half speed, so 0.5 s of
    // scaled time gives 25.
    EXPECT_EQ(a->fixedTicks - f0, 50);
    Time::SetTimeScale(0.5f);
    f0 = a->fixedTicks;
    // RunSeconds counts unscaled time, so the number of frames does not change with the time
    // scale.
    RunSeconds(1.0f);
    EXPECT_EQ(a->fixedTicks - f0, 25);
}

TEST_F(Runtime, RoutinesWaitAndStopWithTheirObject) {
    ASSERT_TRUE(Load(nlohmann::json::parse(R"({"objects":[{"name":"X","components":[{"type":"Blinker"}]}]})")));
    Frames(1);
    auto* b = GameObject::Find("X")->GetComponent<Blinker>();
    EXPECT_EQ(b->phase, 1);
    RunSeconds(0.4f);
    EXPECT_EQ(b->phase, 1);
    int frames = 0;
    // Goes frame by frame because phase 2 lasts for a single frame and a longer run could step
    // over it. The limit of 20 turns a stuck routine into a failure instead of an endless loop.
    while (b->phase == 1 && frames < 20) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(b->phase, 2);  // the wait ends, then the routine yields one frame
    // One frame passed before the wait began, then 0.5 s, about 0.517 s in all; the tolerance of
    // one and a half frames allows for the frame on which the wait ends.
    EXPECT_NEAR(Time::time(), 1.f / 60.f + 0.5f, 1.5f / 60.f);
    Frames(1);
    EXPECT_EQ(b->phase, 3);

    // Reset so that the 1 seen next can come only from the new routine.
    b->phase = 0;
    b->StartCoroutine(b->Run());
    EXPECT_EQ(b->phase, 1);
    GameObject::Find("X")->SetActive(false);  // deactivation stops its routines
    GameObject::FindIncludingInactive("X")->SetActive(true);
    RunSeconds(1.0f);
    // A surviving routine would have reached 3 after a full second. The same holds for a new one,
    // so reactivation has not run Start again either.
    EXPECT_EQ(b->phase, 1);
}

TEST_F(Runtime, RuntimeCreatedObjectsStart) {
    g_log.clear();
    ASSERT_TRUE(Load(nlohmann::json::parse(R"({"objects":[{"name":"Sp","components":[{"type":"Spawner"}]}]})")));
    // The first frame runs the Spawner's Start; by the end of the second the object it made must
    // have started and updated.
    Frames(2);
    GameObject* s = GameObject::Find("Spawned");
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->GetComponent<Recorder>()->ticks, 1);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "S.Start"), g_log.end());
}

TEST_F(Runtime, TemplatesInstantiateWithInternalReferences) {
    // Paths in a template are relative to its root, and "." is the root itself, so no name in the
    // scene is needed to resolve them.
    Resources::AddPrefab("test/Thing", nlohmann::json::parse(R"({
      "name": "Thing", "components": [ { "type": "Recorder", "id": "T", "other": "Arm/Hand" } ],
      "children": [ { "name": "Arm", "position": [0, 1, 0],
          "children": [ { "name": "Hand", "position": [0, 0, 1],
              "components": [ { "type": "Recorder", "id": "H", "otherTransform": "." } ] } ] } ] })"));
    ASSERT_TRUE(Load(nlohmann::json::parse(R"({"objects":[]})")));
    const Prefab* p = Resources::LoadPrefab("test/Thing");
    ASSERT_NE(p, nullptr);
    GameObject* a = Instantiate(p, Vec3(10, 0, 0), Quaternion::Euler(0, 90, 0));
    GameObject* b = Instantiate(p, Vec3(-10, 0, 0), Quaternion::identity());
    auto* ra = a->GetComponent<Recorder>();
    auto* rb = b->GetComponent<Recorder>();
    // Each copy points into its own tree.
    EXPECT_TRUE(ra->other->transform()->IsChildOf(a->transform()));
    EXPECT_TRUE(rb->other->transform()->IsChildOf(b->transform()));
    // Yaw +90 turns local +Z (the hand) towards world +X.
    Vec3 hand = ra->other->transform()->position();
    // The hand sits at (0, 1, 1) in the template. The yaw turns this to (1, 1, 0), and the spawn
    // point (10, 0, 0) makes it (11, 1, 0).
    EXPECT_NEAR(hand.x, 11.f, 1e-4);
    EXPECT_NEAR(hand.y, 1.f, 1e-4);
    EXPECT_NEAR(hand.z, 0.f, 1e-4);
    EXPECT_EQ(ra->other->GetComponent<Recorder>()->otherTransform.get(), a->transform());

    // Cloning a live object remaps references into the clone.
    GameObject* c = Instantiate(a, Vec3(0, 5, 0), Quaternion::identity());
    auto* rc = c->GetComponent<Recorder>();
    EXPECT_TRUE(rc->other->transform()->IsChildOf(c->transform()));
    EXPECT_EQ(rc->id, "T");
}

TEST_F(Runtime, LoadErrorsNameFileObjectAndField) {
    Log::ClearLastError();
    // A number where a string belongs is logged, but the load still succeeds; so does the one
    // below with an unknown component type. Only the missing "objects" list at the end makes Load
    // fail.
    ASSERT_TRUE(Load(nlohmann::json::parse(
        R"({"objects":[{"name":"Bad","components":[{"type":"Recorder","id":12}]}]})")));
    EXPECT_NE(Log::LastError().find("\"Bad\""), std::string::npos) << Log::LastError();
    EXPECT_NE(Log::LastError().find("Recorder.id"), std::string::npos) << Log::LastError();
    Log::ClearLastError();
    ASSERT_TRUE(Load(nlohmann::json::parse(R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})")));
    EXPECT_NE(Log::LastError().find("Nope"), std::string::npos);
    EXPECT_FALSE(Load(nlohmann::json::parse(R"({"no":"objects"})")));
}

TEST_F(Runtime, ScenesReplaceButPersistentObjectsSurvive) {
    ASSERT_TRUE(Load(TwoObjects()));
    Frames(1);
    GameObject* keep = GameObject::Find("A");
    DontDestroyOnLoad(keep);
    // Both are weak references, since B is freed by the next load and must be seen to become null.
    Ptr<GameObject> keepRef = keep, lost = GameObject::Find("B");
    ASSERT_TRUE(Load(nlohmann::json::parse(R"({"name":"Second","objects":[{"name":"New"}]})")));
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(lost);
    // The same address as before: the object was carried over, not built again.
    EXPECT_EQ(GameObject::Find("A"), keep);
    EXPECT_NE(GameObject::Find("New"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
}

// Needs no fixture: names are resolved without the test starting an engine.
TEST(SceneFiles, NamesMatchWithoutCase) {
    auto n = SceneManager::ResolveSceneName("coretest");
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(*n, "CoreTest");
    EXPECT_FALSE(SceneManager::ResolveSceneName("nowhere").has_value());
}

TEST_F(Runtime, AsyncLoadWaitsForActivation) {
    ASSERT_TRUE(Load(TwoObjects()));
    AsyncOperation* op = SceneManager::LoadSceneAsync("CORETEST");
    // Set before the first frame, so the load cannot switch scenes on its own.
    op->allowSceneActivation = false;
    Frames(5);
    // Progress stays at 0.9 while a loaded scene waits for permission to activate.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(GameObject::Find("A"), nullptr);  // old scene still live
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "CoreTest");
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_NE(GameObject::Find("Probe"), nullptr);
}

TEST_F(Runtime, DestroyingParentAndChildInOneFrameIsSafe) {
    ASSERT_TRUE(Load(TwoObjects()));
    Frames(1);
    g_log.clear();
    GameObject* b = GameObject::Find("B");
    GameObject* child = b->transform()->Find("Child")->gameObject();
    // All three pointers are fetched before the first Destroy and are not used after the frame
    // that frees them.
    auto* rec = child->GetComponent<Recorder>();
    Destroy(b);       // parent first: freeing it frees the child queued after it
    Destroy(child);
    Destroy(rec);
    Frames(1);
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    // The component was queued three ways, through its parent, its object and itself, yet it is
    // told only once.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "C.OnDestroy"), 1);
}

// Templates that include themselves, directly or through others, are refused with the chain
// named instead of recursing until the stack runs out; the rest of the scene still loads.
TEST_F(Runtime, TemplateCyclesAreRefused) {
    // CycA names CycB before that exists, which works because templates are looked up when they
    // are instantiated, not when they are added.
    Resources::AddPrefab("test/CycA", nlohmann::json::parse(R"({"name": "A", "children": [ {"template": "test/CycB"} ]})"));
    Resources::AddPrefab("test/CycB", nlohmann::json::parse(R"({"name": "B", "children": [ {"template": "test/CycA"} ]})"));
    Resources::AddPrefab("test/Self", nlohmann::json::parse(R"({"template": "test/Self"})"));
    ASSERT_TRUE(Load(nlohmann::json::parse(R"({"objects":[ {"name": "Fine"}, {"name": "Loop", "template": "test/CycA"},
        {"name": "Me", "template": "test/Self"} ]})")));
    EXPECT_NE(GameObject::Find("Fine"), nullptr);
    // The scene entry's own name wins over the name "A" in the template.
    GameObject* loop = GameObject::Find("Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(loop->transform()->Find("B"), nullptr);      // A -> B is fine,
    EXPECT_EQ(loop->transform()->Find("B/A"), nullptr);    // B -> A again is not
    // A template that names itself directly leaves no level to keep, so the object is missing
    // altogether.
    EXPECT_EQ(GameObject::Find("Me"), nullptr);
    const Prefab* self = Resources::LoadPrefab("test/Self");
    ASSERT_NE(self, nullptr);
    // Loading such a template succeeds; the refusal comes on instantiation, as a null result that
    // callers have to expect.
    EXPECT_EQ(Instantiate(self, Vec3(0, 0, 0), Quaternion::identity()), nullptr);
}

// A data file with a field of the wrong type is an error with the file named, never an abort.
TEST_F(Runtime, WrongTypedFieldsAreErrorsNotAborts) {
    Log::ClearLastError();
    EXPECT_FALSE(Load(nlohmann::json::parse(R"({"name": 5, "objects": []})")));
    // "test" is the source name that the fixture's Load passes along, standing in for a file name.
    EXPECT_NE(Log::LastError().find("test"), std::string::npos) << Log::LastError();
    // A valid scene must still load after the refused one.
    EXPECT_TRUE(Load(nlohmann::json::parse(R"({"name": "fine", "objects": []})")));
    Resources::AddPrefab("test/BadTyped", nlohmann::json::parse(R"({"name": "X", "children": [ {"name": "Y"} ]})"));
    EXPECT_NE(Instantiate(Resources::LoadPrefab("test/BadTyped"), Vec3(0, 0, 0), Quaternion::identity()), nullptr);
}
