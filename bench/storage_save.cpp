// The picture save path, start-up with many stored pictures, and the cost of one preference write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "disk_load.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Png.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "storage_png_candidates.h"

namespace {

struct BenchDir {
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pb-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
    std::string path;
};

std::shared_ptr<pb::RenderTexture> PageTexture(int w, int h, uint32_t seed = 7) {
    auto page = pbbench::PaintedPage(w, h, seed);
    auto rt = std::make_shared<pb::RenderTexture>(w, h);
    rt->SetPixels(page.pixels.data());
    return rt;
}

// Our encoder on the painted page, with all threads and with one.
void BM_PngEncodePb(benchmark::State& st) {
    auto page = pbbench::PaintedPage(int(st.range(0)), int(st.range(1)));
    pb::Png::EncodeOptions options{int(st.range(2))};
    size_t bytes = 0;
    for (auto _ : st) {
        auto png = pb::Png::Encode(page.pixels.data(), page.width, page.height, options);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    st.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_PngEncodePb)
    ->ArgsProduct({{512}, {768}, {0, 1}})
    ->ArgsProduct({{1024}, {1024}, {0, 1}})
    ->ArgNames({"w", "h", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PngDecodePb(benchmark::State& st) {
    auto page = pbbench::PaintedPage(int(st.range(0)), int(st.range(1)));
    auto png = pb::Png::Encode(page.pixels.data(), page.width, page.height);
    for (auto _ : st) {
        pb::Png::Image image;
        if (!pb::Png::Decode(png, image)) st.SkipWithError("decode");
        benchmark::DoNotOptimize(image.rgba.data());
    }
}
BENCHMARK(BM_PngDecodePb)->Args({512, 768})->Args({1024, 1024})->Unit(benchmark::kMillisecond);

// The whole save: read-back, PNG, Base64, secure store write (committed) -- as the game does it,
// and the same path with libpng's default settings for the PNG step.
void SavePath(benchmark::State& st, bool ours) {
    pb::Log::SetQuiet(true);
    BenchDir dir;
    pb::Storage::Open(dir.path);
    auto rt = PageTexture(int(st.range(0)), int(st.range(1)));
    BexoUtil::SaveUserCustomTextureNow(*rt, 11);  // the game has saved before: files and heap are warm
    double worst = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        if (ours) {
            BexoUtil::SaveUserCustomTextureNow(*rt, 12);
        } else {
            auto temp = rt->ReadBack();
            pbbench::Rgba8Image img{temp->Width(), temp->Height(),
                                    std::vector<uint8_t>(temp->Pixels(), temp->Pixels() + temp->ByteSize())};
            pb::SecurePrefs::SetString(
                "custom12", pb::Base64::Encode(pbbench::EncodeLibpng(img, pbbench::kLibraryDefault)));
        }
        worst = std::max(
            worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    st.counters["stored_chars"] = double(pb::SecurePrefs::GetString("custom12").size());
    st.counters["worst_ms"] = worst;
    pb::Storage::Close();
}
void BM_SavePicture(benchmark::State& st) {
    SavePath(st, true);
}
void BM_SavePictureLibpngDefault(benchmark::State& st) {
    SavePath(st, false);
}
BENCHMARK(BM_SavePicture)->Args({512, 768})->Args({1024, 1024})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePictureLibpngDefault)->Args({512, 768})->Args({1024, 1024})->Unit(benchmark::kMillisecond);

// A store holding 100 finished pictures (512 x 768 pages) and the game's other values.
struct FullStore {
    static constexpr int kPictures = 100;
    FullStore() {
        pb::Log::SetQuiet(true);
        pb::StorageOptions o;
        o.goodCopyAtClose = false;
        auto s = pb::Storage::Create(dir.path, o);
        for (int i = 0; i < kPictures; ++i) {
            auto png = pb::Png::Encode(pbbench::PaintedPage(512, 768, uint32_t(i)).pixels.data(), 512, 768);
            std::string text = pb::Base64::Encode(png);
            s->Secure().SetString(BexoUtil::CustomTextureKey(i), text);
            values.emplace_back(BexoUtil::CustomTextureKey(i), text);
        }
        s->Secure().SetInt("UserStageNum", kPictures);
        s->Secure().SetInt("userdollor", 1000);
        values.emplace_back("UserStageNum", "100");
        values.emplace_back("userdollor", "1000");
    }
    BenchDir dir;
    std::vector<std::pair<std::string, std::string>> values;  // the same content, for the file baseline
};

FullStore& Full() {
    static FullStore full;
    return full;
}

// afterCheckpoint: each write comes a while after the last, as a game makes them: the background
// thread has checkpointed in the pause, so the log starts again. busyDisk: another program
// writes and syncs large files meanwhile, as a download or a backup would.
void MoneyWrite(benchmark::State& st, bool syncEveryWrite, bool afterCheckpoint = false,
                bool busyDisk = false) {
    FullStore& full = Full();
    pb::StorageOptions o;
    o.syncEveryWrite = syncEveryWrite;
    o.goodCopyAtOpen = o.goodCopyAtClose = false;
    pb::Storage::Open(full.dir.path, o);
    std::optional<pbbench::DiskLoad> load;
    if (busyDisk) load.emplace(full.dir.path);
    int money = 1000;
    double worst = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        pb::SecurePrefs::SetInt("userdollor", ++money);
        worst = std::max(
            worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!afterCheckpoint) continue;
        // A pause between bursts, past the checkpoint's quiet time (a forced checkpoint right after
        // the write would not be one the game sees).
        st.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pb::Storage::Global().WaitForBackground();
        st.ResumeTiming();
    }
    load.reset();
    st.counters["worst_ms"] = worst;
    pb::Storage::Close();
}
void BM_MoneyWrite(benchmark::State& st) {
    MoneyWrite(st, false);
}
void BM_MoneyWriteSyncEach(benchmark::State& st) {
    MoneyWrite(st, true);
}
BENCHMARK(BM_MoneyWrite)->Unit(benchmark::kMicrosecond)->Iterations(5000)->UseRealTime();
BENCHMARK(BM_MoneyWriteSyncEach)->Unit(benchmark::kMicrosecond)->Iterations(1000)->UseRealTime();

// The baseline: one preference file holding every value, rewritten whole on each change
// (to a temporary, then renamed over the old one; synced when arg 0 is 1, as a crash-safe store must).
void BM_MoneyWriteWholeFile(benchmark::State& st) {
    FullStore& full = Full();
    bool sync = st.range(0) != 0;
    std::string path = full.dir.path + "/prefs.xml", tmp = path + ".tmp";
    int money = 1000;
    double worst = 0;
    size_t bytes = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        full.values.back().second = std::to_string(++money);
        std::string doc = "<?xml version='1.0' encoding='utf-8'?>\n<map>\n";
        for (auto& [k, v] : full.values) doc += "  <string name=\"" + k + "\">" + v + "</string>\n";
        doc += "</map>\n";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::write(fd, doc.data(), doc.size()) != ssize_t(doc.size())) st.SkipWithError("write");
        if (sync) ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), path.c_str());
        bytes = doc.size();
        worst = std::max(
            worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    st.counters["file_bytes"] = double(bytes);
    st.counters["worst_ms"] = worst;
}
BENCHMARK(BM_MoneyWriteWholeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up with 100 stored pictures: opening (with its structural check) and decoding them all.
void BM_OpenWith100Pictures(benchmark::State& st) {
    FullStore& full = Full();
    pb::StorageOptions o;
    o.goodCopyAtOpen = o.goodCopyAtClose = false;
    for (auto _ : st) {
        auto s = pb::Storage::Create(full.dir.path, o);
        benchmark::DoNotOptimize(s.get());
    }
}
BENCHMARK(BM_OpenWith100Pictures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Load100Pictures(benchmark::State& st) {
    FullStore& full = Full();
    pb::StorageOptions o;
    o.goodCopyAtOpen = o.goodCopyAtClose = false;
    pb::Storage::Open(full.dir.path, o);
    for (auto _ : st) {
        if (st.range(0)) {
            auto all = BexoUtil::LoadUserCustomTextures(FullStore::kPictures);
            benchmark::DoNotOptimize(all.data());
        } else {
            for (int i = 0; i < FullStore::kPictures; ++i)
                benchmark::DoNotOptimize(BexoUtil::LoadUserCustomTexture(i));
        }
    }
    pb::Storage::Close();
}
BENCHMARK(BM_Load100Pictures)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("parallel")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GoodCopyWith100Pictures(benchmark::State& st) {
    FullStore& full = Full();
    pb::StorageOptions o;
    o.goodCopyAtOpen = o.goodCopyAtClose = false;
    auto s = pb::Storage::Create(full.dir.path, o);
    for (auto _ : st) s->RefreshGoodCopy();
}
BENCHMARK(BM_GoodCopyWith100Pictures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

void BM_MoneyWriteAfterCheckpoint(benchmark::State& st) {
    MoneyWrite(st, false, true, st.range(0) != 0);
}
BENCHMARK(BM_MoneyWriteAfterCheckpoint)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
