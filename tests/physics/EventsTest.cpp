// Contact and trigger events: counts, order, perspective, deactivation and destruction.
#include "PhysicsFixture.h"
#include "engine/core/Reflect.h"

namespace wf::test {

// A registered type that handles only some contact calls: the world may skip objects
// where no component listens, but never one that does.
class StayAndExitOnly : public Component {
public:
    // Counts for the two events this class overrides. Enter and the other events are left out, so
    // a listener test that looked at enter alone would miss it.
    int collisionExits = 0, triggerStays = 0;
    void OnCollisionExit(const Collision&) override { ++collisionExits; }
    void OnTriggerStay(Collider*) override { ++triggerStays; }
};

namespace {

TEST_F(PhysicsTest, ComponentsGetTheContactCallsTheyHandleAmongOthersThatDoNot) {
    GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
    auto* gl = ground->AddComponent<StayAndExitOnly>();
    GameObject* zone = StaticBox("Zone", {0, 1, 0}, {4, 1, 4}, 14);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* zl = zone->AddComponent<StayAndExitOnly>();
    Rigidbody* box = DynamicBox("Box", {0, 4, 0}, {1, 1, 1}, 2.f);
    auto* bl = box->gameObject()->AddComponent<StayAndExitOnly>();
    // The box falls 3.5 m in about 0.85 s and then rests between y = 0 and 1, overlapping the
    // zone, which spans 0.5 to 1.5. The rest of the time collects the stays.
    StepSeconds(1.5f);
    EXPECT_GT(zl->triggerStays, 5) << "the box rests inside the zone";
    EXPECT_EQ(gl->collisionExits, 0);
    // At 8 m/s the box rises nearly 2 m in 0.3 s, so it clears both the ground and the zone. The
    // one lost contact must be reported once to each side.
    box->SetVelocity({0, 8, 0});
    StepSeconds(0.3f);
    EXPECT_EQ(gl->collisionExits, 1);
    EXPECT_EQ(bl->collisionExits, 1);
    EXPECT_GT(bl->triggerStays, 5);
}

TEST_F(PhysicsTest, ContactEnterStayExitWithPointsFromEachSide) {
    GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
    auto* gl = ground->AddComponent<EventLog>();
    Rigidbody* box = DynamicBox("Box", {0, 3, 0}, {1, 1, 1}, 2.f);
    auto* bl = box->gameObject()->AddComponent<EventLog>();
    StepSeconds(1.5f);
    ASSERT_EQ(bl->enter, 1);
    EXPECT_EQ(gl->enter, 1);
    EXPECT_GT(bl->stay, 10);
    // The checks below read the same contact from both sides: other object, normal and relative
    // velocity are all seen from the listener, so the ground's record is the mirror image of this
    // one.
    const Collision& c = bl->lastEnter;
    EXPECT_EQ(c.gameObject, ground);
    // The ground has a collider but no body, so this stays null; the ground's own record names the
    // box's body.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_GT(c.GetContact(0).normal.y, 0.9f) << "from the box's side the normal points up, towards it";
    EXPECT_EQ(c.GetContact(0).thisCollider, box->GetComponent<Collider>());
    EXPECT_EQ(c.GetContact(0).otherCollider, ground->GetComponent<Collider>());
    EXPECT_NEAR(c.GetContact(0).point.y, 0.f, 0.15f);  // first touch, at speed
    // Dropped from 2.5 m: about 7 m/s at impact; the other (static) side minus ours points up.
    EXPECT_GT(c.relativeVelocity.y, 5.f);
    // The expected impulse is about 2 kg * 7 m/s = 14; the bound of 10 leaves room for the solver.
    EXPECT_GT(c.impulse.y, 2.f * 5.f) << "the ground stopped a 2 kg box falling at about 7 m/s";
    EXPECT_LT(gl->lastEnter.GetContact(0).normal.y, -0.9f) << "from the ground's side it points down";
    EXPECT_EQ(gl->lastEnter.rigidbody, box);
    EXPECT_LT(gl->lastEnter.relativeVelocity.y, -5.f);

    box->SetVelocity({0, 8, 0});
    StepSeconds(0.3f);
    EXPECT_EQ(bl->exit, 1);
    EXPECT_EQ(gl->exit, 1);
}

TEST_F(PhysicsTest, TriggerCountsForABodyPassingThrough) {
    GameObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, 14);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* zl = zone->AddComponent<EventLog>();
    Rigidbody* ball = DynamicSphere("Ball", {-5, 0, 0}, 0.25f);
    ball->useGravity = false;
    auto* bl = ball->gameObject()->AddComponent<EventLog>();
    Step();
    ball->SetVelocity({5, 0, 0});
    // Two seconds at 5 m/s take the ball from x = -5 to 5, right through the zone. It touches from
    // -1.25 to 1.25, the zone's half size plus the ball's radius.
    StepSeconds(2.f);
    EXPECT_EQ(zl->tEnter, 1);
    EXPECT_EQ(zl->tExit, 1);
    EXPECT_GE(zl->tStay, 15);  // ~2.5 m inside at 5 m/s: ~25 steps
    // The list holds a single "tstay" for some 25 calls, so it proves the order of the events; the
    // counters above prove their number.
    EXPECT_EQ((std::vector<std::string>{"tenter", "tstay", "texit"}), zl->seq);
    EXPECT_EQ(bl->tEnter, 1);
    EXPECT_EQ(bl->tExit, 1);
    EXPECT_EQ(bl->lastTrigger, zone->GetComponent<Collider>());
    EXPECT_EQ(zl->enter + bl->enter, 0) << "a trigger makes no contacts";
    EXPECT_NEAR(ball->velocity().x, 5.f, 1e-4f) << "and does not push";
}

TEST_F(PhysicsTest, DeactivatingOrDisablingFiresExits) {
    GameObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* zl = zone->AddComponent<EventLog>();
    Rigidbody* ball = DynamicSphere("Ball", {0, 0, 0}, 0.25f);
    ball->useGravity = false;
    auto* bl = ball->gameObject()->AddComponent<EventLog>();
    Step(3);
    ASSERT_EQ(zl->tEnter, 1);

    // No step runs before the next check: the exit must be sent from within SetActive. The steps
    // after it make sure that the world does not report the same exit again.
    ball->gameObject()->SetActive(false);
    EXPECT_EQ(zl->tExit, 1) << "the zone hears the deactivated ball leave";
    Step(3);
    EXPECT_EQ(zl->tExit, 1);
    ball->gameObject()->SetActive(true);
    Step(2);
    EXPECT_EQ(zl->tEnter, 2) << "reactivated inside: a new enter";

    EXPECT_EQ(bl->tExit, 0) << "an inactive object hears nothing";
    // This disables the collider while its object stays active. The ball is then the side that is
    // told at once, as the zone was before.
    zone->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(bl->tExit, 1) << "the ball hears the disabled zone go";
    Step(3);
    EXPECT_EQ(bl->tEnter, 2);
    zone->GetComponent<BoxCollider>()->SetEnabled(true);
    Step(2);
    // The ball's third enter: at the start, when it was reactivated and now that the zone is back.
    EXPECT_EQ(bl->tEnter, 3);
}

TEST_F(PhysicsTest, ChildCollidersReportToTheirObjectAndTheBody) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
    GameObject* heli = Object("Heli", {0, 2, 0}, 8);
    // The body's object has no collider of its own. Skid and cabin are its children, so together
    // they form the body's shape.
    Rigidbody* rb = heli->AddComponent<Rigidbody>();
    auto* hl = heli->AddComponent<EventLog>();
    GameObject* skid = Object("Skid", {0, 1.5f, 0}, 8);
    skid->transform()->SetParent(heli->transform());
    skid->SetTag("Landing");
    skid->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 0.4f});
    auto* sl = skid->AddComponent<EventLog>();
    GameObject* cabin = Object("Cabin", {0, 2.5f, 0}, 8);
    cabin->transform()->SetParent(heli->transform());
    cabin->AddComponent<BoxCollider>()->SetSize({1, 0.8f, 2});
    // Checked before a step has run: a new child collider must know its body straight away.
    EXPECT_EQ(skid->GetComponent<Collider>()->attachedRigidbody(), rb);
    StepSeconds(1.5f);
    EXPECT_EQ(sl->enter, 1);
    // One enter for the body, because just one child lands. The cabin's underside starts at 2.1,
    // the skid's at 1.4, so the cabin stays clear of the ground.
    EXPECT_EQ(hl->enter, 1);
    ASSERT_GT(hl->lastEnter.contactCount(), 0);
    // thisCollider names the child that touched, so a handler on the body can tell the skid from
    // the cabin by its tag.
    EXPECT_EQ(hl->lastEnter.GetContact(0).thisCollider->gameObject()->tag(), "Landing");
    // The compound rests on its skid: 0.1 m below the skid's centre.
    EXPECT_NEAR(skid->transform()->position().y, 0.1f, 0.05f);
}

TEST_F(PhysicsTest, DestroyingDuringDispatchIsSafe) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    std::vector<Ptr<GameObject>> boxes;
    for (int i = 0; i < 6; ++i) {
        // Boxes 1 m wide stand 1.5 m apart and start 0.2 m above the ground, so the ground is the
        // first thing each one touches.
        Rigidbody* rb = DynamicBox("Box", {float(i) * 1.5f - 4, 0.7f, 0}, {1, 1, 1});
        rb->gameObject()->AddComponent<EventLog>()->destroySelfOnEnter = true;
        // The handles turn false once their object is gone, so they can be tested after the boxes
        // have destroyed themselves.
        boxes.emplace_back(rb->gameObject());
    }
    StepSeconds(1.f);
    for (auto& b : boxes) EXPECT_FALSE(b) << "each box destroyed itself on its first contact";
    // A body added afterwards must still fall and land, which shows that the world kept working
    // after the removals.
    Rigidbody* late = DynamicBox("Late", {0, 3, 0}, {1, 1, 1});
    StepSeconds(1.f);
    EXPECT_NEAR(late->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, KinematicOrStaticPairsMakeNoContacts) {
    GameObject* wall = StaticBox("Wall", {0, 0, 0}, {2, 2, 2});
    auto* wl = wall->AddComponent<EventLog>();
    GameObject* mover = Object("Mover", {3, 0, 0});
    mover->AddComponent<BoxCollider>();
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    auto* ml = mover->AddComponent<EventLog>();
    for (int i = 0; i < 50; ++i) {
        // 50 moves of 0.1 m take the mover from x = 3 to -2, straight through the wall. Neither
        // side can be pushed, so the pair makes no contact events and the wall does not stop the
        // mover.
        mover->GetComponent<Rigidbody>()->MovePosition(mover->transform()->position() - Vec3(0.1f, 0, 0));
        Step();
    }
    EXPECT_EQ(wl->enter + ml->enter, 0);
    EXPECT_NEAR(mover->transform()->position().x, -2.f, 1e-3f) << "kinematic bodies go where they are moved";
}

}  // namespace
}  // namespace wf::test

namespace wf::test {
namespace {

// The magnet's reach zone: a trigger child of a kinematic body, swept over a resting load
// that carries a trigger volume of its own.
TEST_F(PhysicsTest, TriggerOnAMovingBodyMeetsALoadsTriggerVolume) {
    StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, 9);
    Rigidbody* load = DynamicBox("Load", {0, 0.5f, 0}, {1, 1, 1}, 20.f, 11);
    GameObject* vol = Object("Volume", {0, 1.5f, 0}, 11);
    vol->transform()->SetParent(load->transform());
    auto* vs = vol->AddComponent<SphereCollider>();
    vs->SetRadius(0.8f);  // clear of the ground: a trigger on a body also meets static colliders
    vs->SetIsTrigger(true);
    auto* loadLog = load->gameObject()->AddComponent<EventLog>();

    GameObject* magnet = Object("Magnet", {-10, 2, 0}, 0);
    Rigidbody* m = magnet->AddComponent<Rigidbody>();
    m->isKinematic = true;
    // The reach box spans y = 0.65 to 1.15. It crosses both the load's box, which ends at 1, and
    // the volume, which begins at 0.7, but passes above the ground.
    GameObject* reach = Object("Reach", {-10, 0.9f, 0}, 14);
    reach->transform()->SetParent(magnet->transform());
    auto* rs = reach->AddComponent<BoxCollider>();
    rs->SetSize({0.5f, 0.5f, 0.5f});
    rs->SetIsTrigger(true);
    auto* reachLog = reach->AddComponent<EventLog>();
    StepSeconds(0.5f);
    // The volume overlaps its own load from the start, yet colliders of one body must not trigger
    // each other.
    EXPECT_EQ(loadLog->tEnter, 0);
    for (int i = 0; i < 100; ++i) {
        // Moves of 0.2 m are shorter than the 0.5 m reach box, so it cannot jump over the load
        // between two steps. 100 of them sweep it from x = -10 to 10, fully past the load.
        m->MovePosition(m->position() + Vec3(0.2f, 0, 0));
        Step();
    }
    EXPECT_EQ(reachLog->tEnter, 2) << "the load's volume and the load's box";
    EXPECT_EQ(reachLog->tExit, 2);
    EXPECT_GE(loadLog->tEnter, 1) << "the body's object hears its child volume";
    // Enters and exits must balance once the magnet has gone by.
    EXPECT_EQ(loadLog->tEnter, loadLog->tExit);
    EXPECT_NEAR(load->transform()->position().x, 0.f, 1e-3f) << "triggers do not push";
}

}  // namespace
}  // namespace wf::test

namespace wf::test {
namespace {

TEST_F(PhysicsTest, ReparentedCollidersJoinTheirNewBody) {
    GameObject* part = StaticBox("Part", {0, 5, 0}, {1, 1, 1});
    Rigidbody* rb = DynamicSphere("Body", {0, 6, 0}, 0.5f);
    rb->useGravity = false;
    Step();
    EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    part->transform()->SetParent(rb->transform());
    // The collider changes its owner at the next step. Before it the part was a still collider
    // with no body.
    Step();
    EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), rb);
    rb->SetVelocity({3, 0, 0});
    StepSeconds(1.f);
    EXPECT_NEAR(part->transform()->position().x, 3.f, 0.05f) << "it moves with the body";
    RaycastHit hit;
    // The ray comes down at x = 3, where one second at 3 m/s has carried the pair. The sphere's
    // top at 6.5 hides the part's at 5.5.
    ASSERT_TRUE(Physics::Raycast({3, 20, 0}, {0, -1, 0}, hit, 30.f));
    EXPECT_EQ(hit.collider->gameObject(), rb->gameObject()) << "the sphere on top, then the part below";
    // Without a parent the part has no body above it, so it must become a still collider again.
    part->transform()->SetParent(nullptr);
    Step();
    EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, ColliderRaycastTestsOnlyThatCollider) {
    GameObject* a = StaticBox("A", {0, 0, 0}, {2, 2, 2});
    StaticBox("B", {0, 5, 0}, {2, 2, 2});
    Step();
    RaycastHit hit;
    // B lies in the way, with its top at y = 6, and a ray through the whole world would stop
    // there. Asked of A's collider alone, the ray must pass B and hit A at y = 1.
    ASSERT_TRUE(a->GetComponent<Collider>()->Raycast({0, 20, 0}, {0, -1, 0}, hit, 50.f));
    EXPECT_NEAR(hit.point.y, 1.f, 1e-3f);
    EXPECT_EQ(hit.collider, a->GetComponent<Collider>());
    EXPECT_FALSE(a->GetComponent<Collider>()->Raycast({10, 20, 0}, {0, -1, 0}, hit, 50.f));
}

}  // namespace
}  // namespace wf::test

namespace wf::test {
namespace {

// Destroys what enters, at once.
class Shredder : public Component {
public:
    // Counts handler calls, not objects, so a victim reported twice would show up as one kill too
    // many.
    int kills = 0;
    void OnTriggerEnter(Collider* other) override {
        ++kills;
        // The collider that entered may be a child of the body. Taking the body's object removes
        // the whole victim, not just that child.
        GameObject* victim = other->attachedRigidbody() ? other->attachedRigidbody()->gameObject() : other->gameObject();
        // The object goes while the world is still handing out events, and `other` goes with it,
        // so neither may be used after this call.
        DestroyImmediate(victim);
    }
    void OnCollisionEnter(const Collision& c) override {
        ++kills;
        DestroyImmediate(c.gameObject);
    }
};

TEST_F(PhysicsTest, HandlersMayDestroyTheOtherObjectImmediately) {
    GameObject* zone = StaticBox("Zone", {0, 0, 0}, {6, 2, 6});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* sh = zone->AddComponent<Shredder>();
    GameObject* floor = StaticBox("Floor", {20, -0.5f, 0}, {6, 1, 6});
    auto* sh2 = floor->AddComponent<Shredder>();
    std::vector<Ptr<GameObject>> victims;
    for (int i = 0; i < 4; ++i) {
        // A body with child colliders and its own logger, so both sides hear events.
        Rigidbody* rb = DynamicBox("Victim", {float(i) - 1.5f, 0.5f + float(i), 0}, {0.5f, 0.5f, 0.5f});
        rb->gameObject()->AddComponent<EventLog>();
        // Each victim has two colliders that can enter the zone, so further events for it may be
        // waiting when the first one destroys it.
        GameObject* child = Object("Child", rb->transform()->position() + Vec3(0, 0.4f, 0));
        child->transform()->SetParent(rb->transform());
        child->AddComponent<SphereCollider>()->SetRadius(0.2f);
        victims.emplace_back(rb->gameObject());
        Rigidbody* rb2 = DynamicBox("Faller", {20.f + float(i) - 1.5f, 1.f + float(i), 0}, {0.5f, 0.5f, 0.5f});
        rb2->gameObject()->AddComponent<EventLog>();
        victims.emplace_back(rb2->gameObject());
    }
    // Enough time for the highest ones: the last victim falls about 2.3 m to the zone's top, the
    // last faller about 3.8 m to the floor, both in under a second.
    StepSeconds(2.f);
    for (auto& v : victims) EXPECT_FALSE(v);
    // Four victims give exactly four kills: once a victim is destroyed, its other collider must
    // not be reported.
    EXPECT_EQ(sh->kills, 4);
    EXPECT_EQ(sh2->kills, 4);
}

}  // namespace
}  // namespace wf::test

// The registration is written outside the namespaces, so it names the class in full. Shredder has
// no such line, so this class is the one here that tests listening by a registered type.
WF_COMPONENT(wf::test::StayAndExitOnly)
