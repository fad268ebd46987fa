#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pb {

// The platform's device services.
class Device {
  public:
    using AdvertisingIdCallback =
        std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

    virtual ~Device() = default;

    // Stable across runs and installs on this device; never the raw machine id.
    virtual std::string UniqueIdentifier() = 0;
    // Asks for the advertising identifier. The answer arrives later on the main thread; false when the
    // platform cannot serve the request (and no answer follows).
    virtual bool RequestAdvertisingIdentifier(AdvertisingIdCallback answer) = 0;
    // The device's region, "US" for en_US; empty when the locale names none.
    virtual std::string Region() = 0;
    // The application identifier (package name).
    virtual std::string ApplicationIdentifier() = 0;

    // The implementation in use: the desktop one unless a test set another.
    static Device& Current();
    // nullptr restores the desktop one. Returns the one in use before.
    static Device* SetCurrent(Device* device);
    static class DesktopDevice& Desktop();
};

// Desktop Linux: the identifier is a keyed hash of the machine id and the application identifier,
// there are no advertising identifiers, the region comes from the process locale.
class DesktopDevice : public Device {
  public:
    static constexpr const char* kDefaultAppIdentifier = "com.nortvale.printbook";

    std::string UniqueIdentifier() override;
    bool RequestAdvertisingIdentifier(AdvertisingIdCallback answer) override;
    std::string Region() override;
    std::string ApplicationIdentifier() override { return appIdentifier; }

    void SetApplicationIdentifier(std::string id) { appIdentifier = std::move(id); }
    // Where the machine id is read from, first readable one wins (tests point elsewhere).
    void SetMachineIdFiles(std::vector<std::string> files) {
        machineIdFiles = std::move(files);
        cached.clear();
    }

    // 32 lower-case hex digits: HMAC-SHA-256 keyed with the machine id over the application
    // identifier, cut to 128 bits. The machine id cannot be recovered from it, and another
    // application on the same machine gets an unrelated value.
    static std::string DeriveIdentifier(const std::string& machineId, const std::string& appIdentifier);

  private:
    std::string appIdentifier = kDefaultAppIdentifier;
    std::vector<std::string> machineIdFiles{"/etc/machine-id", "/var/lib/dbus/machine-id"};
    std::string cached, cachedFor;
};

// A device whose answers a test sets.
class ScriptedDevice : public Device {
  public:
    std::string uniqueIdentifier = "device-id";
    std::string region = "US";
    std::string applicationIdentifier = "com.nortvale.printbook";
    bool servesAdvertisingId = false;
    int requests = 0;
    AdvertisingIdCallback pending;  // the request waiting for Answer()

    std::string UniqueIdentifier() override { return uniqueIdentifier; }
    bool RequestAdvertisingIdentifier(AdvertisingIdCallback answer) override {
        ++requests;
        if (!servesAdvertisingId) return false;
        pending = std::move(answer);
        return true;
    }
    std::string Region() override { return region; }
    std::string ApplicationIdentifier() override { return applicationIdentifier; }
    void Answer(const std::string& id, bool tracking) {
        if (auto a = std::exchange(pending, nullptr)) a(id, tracking, "");
    }
};

}  // namespace pb
