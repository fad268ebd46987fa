/*
 * Checks the desktop device's identifier, its refusal of an advertising id and its region lookup.
 * The identifier is derived from a machine id file and the application identifier, so both are set
 * before it is read.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/clock/Culture.h"
#include "platform/device/Device.h"
#include "storage/TempDir.h"

namespace {

TEST(Device, TheIdentifierIsAKeyedHashOfTheMachineIdStableAndPerApplication) {
    pbtest::TempDir dir;
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // device reads it.
    std::ofstream(dir / "machine-id") << machineId << "\n";
    pb::DesktopDevice device;
    // A missing file is passed over and the next one tried.
    device.SetMachineIdFiles({dir / "missing", dir / "machine-id"});
    device.SetApplicationIdentifier("com.nortvale.printbook");
    std::string id = device.UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id.find(machineId.substr(0, 8)), std::string::npos);
    EXPECT_NE(id, machineId);

    pb::DesktopDevice again;  // another run
    again.SetMachineIdFiles({dir / "machine-id"});
    again.SetApplicationIdentifier("com.nortvale.printbook");
    EXPECT_EQ(again.UniqueIdentifier(), id);

    // The identifier was already read once, so a changed application name must still take effect.
    again.SetApplicationIdentifier("com.example.other");
    EXPECT_NE(again.UniqueIdentifier(), id);
    // HMAC-SHA-256, cut to 128 bits.
    EXPECT_EQ(pb::DesktopDevice::DeriveIdentifier("key", "The quick brown fox jumps over the lazy dog"),
              "f7bc83f430538424b13298e6aa6fb143");
}

TEST(Device, TheDesktopHasNoAdvertisingIdAndTakesItsRegionFromTheLocale) {
    pb::DesktopDevice device;
    bool answered = false;
    EXPECT_FALSE(device.RequestAdvertisingIdentifier([&](auto&, bool, auto&) { answered = true; }));
    EXPECT_FALSE(answered);
    struct Case {
        const char* locale;
        const char* region;
    } cases[] = {{"en_US.UTF-8", "US"}, {"de_DE@euro", "DE"}, {"pt_BR", "BR"}, {"C", ""}, {"fr", ""}};
    // The region is the part after the underscore, cut at a dot or @; without an underscore it is
    // empty.
    for (const Case& c : cases) {
        pb::Culture culture = pb::Culture::FromLocaleName(c.locale);
        pb::Culture::SetCurrentForTests(&culture);
        EXPECT_EQ(device.Region(), c.region) << c.locale;
    }
    // The override is process-wide, so it is cleared for later tests.
    pb::Culture::SetCurrentForTests(nullptr);
}

}  // namespace
