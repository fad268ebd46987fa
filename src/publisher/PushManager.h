#pragma once
#include "platform/engine/Component.h"

// Logs the application's pauses, resumes and quit. Notifications are not used by this game.
class PushManager : public pb::Component {
  public:
    static inline PushManager* instance = nullptr;

    void InitNotification() {}
    void ScheduleNotification() {}
    void CancelAllNotification() {}

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  protected:
    void Awake() override;
    void OnDestroy() override;
};
