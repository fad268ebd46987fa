// The gallery with many stored pictures: the game's start-up (time to the first frame and peak RSS,
// measured from outside on a real data folder), an idle gallery frame, the worst frame while the
// new-stage button scrolls across every frame, and the main thread's share of the stage-end save.
//
//   build/release/bench/printbook_bench --benchmark_filter=Gallery
//
// The data folders (10, 100 and 1,000 painted 512 x 792 pictures) are made once under
// $TMPDIR/pb-gallery-scale-N and kept for later runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "disk_load.h"
#include "gallery/DisplayFrame.h"
#include "gallery/DisplayFrameManager.h"
#include "gallery/storage/BexoUtil.h"
#include "gallery/storage/PictureSaveQueue.h"
#include "game_scene.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Png.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/Storage.h"
#include "platform/render/Screen.h"
#include "rewards/ClaimPannel.h"
#include "stage/StageManager.h"
#include "storage_page.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A data folder holding `count` finished stages, each with a painted picture (eight different ones).
const std::string& ScaleData(int count) {
    static std::map<int, std::string> made;
    auto it = made.find(count);
    if (it != made.end()) return it->second;
    std::string dir = (fs::temp_directory_path() / ("pb-gallery-scale-" + std::to_string(count))).string();
    bool ready = fs::exists(dir + "/ready");
    if (!ready) {
        fs::remove_all(dir);
        pb::Log::SetQuiet(true);
        pb::StorageOptions o;
        o.goodCopyAtOpen = false;
        auto storage = pb::Storage::Create(dir, o);
        std::vector<std::string> texts;
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            auto page = pbbench::PaintedPage(512, 792, seed);
            texts.push_back(pb::Base64::Encode(pb::Png::Encode(page.pixels.data(), 512, 792)));
        }
        for (int k = 0; k < count; ++k)
            storage->Secure().SetString(BexoUtil::CustomTextureKey(k), texts[size_t(k) % texts.size()]);
        storage->Secure().SetInt("UserStageNum", count);
        storage->Secure().SetBool("ISSECOND", true);
        storage->Secure().SetInt("userdollor", 100 * count);
        storage.reset();
        std::ofstream(dir + "/ready") << count << "\n";
    }
    return made[count] = dir;
}

struct Launch {
    double firstFrameMs = -1;
    double peakRssMb = 0;
};

// Starts the game headless on the folder, notes when its first frame is logged, and its peak RSS.
Launch LaunchGame(const std::string& dir) {
    int out[2];
    if (pipe(out) != 0) return {};
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(PB_PRINTBOOK, "printbook", "--headless", "--no-splash", "--verbose", "--frames", "2", "--data-dir",
              dir.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    Launch result;
    FILE* in = fdopen(out[0], "r");
    char line[512];
    while (fgets(line, sizeof line, in))
        if (result.firstFrameMs < 0 && std::strstr(line, "first frame after")) result.firstFrameMs = Ms(Clock::now() - t0);
    fclose(in);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.peakRssMb = double(usage.ru_maxrss) / 1024.0;
    return result;
}

void BM_GalleryLaunch(benchmark::State& state) {
    const std::string& dir = ScaleData(int(state.range(0)));
    double worstFirst = 0, worstRss = 0, sumFirst = 0;
    for (auto _ : state) {
        Launch l = LaunchGame(dir);
        if (l.firstFrameMs < 0) {
            state.SkipWithError("the game logged no first frame");
            return;
        }
        sumFirst += l.firstFrameMs;
        worstFirst = std::max(worstFirst, l.firstFrameMs);
        worstRss = std::max(worstRss, l.peakRssMb);
    }
    state.counters["first_frame_ms"] = sumFirst / double(state.iterations());
    state.counters["worst_first_frame_ms"] = worstFirst;
    state.counters["peak_rss_mb"] = worstRss;
}
BENCHMARK(BM_GalleryLaunch)->Arg(10)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames 60 a second, as a running game makes them: workers get the time between frames.
void Pace(Clock::time_point frameStart) {
    std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
}

// The folder's database out of the system's cache, as after a restart of the machine.
void DropFromCache(int count) {
    int fd = ::open((ScaleData(count) + "/prefs.db").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The real game scene on the folder's storage, up to its claim panel's first opening.
void OpenGame(int count) {
    pb::Log::SetQuiet(true);
    auto& engine = pb::Engine::Get();
    engine.Reset();
    pb::StorageOptions o;
    o.goodCopyAtOpen = o.goodCopyAtClose = false;
    pb::Storage::Open(ScaleData(count), o);
    pb::Screen::SetSize(1080, 1920);
    pbbench::RegisterGameScene("BenchGallery");
    engine.Scenes().LoadScene("BenchGallery");
    engine.RunFrames(2);
}

// The folder is kept for later runs: what a run played is taken back.
void CloseGame(int count) {
    pb::Engine::Get().Reset();
    pb::SecurePrefs::SetInt("UserStageNum", count);
    pb::Storage::Close();
}

// An idle frame with the whole gallery hung.
void BM_GalleryIdleFrame(benchmark::State& state) {
    OpenGame(int(state.range(0)));
    for (auto _ : state) pb::Engine::Get().Step(1.0 / 60.0);
    state.counters["frames_hung"] = double(DisplayFrameManager::instance->displayFrameList.size());
    CloseGame(int(state.range(0)));
}
BENCHMARK(BM_GalleryIdleFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The view at stage 0, then the new-stage button: one step per frame across every frame. Arg 1:
// another program keeps the disk busy meanwhile; arg 2: the game starts with its database out of
// the system's cache.
void BM_GalleryNewStageScroll(benchmark::State& state) {
    const int count = int(state.range(0));
    std::optional<pbbench::DiskLoad> load;
    if (state.range(1)) load.emplace(fs::temp_directory_path().string());
    if (state.range(2)) DropFromCache(count);
    double worst = 0, total = 0;
    int frames = 0, worstAt = -1, waits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenGame(count);
        ClaimPannel::instance->SetClaimPannel(50);
        pb::Engine::Get().RunFrames(40);
        ClaimPannel::instance->OnClickNoThx();
        StageManager::instance->curStageNum = 0;
        DisplayFrameManager::instance->SortTween(0);
        pb::Engine::Get().RunFrames(40);
        state.ResumeTiming();
        DisplayFrameManager::instance->OnClickNewStage();
        while (StageManager::instance->maxStageNum == count && frames < 100000) {
            auto t0 = Clock::now();
            pb::Engine::Get().Step(1.0 / 60.0);
            double ms = Ms(Clock::now() - t0);
            if (ms > worst) worst = ms, worstAt = frames;
            total += ms;
            ++frames;
            Pace(t0);
        }
        state.PauseTiming();
        waits = DisplayFrameManager::instance->Pictures().Waits();
        CloseGame(int(state.range(0)));
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
    state.counters["frames"] = frames;
    state.counters["worst_frame_at"] = worstAt;
    state.counters["late_pictures"] = waits;
}
BENCHMARK(BM_GalleryNewStageScroll)
    ->Args({100, 0, 0})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Browsing back through the gallery one press at a time, each press's 0.7 s move played out.
void BM_GalleryBrowse(benchmark::State& state) {
    OpenGame(int(state.range(0)));
    ClaimPannel::instance->SetClaimPannel(50);
    pb::Engine::Get().RunFrames(40);
    ClaimPannel::instance->OnClickNoThx();
    pb::Engine::Get().RunFrames(40);
    double worst = 0;
    for (auto _ : state) {
        if (StageManager::instance->curStageNum == 0) {
            StageManager::instance->curStageNum = StageManager::instance->maxStageNum;
            DisplayFrameManager::instance->SortTween(0);
        }
        DisplayFrameManager::instance->OnClickPrevBtn();
        for (int f = 0; f < 12; ++f) {
            auto t0 = Clock::now();
            pb::Engine::Get().Step(1.0 / 60.0);
            worst = std::max(worst, Ms(Clock::now() - t0));
            Pace(t0);
        }
    }
    state.counters["worst_frame_ms"] = worst;
    CloseGame(int(state.range(0)));
}
BENCHMARK(BM_GalleryBrowse)->Arg(1000)->Iterations(60)->Unit(benchmark::kMillisecond);

// The stage-end save as the celebration makes it: the call, and the later frames that store it.
// Arg 1: another program keeps the disk busy meanwhile.
void BM_GalleryStageEndSave(benchmark::State& state) {
    std::optional<pbbench::DiskLoad> load;
    if (state.range(0)) load.emplace(fs::temp_directory_path().string());
    pb::Log::SetQuiet(true);
    pb::Engine::Get().Reset();
    pb::StorageOptions o;
    o.goodCopyAtOpen = o.goodCopyAtClose = false;
    std::string dir = (fs::temp_directory_path() / "pb-gallery-save").string();
    fs::remove_all(dir);
    pb::Storage::Open(dir, o);
    auto page = pbbench::PaintedPage(512, 792, 3);
    auto rt = std::make_shared<pb::RenderTexture>(512, 792);
    rt->SetPixels(page.pixels.data());
    BexoUtil::SaveUserCustomTextureNow(*rt, 0);
    double worstCall = 0, worstFrame = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        BexoUtil::SaveUserCustomTexture(rt, 1);
        worstCall = std::max(worstCall, Ms(Clock::now() - t0));
        // Frames as a running game makes them, 60 a second, until the picture is stored.
        while (!PictureSaveQueue::Get().Empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            auto f0 = Clock::now();
            pb::Engine::Get().Step(1.0 / 60.0);
            worstFrame = std::max(worstFrame, Ms(Clock::now() - f0));
        }
        state.PauseTiming();
        pb::SecurePrefs::DeleteKey("custom1");
        state.ResumeTiming();
    }
    state.counters["worst_call_ms"] = worstCall;
    state.counters["worst_frame_ms"] = worstFrame;
    pb::Engine::Get().Reset();
    pb::Storage::Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_GalleryStageEndSave)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
