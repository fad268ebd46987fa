#pragma once
#include "platform/engine/Component.h"

// Shrinks a user-interface element on screens taller than 1 : 2.
class InGameScaler : public pb::Component {
  public:
    float iPhoneXScale = 0.9f;

  protected:
    void Awake() override;
};
