#pragma once
#include <vector>

#include "gallery/DisplayFrame.h"
#include "gallery/GalleryPictures.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/pool/Pool.h"
#include "platform/ui/Button.h"

class ReflectPrinter;

// The gallery wall: one frame per stage reached plus an empty one, browsed with the gallery
// buttons after each claim; the new-stage and retry buttons start the next stage from here.
class DisplayFrameManager : public pb::Component {
  public:
    static inline DisplayFrameManager* instance = nullptr;

    pb::Template framePrefab;
    ReflectPrinter* mainObj = nullptr;
    // 0 previous, 1 next; the others (new stage, retry, export) come and go with them.
    std::vector<pb::Button*> btnList;
    std::vector<DisplayFrame*> displayFrameList;

    // Among btnList: hidden while the frame on view has no picture to export.
    pb::Button* printBtn = nullptr;
    // The D key wipes both stores only with the developer switch on.
    bool developerReset = false;

    void AppearBtn();
    void OnClickPrevBtn();
    void OnClickNextBtn();
    void OnClickNewStage();
    void OnClickRetryStage();
    void GoGallery();
    void SetNextFrameTween(float tweenTime);
    void SortTween(float tweenTime);

    // The frame of the stage on view; null before the gallery is built.
    DisplayFrame* FrameOnView() const;
    const GalleryPictures& Pictures() const { return pictures; }
    // The frame has a picture, whether its pixels are held now or not.
    bool HasPicture(int idx) const;
    // The frame that takes the next finished picture (the celebration's current frame).
    DisplayFrame* CurrentFrame() const { return currentFrame.Get(); }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void DisplayFrameTextureAtStart();
    void AddNewFrame(int idx);
    void DisappearBtn();
    void BtnPrintCondition();
    pb::Routine NewStageGalleryTween();
    DisplayFrame* SpawnFrame(int idx);
    void SetCurrentFrame(DisplayFrame* frame);
    void ParkFarFrames(int view);

    pb::Ref<DisplayFrame> currentFrame;
    GalleryPictures pictures;
};
