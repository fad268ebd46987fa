#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"

class GiftPannel;

// Counts finished stages in cycles of four; the fourth opens the gift panel. Shown with the
// claim panel at the end of every stage.
class ProgressBar : public pb::Component {
  public:
    static inline ProgressBar* instance = nullptr;

    std::vector<pb::RectTransform*> circleTransList;
    std::vector<pb::RectTransform*> checkTransList;
    pb::RectTransform* giftTrans = nullptr;
    pb::GameObject* barrior = nullptr;
    int stageSumIdx = 0;
    GiftPannel* giftPannel = nullptr;

    void SetProgressBar();
    void DisableBar();
    void SetBarAtFirst();
    void GiftOpen();
    void ActiveGiftAnim();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
