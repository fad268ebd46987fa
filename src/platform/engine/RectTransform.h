#pragma once
#include <glm/glm.hpp>

#include "platform/engine/Transform.h"

namespace pb {

// The transform of a user-interface object: a rectangle placed relative to its parent's rectangle.
// Anchors and pivot are fractions of the parent's and own rectangle; offsets are canvas units.
class RectTransform : public Transform {
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0, 0};
    glm::vec2 sizeDelta{100, 100};

    // The rectangle in the parent rectangle's space, given that rectangle's size.
    // Returns the lower-left corner (relative to the parent's pivot) and the size.
    void ComputeRect(glm::vec2 parentSize, glm::vec2 parentPivot, glm::vec2& outMin,
                     glm::vec2& outSize) const;
};

}  // namespace pb
