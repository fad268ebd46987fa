/*
 * Hands out the brushes by index and maps each index to its fixed rack position, through an
 * instance claimed by the first component to wake.
 */
#include "painting/BrushSelecter.h"

#include <cassert>

void BrushSelecter::Awake() {
    if (!instance) instance = this;
}

void BrushSelecter::OnDestroy() {
    if (instance == this) instance = nullptr;
}

BrushController* BrushSelecter::GetBrush(int idx) const {
    assert(idx >= 0 && size_t(idx) < brushList.size() && "the book only asks for rack brushes 0 and 1");
    // at() still throws on a bad index when asserts are compiled out.
    return brushList.at(size_t(idx));
}

glm::vec3 BrushSelecter::GetBrushCasePos(int idx) const {
    switch (idx) {
        case 0:
            return {1.6f, -2.35f, 0.6f};
        case 1:
            return {3.2f, -2.26f, 0.6f};
        default:
            return {0, 0, 0};
    }
}
