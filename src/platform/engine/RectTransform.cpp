/*
 * Works out a rectangle from its parent's size and pivot: the anchors span a base area, sizeDelta
 * grows it and anchoredPosition shifts it.
 */
#include "platform/engine/RectTransform.h"

namespace pb {

void RectTransform::ComputeRect(glm::vec2 parentSize, glm::vec2 parentPivot, glm::vec2& outMin,
                                glm::vec2& outSize) const {
    glm::vec2 parentMin = -parentPivot * parentSize;
    glm::vec2 aMin = parentMin + anchorMin * parentSize;
    glm::vec2 aMax = parentMin + anchorMax * parentSize;
    // Anchors at 0 and 1 with a sizeDelta of -20 in a parent 200 wide give 180.
    outSize = (aMax - aMin) + sizeDelta;
    glm::vec2 anchorRef = aMin + (aMax - aMin) * pivot;
    glm::vec2 pivotPos = anchorRef + anchoredPosition;
    outMin = pivotPos - pivot * outSize;
}

}  // namespace pb
