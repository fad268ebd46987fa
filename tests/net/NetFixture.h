#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "net/HttpsServer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "storage/TempDir.h"

namespace pbtest {

// A fresh engine, an HTTP client that trusts the test CA, and a trusted server.
class NetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pb::Log::SetQuiet(true);
        pb::Engine::Get().Reset();
        pb::HttpOptions o;
        o.extraCaFile = ca.pemPath;
        pb::HttpClient::Get().Configure(o);
    }
    void TearDown() override {
        pb::Engine::Get().Reset();
        pb::HttpClient::Get().Configure({});
    }

    // Frames of 1/60 s on the engine's clock until the predicate holds; the network takes its own
    // wall-clock time meanwhile. Frames with no request in flight wait for nothing, so the game's
    // retry pauses (engine time) cost no wall time on a loaded machine.
    template <class Pred>
    static bool FramesUntil(Pred pred, double wallSeconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pb::Engine::Get().Step(1.0 / 60.0);
            if (pb::HttpClient::Get().InFlight() > 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    static bool Wait(const pb::HttpCallPtr& call) {
        return FramesUntil([&] { return call->IsDone(); });
    }

    TempDir dir;
    TestCa ca{dir / "ca.pem"};
    HttpsTestServer server{ca};
};

}  // namespace pbtest
