#include "engine/physics/DynamicsWorld.h"

#include <algorithm>
#include <new>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace wf::physics {

namespace {

bool IsStatic(const btCollisionObject* o) { return o->isStaticObject(); }

// The island passes of Bullet's manager over the movable objects only. Static and kinematic
// objects take no part in the union-find (they get no index); the movable ones get the same
// indices, in the same order, as in a walk over the whole array.
class IslandManager : public btSimulationIslandManager {
public:
    explicit IslandManager(DynamicsWorld* w) : w_(w) {}

    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
        if (!w_->leanPasses()) return btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
        int index = 0;
        for (btCollisionObject* o : w_->movable()) {
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(btScalar(1.));
        }
        initUnionFind(index);
        findUnions(dispatcher, colWorld);
    }

    void storeIslandActivationState(btCollisionWorld* colWorld) override {
        if (!w_->leanPasses()) return btSimulationIslandManager::storeIslandActivationState(colWorld);
        int index = 0;
        for (btCollisionObject* o : w_->movable()) {
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                // Where the object sits in the world's array: the island walk looks it up there.
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }

private:
    DynamicsWorld* w_;
};

}  // namespace

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // Ours replaces the manager the base made (the base still owns and frees it).
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* mem = btAlignedAlloc(sizeof(IslandManager), 16);
    m_islandManager = new (mem) IslandManager(this);
    m_ownsIslandManager = true;
}

void DynamicsWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    if (IsStatic(o)) {
        // What the island passes write into a static object every step.
        o->setIslandTag(-1);
        o->setCompanionId(-2);
        o->setHitFraction(btScalar(1.));
    } else {
        movable_.push_back(o);
    }
    sorted_ = false;  // a removal moves the last object of the array; an addition may follow one
}

void DynamicsWorld::Forget(btCollisionObject* o) {
    auto it = std::find(movable_.begin(), movable_.end(), o);
    if (it != movable_.end()) movable_.erase(it);
    sorted_ = false;
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* o) {
    Forget(o);
    btDiscreteDynamicsWorld::removeCollisionObject(o);
}

void DynamicsWorld::removeRigidBody(btRigidBody* b) {
    Forget(b);
    btDiscreteDynamicsWorld::removeRigidBody(b);
}

const std::vector<btCollisionObject*>& DynamicsWorld::movable() {
    if (!sorted_) {
        std::sort(movable_.begin(), movable_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        });
        sorted_ = true;
    }
    return movable_;
}

void DynamicsWorld::updateAabbs() {
    // Static objects are asleep, so Bullet's walk skips them unless told to update all.
    if (!lean_ || m_forceUpdateAllAabbs) return btDiscreteDynamicsWorld::updateAabbs();
    BT_PROFILE("updateAabbs");
    for (btCollisionObject* o : movable())
        if (o->isActive()) updateSingleAabb(o);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    if (!lean_) return btDiscreteDynamicsWorld::saveKinematicState(timeStep);
    for (btCollisionObject* o : movable()) {
        btRigidBody* body = btRigidBody::upcast(o);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);  // for the velocities of the next step
    }
}

}  // namespace wf::physics
