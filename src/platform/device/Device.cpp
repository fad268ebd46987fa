/*
 * Answers device questions for the game: a stable identifier, the region and which implementation
 * to ask. Current() picks an installed override or one shared desktop instance. The identifier is
 * an HMAC keyed with the machine id, or with a random seed kept in Prefs, and is cached per
 * application identifier.
 */
#include "platform/device/Device.h"

#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <fstream>

#include "platform/clock/Culture.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

namespace pb {
namespace {

// Override set by SetCurrent, not owned here; null means the desktop device.
Device* current = nullptr;

std::string Hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Takes the first word of each file, so a trailing newline is dropped. A missing file or a word
// under 16 characters moves on to the next path.
std::string ReadMachineId(const std::vector<std::string>& files) {
    for (const std::string& path : files) {
        std::ifstream in(path);
        std::string id;
        if (in >> id && id.size() >= 16) return id;
    }
    return {};
}

// Without a machine id, a random one kept in the plain store stands in for it.
std::string StoredSeed() {
    constexpr const char* kKey = "PB_DEVICE_SEED";
    std::string seed = Prefs::GetString(kKey);
    // 16 bytes make 32 digits; a stored value of any other length is replaced.
    if (seed.size() == 32) return seed;
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    seed = Hex(bytes, sizeof bytes);
    Prefs::SetString(kKey, seed);
    Log::Warning("device: no machine id; the device identifier comes from a stored random seed");
    return seed;
}

}  // namespace

DesktopDevice& Device::Desktop() {
    static DesktopDevice desktop;
    return desktop;
}

Device& Device::Current() {
    return current ? *current : Desktop();
}

// Returns the raw override, null for the desktop default, so passing the result back restores the
// earlier state.
Device* Device::SetCurrent(Device* device) {
    Device* before = current;
    current = device;
    return before;
}

std::string DesktopDevice::DeriveIdentifier(const std::string& machineId, const std::string& appIdentifier) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), machineId.data(), int(machineId.size()),
         reinterpret_cast<const unsigned char*>(appIdentifier.data()), appIdentifier.size(), mac, &len);
    // SHA-256 fills 32 bytes; the first 16 become 32 digits.
    return Hex(mac, 16);
}

std::string DesktopDevice::UniqueIdentifier() {
    // A changed application identifier misses the cache, as it is part of the hash input.
    if (!cached.empty() && cachedFor == appIdentifier) return cached;
    std::string machine = ReadMachineId(machineIdFiles);
    if (machine.empty()) machine = StoredSeed();
    cached = DeriveIdentifier(machine, appIdentifier);
    cachedFor = appIdentifier;
    return cached;
}

bool DesktopDevice::RequestAdvertisingIdentifier(AdvertisingIdCallback) {
    return false;  // a desktop has no advertising identifier
}

std::string DesktopDevice::Region() {
    return Culture::Current().Region();
}

}  // namespace pb
