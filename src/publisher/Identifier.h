#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Signal.h"

namespace Nortvale {

using OnIdentifierReady = pb::Signal<>;

// The device's identifiers: the advertising identifier with its tracking flag, the device's unique
// identifier, and the custom user id made once from them.
class Identifier : public pb::Component {
  public:
    static constexpr const char* Idcu = "PREF_IDCU";
    static constexpr const char* trackingEnabled = "PREF_TRACKING_ENABLED";

    OnIdentifierReady onIdentifierReady;

    bool IsIdentifierReady() const { return isIdentifierReady; }
    const std::string& ForAdvertising() const { return forAdvertising; }
    std::string ForVendor() const;
    std::string CustomUser() const;
    bool TrackingEnabled() const;
    void SetTrackingEnabled(bool enabled);

    static std::string HashMd5(const std::string& strToEncrypt);
    void RequestAdvertisingIDCallback(const std::string& advertisingId, bool trackingEnabled,
                                      const std::string& errorMsg);

  protected:
    void Start() override;

  private:
    bool isIdentifierReady = false;
    std::string forAdvertising;
};

}  // namespace Nortvale
