/*
 * Checks that nested LogCapture objects both record a line, and that the outer one goes on after
 * the inner ends.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"

TEST(Log, CaptureSeesEveryLineUntilItEnds) {
    pb::Log::SetQuiet(true);
    pb::LogCapture outer;
    {
        pb::LogCapture inner;
        pb::Log::Info("==pause");
        EXPECT_EQ(inner.Count("==pause"), 1);
    }
    pb::Log::Warning("after");
    EXPECT_EQ(outer.Count("==pause"), 1);
    EXPECT_TRUE(outer.Contains("after"));
}

