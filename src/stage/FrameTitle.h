#pragma once
#include "platform/engine/Component.h"
#include "platform/render/TextMesh.h"

class devotherpic;

// The stage's title and its number as "n / total", as 3D texts above the gallery's centre frame.
class FrameTitle : public pb::Component {
  public:
    static inline FrameTitle* instance = nullptr;

    devotherpic* mainObj = nullptr;
    pb::TextMesh* titleText = nullptr;
    pb::TextMesh* stageNumText = nullptr;  // moves with its parent

    void SetTitleName();
    void MoveStageNumText(bool isAppear);
    void SetStageNumText();

  protected:
    void Awake() override;
    void OnDestroy() override;
};
