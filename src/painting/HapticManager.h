#pragma once
#include "platform/engine/Component.h"

// Plays the haptic tick: the selection type, with no plain-vibration fallback.
class HapticManager : public pb::Component {
  public:
    static inline HapticManager* instance = nullptr;

    void OnPlayHapticSuccess();
    void OnPlayHapticSelection();

  protected:
    void Awake() override;
    void OnDestroy() override;
};
