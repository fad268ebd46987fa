/*
 * Keeps one node of a scene's transform tree: a local pose plus links to its parent and children.
 * Only local values are stored, and world values are worked out through the ancestors on each
 * call, so nothing needs refreshing when an ancestor moves, but the cost grows with depth. The
 * parent pointer and the parent's child list mirror each other and must change together, as
 * SetParent and DetachFromParent do.
 */
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"

namespace pb {

// Position, rotation and scale relative to the parent. Left-handed: +x right, +y up, +z away
// from the camera. Euler angles are degrees applied z first, then x, then y.
class Transform : public Component {
  public:
    ~Transform() override;

    glm::vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(glm::vec3 p) { localPosition = p; }
    glm::quat LocalRotation() const { return localRotation; }
    // The inverse and matrix conversions elsewhere expect a unit quaternion, so any input is
    // normalized here.
    void SetLocalRotation(glm::quat q) { localRotation = glm::normalize(q); }
    glm::vec3 LocalScale() const { return localScale; }
    void SetLocalScale(glm::vec3 s) { localScale = s; }
    // Angles are derived from the quaternion, not remembered: setting (100, 0, 0) reads back as
    // about (80, 180, 180), the same rotation.
    glm::vec3 LocalEulerAngles() const { return QuatToEuler(localRotation); }
    void SetLocalEulerAngles(glm::vec3 e) { localRotation = EulerToQuat(e); }

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetEulerAngles(glm::vec3 e) { SetRotation(EulerToQuat(e)); }
    glm::vec3 LossyScale() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    // Rotation only: scale and position are left out, so the length is kept.
    glm::vec3 TransformDirection(glm::vec3 local) const { return Rotation() * local; }
    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    Transform* Parent() const { return parent; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int ChildCount() const { return int(children.size()); }
    // An index out of range throws, and so does a negative one, which becomes a huge size_t.
    Transform* GetChild(int i) const { return children.at(size_t(i)); }
    const std::vector<Transform*>& Children() const { return children; }
    int SiblingIndex() const;
    void SetAsLastSibling();
    Transform* Find(const std::string& childName) const;  // direct child by name
    bool IsChildOf(const Transform* ancestor) const;

    static glm::quat EulerToQuat(glm::vec3 degrees);
    static glm::vec3 QuatToEuler(glm::quat q);  // each angle in [0, 360)

  private:
    friend class GameObject;
    friend class Scene;
    void DetachFromParent();

    glm::vec3 localPosition{0};
    // The w part comes first in this constructor, so this is the identity.
    glm::quat localRotation{1, 0, 0, 0};
    glm::vec3 localScale{1};
    Transform* parent = nullptr;
    // Non-owning links; their order is the sibling order.
    std::vector<Transform*> children;
};

}  // namespace pb
