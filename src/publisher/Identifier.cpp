/*
 * Asks the device for the advertising identifier at start, stores the answer with its tracking
 * flag, then signals readiness. The custom user id is made separately, on its first request, and
 * kept in the preferences.
 */
#include "publisher/Identifier.h"

#include <charconv>

#include "platform/clock/Clock.h"
#include "platform/codec/Md5.h"
#include "platform/device/Device.h"
#include "platform/engine/Handle.h"
#include "platform/prefs/Prefs.h"

namespace Nortvale {

void Identifier::Start() {
    pb::Ref<Identifier> self(this);
    bool asked = pb::Device::Current().RequestAdvertisingIdentifier(
        [self](const std::string& id, bool tracking, const std::string& error) {
            if (self) self->RequestAdvertisingIDCallback(id, tracking, error);
        });
    // When the request is not accepted, the answer is given here with an empty id and tracking
    // off, so that EveryDay is not left waiting.
    if (!asked) RequestAdvertisingIDCallback("", false, "");
}

void Identifier::RequestAdvertisingIDCallback(const std::string& advertisingId, bool tracking,
                                              const std::string&) {
    // The id and flag are stored before the signal, because listeners read them to build the
    // report.
    forAdvertising = advertisingId;
    SetTrackingEnabled(tracking);
    isIdentifierReady = true;
    onIdentifierReady.Emit();
}

std::string Identifier::ForVendor() const {
    return pb::Device::Current().UniqueIdentifier();
}

// The hash of device id and time is made only while no key is stored. Later calls return the
// stored text, so the id stays the same across launches.
std::string Identifier::CustomUser() const {
    if (!pb::Prefs::HasKey(Idcu)) {
        // 64-bit seconds: the same digits as a 32-bit count until 2038, and no overflow after.
        int64_t seconds = pb::Clock::Current().UnixSeconds();
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, seconds);
        pb::Prefs::SetString(Idcu, HashMd5(ForVendor() + std::string(digits, end)));
    }
    return pb::Prefs::GetString(Idcu);
}

bool Identifier::TrackingEnabled() const {
    return pb::Prefs::GetInt(trackingEnabled, 1) == 1;
}

void Identifier::SetTrackingEnabled(bool enabled) {
    pb::Prefs::SetInt(trackingEnabled, enabled ? 1 : 0);
}

std::string Identifier::HashMd5(const std::string& strToEncrypt) {
    std::string hex = pb::Md5::Hex(strToEncrypt);
    // Pads with leading zeros to the full 32 digits: a 30-digit text gets two in front.
    if (hex.size() < 32) hex.insert(0, 32 - hex.size(), '0');
    return hex;
}

}  // namespace Nortvale
