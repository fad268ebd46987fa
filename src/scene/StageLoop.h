#pragma once
#include "platform/engine/Component.h"

// Closes the stage loop while the scene has no claim panel and gallery: once the celebration has
// shown its result, the audience turns back and the same stage starts again.
class StageLoop : public pb::Component {
  public:
    static inline StageLoop* instance = nullptr;
    float replayDelay = 1.0f;  // seconds from the end of the celebration to the next start

    void AfterCelebration();

  protected:
    void Awake() override;
    void OnDestroy() override;
};
