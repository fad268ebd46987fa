#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"

// The camera moves of a stage, handed out as sequences for the book to play inside its own.
class CameraEffecter : public pb::Component {
  public:
    static inline CameraEffecter* instance = nullptr;

    pb::Transform* easelTrans = nullptr;
    pb::Camera* mainCam = nullptr;
    pb::Transform* camTrans = nullptr;

    // Easel into view, normal view: 0.7 s.
    pb::Sequence StartAnim();
    // A pause, then easel away and a wider view: delay + 0.85 s.
    pb::Sequence CompeleteAnim(float delay);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    pb::Tween FieldOfView(float end, float duration);
};
