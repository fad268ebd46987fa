#pragma once
#include <map>
#include <string>

#include "platform/engine/Signal.h"

namespace pb {

// The remote tuning values: typed reads with fallbacks, and an event raised each time a fetch
// completes (from the server or not, changed or not, with the response code).
class RemoteSettings {
  public:
    static RemoteSettings& Get();

    // wasUpdatedFromServer, settingsChanged, serverResponse
    Signal<bool, bool, int> onCompleted{"onCompleted"};

    int GetInt(const std::string& key, int fallback) const;
    float GetFloat(const std::string& key, float fallback) const;
    bool HasKey(const std::string& key) const { return values.count(key) > 0; }

    // Takes a completed set of values and raises the completion event.
    void Complete(std::map<std::string, std::string> newValues, bool fromServer, int response);
    void Clear() { values.clear(); }

  private:
    std::map<std::string, std::string> values;
};

}  // namespace pb
