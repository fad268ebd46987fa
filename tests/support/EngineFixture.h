#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pbtest {

// A fresh engine with one empty, active scene for every test.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pb::Log::SetQuiet(true);
        pb::Engine::Get().Reset();
        scene = pb::Engine::Get().Scenes().CreateScene("test");
    }
    void TearDown() override { pb::Engine::Get().Reset(); }

    static void Frames(int n) { pb::Engine::Get().RunFrames(n); }

    pb::Scene* scene = nullptr;
};

}  // namespace pbtest
