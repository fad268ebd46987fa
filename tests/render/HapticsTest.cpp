#include <gtest/gtest.h>

#include "platform/haptics/Haptics.h"

TEST(Haptics, TestsSwapInARecorderAndRestoreTheDesktopOne) {
    pb::Haptics& desktop = pb::Haptics::Current();
    pb::RecordingHaptics recorder;
    pb::Haptics* before = pb::Haptics::SetCurrent(&recorder);
    EXPECT_EQ(before, &desktop);
    pb::Haptics::Current().Selection();
    pb::Haptics::Current().Selection();
    EXPECT_EQ(recorder.selections, 2);
    pb::Haptics::SetCurrent(nullptr);
    EXPECT_EQ(&pb::Haptics::Current(), &desktop);
    // Without a haptic device (as here) a tick is a no-op, many times over.
    for (int i = 0; i < 3; ++i) desktop.Selection();
    EXPECT_EQ(recorder.selections, 2);
}
