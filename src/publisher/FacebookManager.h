#pragma once
#include "platform/engine/Component.h"

class Retention;

// Starts the social analytics SDK, reports every start and resume of the app, and sends the
// gameplay events with the retention day.
class FacebookManager : public pb::Component {
  public:
    static inline FacebookManager* instance = nullptr;

    ::Retention* Retention = nullptr;  // set in the scene

    void LaunchApp();
    void TryStage(int stageNum);
    void ClearStage(int stageNum);
    void RVShowEvent(int stageNum);

    void InitCallback();
    // The SDK's screens hide the game (false) or show it again (true).
    void OnGameShown(bool isGameShown);

    void OnApplicationPause(bool paused) override;

  protected:
    void Awake() override;
    void OnDestroy() override;
};
