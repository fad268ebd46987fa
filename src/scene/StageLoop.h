#pragma once
#include "platform/engine/Component.h"

class ReflectPrinter;
class InGamePannel;

// Closes the stage loop while the scene has no celebration and gallery: a finished print is shown
// for a moment, then the same stage starts again, and each start brings the in-game panel back.
class StageLoop : public pb::Component {
  public:
    static inline StageLoop* instance = nullptr;
    InGamePannel* inGameUI = nullptr;
    float showPrintSeconds = 2.5f;

    void OnPrintComplete(ReflectPrinter* book);
    void OnStageStart();

  protected:
    void Awake() override;
    void OnDestroy() override;
};
