#pragma once
#include <string>

#include "platform/clock/Clock.h"
#include "platform/engine/Component.h"

// The retention day: whole days since the app first ran on this device, counted from a stamp in
// the plain preference store.
class Retention : public pb::Component {
  public:
    static constexpr const char* kStampKey = "retentionStamp";

    // Computes the day when it is not known yet.
    int Day();
    // Local now with the hour moved to `hour` and the minutes to 0; seconds stay.
    pb::DateTime GetToday(int hour) const;

    // The stored text of an instant: the decimal 64-bit binary form of a local date-time.
    static std::string StampText(const pb::DateTime& local);

  protected:
    void Awake() override;

  private:
    void StampDayZero();
    void UpdateDay();

    int day = -1;
};
