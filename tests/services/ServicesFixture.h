#pragma once
#include <gtest/gtest.h>

#include "platform/analytics/Analytics.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Culture.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Storage.h"

namespace pbtest {

// A fresh engine and scene on an in-memory store, a fake clock, an en-US culture and scripted SDKs.
class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pb::Log::SetQuiet(true);
        pb::Engine::Get().Reset();
        pb::Storage::OpenInMemory();
        pb::Clock::SetCurrent(&clock);
        pb::Culture::SetCurrentForTests(&culture);
        pb::Analytics::SetCurrent(&analytics);
        pb::Device::SetCurrent(&device);
        scene = pb::Engine::Get().Scenes().CreateScene("test");
    }
    void TearDown() override {
        pb::Engine::Get().Reset();
        pb::Clock::SetCurrent(nullptr);
        pb::Culture::SetCurrentForTests(nullptr);
        pb::Analytics::SetCurrent(nullptr);
        pb::Device::SetCurrent(nullptr);
        pb::Storage::Close();
    }
    // A new start of the app: the scene and everything kept across loads go.
    void Restart() {
        pb::Engine::Get().Reset();
        scene = pb::Engine::Get().Scenes().CreateScene("test");
    }
    static void Frames(int n) { pb::Engine::Get().RunFrames(n); }

    pb::FakeClock clock{pb::DateTime::FromParts(2024, 3, 7, 12, 0, 0, pb::DateKind::Utc)};
    pb::Culture culture = pb::Culture::FromLocaleName("en_US.UTF-8");
    pb::ScriptedAnalytics analytics;
    pb::ScriptedDevice device;
    pb::Scene* scene = nullptr;
};

}  // namespace pbtest
