/*
 * Plays whole games in process and times each engine step by the wall clock, once for every way
 * the service endpoints can be unreachable. The three benchmarks at the end differ only in the
 * Network value they pass to Autoplay, which turns it into endpoint settings through LoopbackPort.
 * Each iteration builds its own engine state, storage, settings, services and scene, plays until
 * the game asks to quit, and takes everything down again with the timer paused. Only the loaded
 * assets and the running totals outlive an iteration.
 */
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/Services.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Storage.h"
#include "platform/render/Screen.h"
#include "platform/settings/Settings.h"
#include "scene/AutoPlayer.h"
#include "scene/GameScene.h"

namespace {

// A loopback port: closed (connections refused at once) or listening without ever answering.
int LoopbackPort(bool listen, int& fd) {
    // The caller owns the socket left in fd and closes it; -1 means there is nothing to close.
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays zero, so bind lets the system pick a free one and getsockname reads back
    // which it was.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // The kernel completes connections to a listening socket by itself, so a client connects and
    // then waits for a TLS reply, as accept is not called. After a close nobody holds the port,
    // and connecting fails at once.
    if (listen) {
        ::listen(fd, 16);
    } else {
        ::close(fd);
        fd = -1;
    }
    return ntohs(a.sin_port);
}

enum class Network { None, ClosedPort, NeverAnswers };

// `--autoplay 5` in process: the real game scene with the services started from the settings, every
// endpoint (access report, analytics, remote settings) pointing at a dead loopback port or unset.
// Counters: the longest frame, the frames over one 60 Hz budget and the frames played.
void Autoplay(benchmark::State& state, Network network) {
    pb::Log::SetQuiet(true);
    auto& engine = pb::Engine::Get();
    pb::Screen::SetSize(1080, 1920);
    // Static, so the assets load once for all three benchmarks and the captureless scene lambda
    // can still name them.
    static auto assets = LoadGameAssets(GameData::FindAssetsDir());
    double longest = 0;
    int64_t frames = 0, slow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.Reset();
        pb::Storage::OpenInMemory();
        int fd = -1;
        pb::Settings settings;
        if (network != Network::None) {
            std::string base =
                "https://127.0.0.1:" + std::to_string(LoopbackPort(network == Network::NeverAnswers, fd));
            settings.SetValue("publisher.access_endpoint", base + "/client/access");
            settings.SetValue("analytics.endpoint", base + "/collect");
            settings.SetValue("remote.source", base + "/remote.json");
        }
        // The settings must be in place before StartServices, which takes the endpoints from them.
        pb::Settings::Set(settings);
        StartServices();
        engine.Scenes().Register(
            {"BenchGame", nullptr, [](pb::Scene& s, std::shared_ptr<void>) { BuildGameScene(s, *assets); }});
        pb::Scene* scene = engine.Scenes().LoadScene("BenchGame");
        scene->CreateObject("AutoPlayer")->AddComponent<AutoPlayer>()->stages = 5;
        state.ResumeTiming();
        // The cap is 5 * 3600 = 18000 steps, one minute of game time per stage at 60 Hz; a normal
        // run leaves earlier through QuitRequested.
        for (int i = 0; i < 5 * 3600 && !engine.QuitRequested(); ++i) {
            auto t0 = std::chrono::steady_clock::now();
            engine.Step(1.0 / 60.0);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            longest = std::max(longest, ms);
            // The comparison adds 0 or 1: a frame of 16.6 ms is within the budget, one of 16.7 ms
            // is over it.
            slow += ms > 1000.0 / 60.0;
            ++frames;
        }
        state.PauseTiming();
        if (!engine.QuitRequested()) state.SkipWithError("autoplay did not finish");
        engine.Reset();
        StopServices();
        pb::Storage::Close();
        pb::Settings::Reset();
        // The listening socket stays open until the services have stopped, so the endpoint keeps
        // its behavior for the whole run.
        if (fd >= 0) ::close(fd);
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    // Frames and slow frames are divided by the iterations, while the longest frame is the worst
    // of them all.
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["frames_over_16.7ms"] =
        benchmark::Counter(double(slow), benchmark::Counter::kAvgIterations);
}

void BM_AutoplayFiveNoEndpoints(benchmark::State& state) {
    Autoplay(state, Network::None);
}
void BM_AutoplayFiveEndpointsClosed(benchmark::State& state) {
    Autoplay(state, Network::ClosedPort);
}
void BM_AutoplayFiveEndpointsNeverAnswer(benchmark::State& state) {
    Autoplay(state, Network::NeverAnswers);
}
BENCHMARK(BM_AutoplayFiveNoEndpoints)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutoplayFiveEndpointsClosed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutoplayFiveEndpointsNeverAnswer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
