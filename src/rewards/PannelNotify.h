#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Graphic.h"

// The banner that announces every fourth stage: it slides in, its ring flashes while its letters
// hop in a wave, and it slides out.
class PannelNotify : public pb::Component {
  public:
    static inline PannelNotify* instance = nullptr;

    pb::Image* imgCircleLine = nullptr;
    std::vector<pb::RectTransform*> textList;  // the letters in reading order
    pb::RectTransform* barTrans = nullptr;     // child 0: the banner

    // Stage indexes 3, 7, ..., 43 announce themselves.
    static bool IsNoticeStage(int stageNum) { return stageNum <= 44 && stageNum % 4 == 3; }

    void StartTweenAnim(float delayTime);
    void CircleLineAnim();
    void AlphabetAnim();
    void HideBar();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    bool isRunning = false;
};
