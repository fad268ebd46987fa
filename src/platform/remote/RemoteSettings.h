#pragma once
#include <cstdint>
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

    // A key that is missing or holds a value of another type gives the fallback: an integer must be
    // a JSON integer that fits 32 bits, a float any JSON number.
    int GetInt(const std::string& key, int fallback) const;
    float GetFloat(const std::string& key, float fallback) const;
    bool HasKey(const std::string& key) const { return values.count(key) > 0; }

    // Takes a completed set of values, each the JSON text of its value, and raises the completion event.
    void Complete(std::map<std::string, std::string> jsonValues, bool fromServer, int response);
    void Clear() { values.clear(); }

    // The members of a JSON object as JSON texts; false when the text is not a JSON object.
    static bool ParseObject(const std::string& json, std::map<std::string, std::string>& out);

  private:
    std::map<std::string, std::string> values;
};

}  // namespace pb
