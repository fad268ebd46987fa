#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

class BrushController;

// The registry of the two rack brushes and the world position of each rack slot.
class BrushSelecter : public pb::Component {
  public:
    static inline BrushSelecter* instance = nullptr;

    std::vector<BrushController*> brushList;

    BrushController* GetBrush(int idx) const;
    glm::vec3 GetBrushCasePos(int idx) const;

  protected:
    void Awake() override;
    void OnDestroy() override;
};
