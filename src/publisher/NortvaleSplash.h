#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Graphic.h"

class AsyncSceneTransfer;

// The publisher's splash image: fades in over 1 s, holds 1 s, fades out over 1 s, then lets the
// loaded game scene replace the splash scene.
class NortvaleSplash : public pb::Component {
  public:
    void OnAnimComplete();

  protected:
    void Awake() override;
    void Start() override;

  private:
    pb::Ref<pb::Image> image;
    pb::Ref<AsyncSceneTransfer> sceneTransfer;
};
