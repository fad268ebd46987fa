#pragma once
#include "platform/engine/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

// The store's short floating message after a purchase try.
class StoreFeedback : public pb::Component {
  public:
    static inline StoreFeedback* instance = nullptr;
    pb::Text* feedbackText = nullptr;

    void FeedbackTween(bool isBuy);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    pb::Sequence floatSeq;
};
