/*
 * Stores each transform's pose relative to its parent and derives the world pose by walking up the
 * parent chain. World position and rotation are cached for non-root transforms and count as valid
 * while their version matches version_. Setters taking world values convert them to local ones
 * first; any pose change must end in Touch, which gives the whole subtree new versions and so
 * expires the caches below.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include "engine/core/GameObject.h"

namespace wf {
namespace {
uint64_t g_versionClock = 1;
Transform::ChangeHook g_changeHook = nullptr;
}

void Transform::SetChangeHook(ChangeHook hook) { g_changeHook = hook; }

void Transform::ReportChange() {
    if (watcher_ && g_changeHook) g_changeHook(this);
}

void Transform::Touch() {
    // The clock is shared by all transforms and its first stamp is 2, so 0 never matches a stamp
    // given here. The hook runs before the descendants are stamped; inside it their cached poses
    // may still be old.
    version_ = ++g_versionClock;
    if (watcher_ && g_changeHook) g_changeHook(this);
    for (Transform* c : children_) c->Touch();
}

void Transform::ForgetWorldPose() {
    // Forces a recalculation on the next read without a new version or a hook call.
    posVersion_ = rotVersion_ = 0;
    for (Transform* c : children_) c->ForgetWorldPose();
}

Vec3 Transform::position() const {
    if (!parent_) return lpos_;
    if (posVersion_ != version_) {
        worldPos_ = parent_->TransformPoint(lpos_);
        posVersion_ = version_;
    }
    return worldPos_;
}
void Transform::SetPosition(Vec3 p) {
    lpos_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}
Quat Transform::rotation() const {
    if (!parent_) return lrot_;
    if (rotVersion_ != version_) {
        worldRot_ = parent_->rotation() * lrot_;
        rotVersion_ = version_;
    }
    return worldRot_;
}
void Transform::SetRotation(Quat q) {
    // Takes the parent's turn out: under a parent turned 90 degrees about Y, a world turn of 120
    // is stored as 30. Normalizing stops rounding errors from building up.
    lrot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    Touch();
}
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    lpos_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    lrot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    // One Touch for both values, so a watcher hears of a single change.
    Touch();
}
Vec3 Transform::eulerAngles() const { return Quaternion::ToEuler(rotation()); }
void Transform::SetEulerAngles(Vec3 deg) { SetRotation(Quaternion::Euler(deg)); }
// A per-axis product that ignores rotation, so it is only approximate when a rotated child sits
// under a non-uniformly scaled parent.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * lscale_ : lscale_; }
void Transform::SetLocalPosition(Vec3 p) {
    lpos_ = p;
    Touch();
}
void Transform::SetLocalRotation(Quat q) {
    lrot_ = glm::normalize(q);
    Touch();
}
Vec3 Transform::localEulerAngles() const { return Quaternion::ToEuler(lrot_); }
void Transform::SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }
void Transform::SetLocalScale(Vec3 s) {
    lscale_ = s;
    Touch();
}
void Transform::SetForward(Vec3 f) { SetRotation(Quaternion::LookRotation(f, Vec3(0, 1, 0))); }
void Transform::SetUp(Vec3 u) { SetRotation(Quaternion::FromToRotation(Vec3(0, 1, 0), u)); }

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_ || p == this) return;
    if (p && p->IsChildOf(this)) return;  // would make a cycle
    // The world pose must be read before relinking, while the old parent chain still defines it.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        lpos_ = p ? p->InverseTransformPoint(wp) : wp;
        lrot_ = glm::normalize(p ? glm::inverse(p->rotation()) * wr : wr);
        Vec3 ps = p ? p->lossyScale() : Vec3(1.f);
        // World scale 6 under a parent scale of 2 becomes local 3. On an axis where the parent's
        // scale is 0 no local value could restore it, so the world value is stored instead.
        for (int i = 0; i < 3; ++i) lscale_[i] = ps[i] != 0.f ? ws[i] / ps[i] : ws[i];
    }
    Touch();
    if (go_) go_->OnParentChanged();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Walks one child level per slash-separated part and takes the first child of that name, without
// going back to try a namesake. An empty path gives null; a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->go_ && c->go_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// A transform counts as a child of itself, and a null argument gives false.
bool Transform::IsChildOf(const Transform* p) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == p) return true;
    return false;
}
int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& v = parent_->children_;
    return int(std::find(v.begin(), v.end(), this) - v.begin());
}
void Transform::SetSiblingIndex(int i) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Clamped after the removal, against the shortened list: with three children, index 5 becomes
    // 2, the last place. SetAsLastSibling relies on this.
    i = std::clamp(i, 0, int(v.size()));
    v.insert(v.begin() + i, this);
}
void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}
void Transform::DetachChildren() {
    // SetParent erases from children_, so the loop needs its own copy.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::Translate(Vec3 v, Space space) {
    SetPosition(position() + (space == Space::Self ? rotation() * v : v));
}
void Transform::Rotate(Vec3 eulerDeg, Space space) {
    Quat q = Quaternion::Euler(eulerDeg);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(lrot_ * q);
    else
        SetRotation(q * rotation());
}
void Transform::Rotate(Vec3 axis, float deg, Space space) {
    Quat q = Quaternion::AngleAxis(deg, axis);
    if (space == Space::Self)
        SetLocalRotation(lrot_ * q);
    else
        SetRotation(q * rotation());
}
void Transform::RotateAround(Vec3 point, Vec3 axis, float deg) {
    Quat q = Quaternion::AngleAxis(deg, axis);
    Vec3 p = position();
    // The offset from the pivot is turned as well as the orientation: position (2,0,0) turned 180
    // degrees about Y around (1,0,0) lands on (0,0,0).
    SetPositionAndRotation(point + q * (p - point), q * rotation());
}
void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    // Scale, then rotation, then offset; the inverse undoes them in reverse, starting from the
    // outermost parent.
    Vec3 r = lpos_ + lrot_ * (lscale_ * p);
    return parent_ ? parent_->TransformPoint(r) : r;
}
Vec3 Transform::TransformVector(Vec3 v) const {
    Vec3 r = lrot_ * (lscale_ * v);
    return parent_ ? parent_->TransformVector(r) : r;
}
Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    Vec3 lp = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vec3 r = glm::inverse(lrot_) * (lp - lpos_);
    // A zero scale cannot be undone; the axis yields 0 rather than infinity or NaN.
    for (int i = 0; i < 3; ++i) r[i] = lscale_[i] != 0.f ? r[i] / lscale_[i] : 0.f;
    return r;
}
Vec3 Transform::InverseTransformVector(Vec3 v) const {
    Vec3 lv = parent_ ? parent_->InverseTransformVector(v) : v;
    Vec3 r = glm::inverse(lrot_) * lv;
    for (int i = 0; i < 3; ++i) r[i] = lscale_[i] != 0.f ? r[i] / lscale_[i] : 0.f;
    return r;
}
Mat4 Transform::localToWorldMatrix() const {
    // Same order as TransformPoint, rebuilt up to the root on every call.
    Mat4 m = glm::translate(Mat4(1.f), lpos_) * glm::mat4_cast(lrot_) * glm::scale(Mat4(1.f), lscale_);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

}  // namespace wf
