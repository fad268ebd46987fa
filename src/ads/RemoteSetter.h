#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Signal.h"

// Holds the brush's two remote tuning values: the control variant and the offset above the finger.
// Both read 0 until the remote-settings service first completes.
class RemoteSetter : public pb::Component {
  public:
    static inline RemoteSetter* instance = nullptr;

    int defaultControlVar = 1;
    float defalutBrushPos = 0.85f;

    int ControlVar() const { return controlVar; }
    float BrushPos() const { return brushPos; }

    void HandleRemoteSetting(bool wasUpdatedFromServer, bool settingsChanged, int serverResponse);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    int controlVar = 0;
    float brushPos = 0;
    pb::Connection completed;
};
