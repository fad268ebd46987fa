#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class ReflectPrinter;
class InGamePannel;

// Closes the stage loop while the scene has no celebration: a finished print goes to the gallery's
// current frame and is stored, and the claim panel opens with the audience's earnings; without a
// gallery the same stage starts again. Each start brings the in-game panel back.
class StageLoop : public pb::Component {
  public:
    static inline StageLoop* instance = nullptr;
    InGamePannel* inGameUI = nullptr;
    float showPrintSeconds = 2.5f;
    int audience = 3;  // members paid 20 to 99 each

    void OnPrintComplete(ReflectPrinter* book);
    void OnStageStart();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    pb::Routine FrameAndClaim(ReflectPrinter* book);
};
