#pragma once
// Bullet's discrete dynamics world with its per-step passes over the collision objects
// (kinematic state, bounds, simulation islands) limited to the objects that can move.
//
// A flight map holds thousands of static objects (every tree, house and kerb). Bullet walks
// its whole object array several times a step only to skip them; here those passes walk the
// movable objects alone, in the order of Bullet's own array, so a step gives exactly the
// result of Bullet's passes. What the passes would write into a static object each step
// (island tag -1, companion id -2, hit fraction 1) is written once when it is added.
// Static means added with CF_STATIC_OBJECT and asleep: such an object must keep its flags
// while it is in the world (take it out to change them) and is never woken.
#include <btBulletDynamicsCommon.h>
#include <vector>

namespace wf::physics {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config);

    // Off: Bullet's own passes over every object (the reference the lean passes must match).
    void SetLeanPasses(bool on) { lean_ = on; }
    bool leanPasses() const { return lean_; }

    void addCollisionObject(btCollisionObject* o, int group = btBroadphaseProxy::StaticFilter,
                            int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
    void removeCollisionObject(btCollisionObject* o) override;
    void removeRigidBody(btRigidBody* b) override;
    void updateAabbs() override;

    // The objects that are not static, in the order of the world's object array.
    const std::vector<btCollisionObject*>& movable();

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    void Forget(btCollisionObject* o);

    std::vector<btCollisionObject*> movable_;
    bool sorted_ = true;
    bool lean_ = true;
};

}  // namespace wf::physics
