/*
 * Works out world poses from local ones by walking the parent links, and maintains those links.
 * World getters combine the values of this transform and its ancestors; world setters turn the
 * given value into the parent's space and store only local values. SetParent joins the two: it
 * reads the world pose under the old parent, relinks, writes the pose back through the new one if
 * asked, and then notifies the game object if its activity in the hierarchy changed.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace pb {

Transform::~Transform() = default;

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 m = LocalMatrix();
    // Each ancestor multiplies from the left, so the innermost transform acts on a point first.
    for (const Transform* p = parent; p; p = p->parent) m = p->LocalMatrix() * m;
    return m;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    // Scale, turn and move through each level; cheaper than building the matrix chain.
    glm::vec3 p = local;
    for (const Transform* t = this; t; t = t->parent)
        p = t->localPosition + t->localRotation * (t->localScale * p);
    return p;
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    // Undo each level from the root down. A zero scale has no inverse: that axis is left as is.
    const Transform* chain[32];
    int n = 0;
    for (const Transform* t = this; t; t = t->parent) {
        // More than 32 levels do not fit the array, so the inverse of the full matrix is used
        // instead.
        if (n == 32) return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1));
        chain[n++] = t;
    }
    glm::vec3 p = world;
    // With position 5, no turn and scale 2, world 7 gives (7 - 5) / 2 = 1.
    while (n-- > 0) {
        const Transform* t = chain[n];
        p = glm::inverse(t->localRotation) * (p - t->localPosition);
        for (int i = 0; i < 3; ++i)
            if (t->localScale[i] != 0) p[i] /= t->localScale[i];
    }
    return p;
}

glm::vec3 Transform::Position() const {
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(glm::vec3 world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

glm::quat Transform::Rotation() const {
    glm::quat q = localRotation;
    for (const Transform* p = parent; p; p = p->parent) q = p->localRotation * q;
    return q;
}

void Transform::SetRotation(glm::quat world) {
    // World is parent times local, so the parent's inverse goes on the left; normalizing keeps
    // rounding errors from building up.
    localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * world : world);
}

glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale;
    for (const Transform* p = parent; p; p = p->parent) s *= p->localScale;
    return s;
}

void Transform::DetachFromParent() {
    if (!parent) return;
    std::erase(parent->children, this);
    parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    // A cycle would make the walks up the parent links endless.
    assert(newParent != this && !(newParent && newParent->IsChildOf(this)));
    GameObject* go = gameObject();
    if (newParent && newParent->gameObject()->GetScene() != go->GetScene()) {
        // Each scene frees its own objects: a link across two would dangle when one unloads.
        assert(!"parent and child must be in the same scene");
        return;
    }
    bool wasActive = go->ActiveInHierarchy();
    glm::vec3 pos = Position();
    glm::quat rot = Rotation();
    glm::vec3 lossy = LossyScale();
    DetachFromParent();
    parent = newParent;
    if (parent) parent->children.push_back(this);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        // Divides out the new parent's scale: world 6 under a parent at 2 becomes local 3. A zero
        // axis cannot be divided by, so the world value is stored there.
        glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1);
        localScale = glm::vec3(ps.x != 0 ? lossy.x / ps.x : lossy.x, ps.y != 0 ? lossy.y / ps.y : lossy.y,
                               ps.z != 0 ? lossy.z / ps.z : lossy.z);
    }
    // Activity can change just by moving under an inactive parent or out of one; routines are
    // stopped only on the way to inactive.
    if (wasActive && !go->ActiveInHierarchy()) go->StopRoutinesInSubtree();
    if (wasActive != go->ActiveInHierarchy()) go->SyncSubtree();
}

int Transform::SiblingIndex() const {
    if (!parent) return 0;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return int(it - parent->children.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent) return;
    std::erase(parent->children, this);
    parent->children.push_back(this);
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children)
        if (c->gameObject()->name == childName) return c;
    return nullptr;
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* p = this; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

glm::quat Transform::EulerToQuat(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 Transform::QuatToEuler(glm::quat q) {
    // M = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float m12 = m[2][1];
    // m12 is -sin x; the clamp keeps rounding just past 1 from turning asin into NaN.
    float x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
    float y, z;
    // Near x = 90 or -90 degrees, y and z turn about the same axis and the usual atan2 terms
    // vanish, so the whole turn goes to y.
    if (std::abs(m12) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    // -90 becomes 270. Values within 0.0005 of 360 snap to 0, so noise just below zero does not
    // read as almost a full turn.
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 359.9995f) deg = 0;
        return deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

}  // namespace pb
