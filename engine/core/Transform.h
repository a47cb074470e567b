#pragma once
// Position, rotation and scale of a game object within its parent.
#include <string_view>
#include <vector>
#include "engine/core/Object.h"

namespace wf {

class Transform : public Object {
public:
    explicit Transform(GameObject* owner) : go_(owner) {}

    GameObject* gameObject() const { return go_; }

    // World space.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const;  // degrees, each in [0, 360)
    void SetEulerAngles(Vec3 deg);
    Vec3 lossyScale() const;
    void SetPositionAndRotation(Vec3 p, Quat q);

    // Parent space.
    Vec3 localPosition() const { return lpos_; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return lrot_; }
    void SetLocalRotation(Quat q);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 deg);
    Vec3 localScale() const { return lscale_; }
    void SetLocalScale(Vec3 s);

    // These three axes use rotation only, so scale does not change their length.
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    void SetForward(Vec3 f);
    void SetUp(Vec3 u);

    Transform* parent() const { return parent_; }
    // With worldPositionStays false the local values are kept, so the object may jump in the
    // world. A request that would create a cycle is ignored.
    void SetParent(Transform* p, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return int(children_.size()); }
    // An index out of range, negative ones included, throws std::out_of_range.
    Transform* GetChild(int i) const { return children_.at(size_t(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path "A/B/C" below this transform (inactive ones too).
    Transform* Find(std::string_view nameOrPath) const;
    bool IsChildOf(const Transform* p) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    void Translate(Vec3 v, Space space = Space::Self);
    void Rotate(Vec3 eulerDeg, Space space = Space::Self);
    void Rotate(Vec3 axis, float deg, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float deg);
    void LookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));
    // The target must not be null. Its position is read once, so later moves are not followed.
    void LookAt(const Transform* target, Vec3 worldUp = Vec3(0, 1, 0)) { LookAt(target->position(), worldUp); }

    Vec3 TransformPoint(Vec3 p) const;
    // Ignores position and scale and keeps the length, whereas TransformVector applies scale.
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 TransformVector(Vec3 v) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
    Vec3 InverseTransformVector(Vec3 v) const;
    Mat4 localToWorldMatrix() const;
    // Needs a non-zero scale on every axis up the chain, unlike InverseTransformPoint, which
    // answers 0 on such an axis.
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    // Bumped on every change of this transform or of one of its parents.
    uint64_t version() const { return version_; }

    // Change reports for the system that mirrors some transforms (the physics world keeps
    // its colliders in step with them): a transform with a watcher passes every change of
    // itself, of a parent or of its object's layer to the hook as it happens. The watcher
    // is the system's own data (the physics world: the object's first collider).
    using ChangeHook = void (*)(Transform*);
    static void SetChangeHook(ChangeHook hook);
    void SetWatcher(void* w) { watcher_ = w; }
    void* watcher() const { return watcher_; }
    // Tells the hook about a change that is not a transform write (the object's layer).
    void ReportChange();

private:
    friend class GameObject;
    friend class SceneRuntime;
    void Touch();
    // For code that sets the fields or the parent directly: drops the remembered world
    // pose of this transform and of everything below it.
    void ForgetWorldPose();
    GameObject* go_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 lpos_{0.f};
    Quat lrot_{1, 0, 0, 0};
    Vec3 lscale_{1.f};
    uint64_t version_ = 1;
    void* watcher_ = nullptr;
    // World position and rotation as last computed, valid while `version_` is the same
    // (every change of this transform or of a parent gives it a new version).
    mutable uint64_t posVersion_ = 0, rotVersion_ = 0;
    mutable Vec3 worldPos_{0.f};
    mutable Quat worldRot_{1, 0, 0, 0};
};

}  // namespace wf
