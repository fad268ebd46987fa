#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/pool/Pool.h"

class CelebAnimator;
class CelebTextEffecter;
class DisplayFrame;
class InGamePannel;
class ReflectPrinter;

// The end of a stage: the print flies onto the gallery's centre frame and is stored, the audience
// reacts and pays, the result banner pops in, and two seconds later the claim panel opens.
class CelebEffecter : public pb::Component {
  public:
    static inline CelebEffecter* instance = nullptr;

    std::vector<CelebAnimator*> celebAnimList;  // paid and started in this order
    std::vector<pb::GameObject*> particleList;  // only the first one plays
    pb::Template celebText;
    pb::Transform* lightTrans = nullptr;
    InGamePannel* inGameUI = nullptr;
    DisplayFrame* currentFrame = nullptr;  // set by the gallery: the frame of the stage in play

    void CompleteAndFrameAnim(ReflectPrinter* pic);
    // Only the light turn.
    void CompleteAndFrameAnim();
    void OnCelebEnd();
    void OnStageStart();

    int EarnSum() const { return earnSum; }
    CelebTextEffecter* Text() const;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void AfterAnim(ReflectPrinter* pic);
    void OnCelebStart();
    void AppearClaimPannel();
    void StorePicture(ReflectPrinter* pic);

    pb::RectTransform* canvasTrans = nullptr;
    pb::Ref<CelebTextEffecter> tmp;
    int earnSum = 0;
};
