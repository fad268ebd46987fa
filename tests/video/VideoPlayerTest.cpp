/*
 * Runs a video player component on real clip files inside an engine scene and checks its picture
 * counts, ending, looping, scaling, failures and restart. A test makes a player, adjusts it, calls
 * Play and then steps engine frames, waiting in real time for the decoder before each one. The
 * expected counts therefore follow from engine time at 60 frames a second, not from the speed of
 * the machine. Broken inputs are written to a scratch directory that tear-down removes.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/video/VideoPlayer.h"
#include "support/EngineFixture.h"

namespace {

const std::string kAssetDir = std::string(PB_SOURCE_DIR) + "/assets/";
// A promoted game's icon clip: 256 x 256, 30 frames a second, 4 s.
const std::string kIconClip = kAssetDir + "crosspromo/skygarden.webm";

class VideoPlayerTest : public pbtest::EngineTest {
  protected:
    // Playback is left to the caller, so a test can first set the target texture or looping, or
    // connect its listeners.
    pb::VideoPlayer* MakePlayer(const std::string& path) {
        auto* player = scene->CreateObject("video")->AddComponent<pb::VideoPlayer>();
        player->SetClip({path});
        return player;
    }
    // Frames paced on the decoder, so a slow machine shows every frame as a fast one does.
    static void PacedFrames(pb::VideoPlayer* player, int n) {
        for (int i = 0; i < n; ++i) {
            // The result is dropped: if no frame is ready within the time limit, the engine frame
            // runs anyway.
            WaitUntil([&] { return player->NextFrameReady(); });
            Frames(1);
        }
    }
    // Tests pred before the deadline, so a condition that already holds returns true without
    // sleeping. After 20 seconds it gives up and returns false, so a stuck decoder can't hang the
    // run.
    template <class Pred>
    static bool WaitUntil(Pred pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The process id keeps test processes running side by side out of each other's files. Only the
    // directory is created, not the named file.
    std::filesystem::path Scratch(const std::string& name) {
        auto dir = std::filesystem::temp_directory_path() / ("pb-video-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        dirs.push_back(dir);
        return dir / name;
    }
    void TearDown() override {
        pbtest::EngineTest::TearDown();
        // Each Scratch call adds the same directory again; remove_all on a path already gone is no
        // error.
        for (auto& d : dirs) std::filesystem::remove_all(d);
    }
    std::vector<std::filesystem::path> dirs;
};

TEST_F(VideoPlayerTest, PlaysEveryFrameOfTheClipAtItsOwnRateAndEnds) {
    auto* player = MakePlayer(kIconClip);
    int ended = 0;
    auto c = player->loopPointReached.Connect([&](pb::VideoPlayer*) { ++ended; });
    player->Play();
    ASSERT_TRUE(WaitUntil([&] { return player->IsPrepared(); }));
    EXPECT_NEAR(player->FrameRate(), 30.0, 1e-6);

    // 60 Hz engine frames, 30 Hz clip: a new picture every second frame.
    PacedFrames(player, 2 * 60);
    ASSERT_NE(player->Texture(), nullptr);
    EXPECT_EQ(player->Texture()->Width(), 256);
    EXPECT_EQ(player->Texture()->Height(), 256);
    // 120 engine frames are 2 s, and 2 s at 30 pictures a second make 60.
    EXPECT_EQ(player->FramesShown(), 60);
    EXPECT_FALSE(player->ReachedEnd());

    // Brings the total to 244 engine frames: 240 cover the 4 s and its 120 pictures, and 4 more
    // leave room for the end to be noticed.
    PacedFrames(player, 2 * 60 + 4);
    EXPECT_EQ(player->FramesShown(), 120);
    EXPECT_TRUE(player->ReachedEnd());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(ended, 1);
}

TEST_F(VideoPlayerTest, ScalesIntoTheSceneTexture) {
    auto* player = MakePlayer(kIconClip);
    // The known fill colour shows whether the player wrote to the texture: the middle pixel must
    // differ after one frame.
    auto target = std::make_shared<pb::Texture2D>(64, 32, pb::Color32{1, 2, 3, 255});
    player->targetTexture = target;
    player->Play();
    PacedFrames(player, 1);
    EXPECT_EQ(player->Texture(), target);
    EXPECT_NE(target->GetPixel(32, 16), (pb::Color32{1, 2, 3, 255}));
    EXPECT_EQ(target->ChangedRect(), (pb::TexRect{0, 0, 64, 32}));
}

TEST_F(VideoPlayerTest, ALoopingClipStartsOverAndNeverEnds) {
    auto* player = MakePlayer(kIconClip);
    player->isLooping = true;
    player->Play();
    // Ten seconds of a four-second clip.
    PacedFrames(player, 10 * 60);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_FALSE(player->ReachedEnd());
    // The count runs on across loops: 120 + 120 + 60 over two and a half passes.
    EXPECT_EQ(player->FramesShown(), 300);
}

TEST_F(VideoPlayerTest, UnusableFilesFailPreparationOnceWithoutACrash) {
    auto clipBytes = [&] {
        std::ifstream in(kIconClip, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto write = [&](const std::string& name, const std::string& bytes) {
        auto path = Scratch(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    };
    std::string garbage(4096, '\0');
    // A fixed formula gives the same bytes on every run; index 1 gives 7919 >> 3 = 989, cut to
    // 0xDD.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919u) >> 3);
    struct Case {
        const char* what;
        std::string path;
        bool fails;  // else it may show what it can decode, and must then end
    } cases[] = {
        {"missing", (Scratch("none") / "absent.webm").string(), true},
        {"truncated to its header", write("head.webm", clipBytes.substr(0, 300)), true},
        {"garbage", write("garbage.webm", garbage), true},
        {"a sound, not a video", kAssetDir + "sounds/btn.wav", true},
        {"a WebM header with damaged video", write("damaged.webm", [&] {
             std::string s = clipBytes;
             // The first 400 bytes stay intact; XOR with a nonzero value changes every byte it
             // touches.
             for (size_t i = 400; i < s.size(); i += 3) s[i] = char(s[i] ^ 0x5a);
             return s;
         }()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the line count below covers one file only.
        pb::LogCapture log;
        auto* player = MakePlayer(c.path);
        int errors = 0;
        auto conn = player->errorReceived.Connect([&](pb::VideoPlayer*) { ++errors; });
        player->Play();
        bool settled = WaitUntil([&] { return player->PrepareFailed() || player->IsPrepared(); });
        ASSERT_TRUE(settled);
        // A damaged stream may still yield a few frames; it must then end, not hang or crash.
        for (int i = 0; i < 600 && player->IsPlaying() && !player->PrepareFailed(); ++i) PacedFrames(player, 1);
        Frames(3);
        if (c.fails) {
            EXPECT_TRUE(player->PrepareFailed());
        }
        // Tests the outcome, not c.fails, since the damaged clip may fail too and must then also
        // report once.
        if (player->PrepareFailed()) {
            EXPECT_EQ(errors, 1);
            int lines = 0;
            for (auto& l : log.Lines()) lines += l.find("video: cannot play") != std::string::npos;
            EXPECT_EQ(lines, 1);
        }
        EXPECT_FALSE(player->IsPlaying());
    }
}

TEST_F(VideoPlayerTest, StoppingMidClipJoinsTheDecoderAndStartsOver) {
    auto* player = MakePlayer(kIconClip);
    player->Play();
    PacedFrames(player, 30);
    EXPECT_GT(player->FramesShown(), 0);
    player->Stop();
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_EQ(player->FramesShown(), 0);
    player->Play();
    PacedFrames(player, 3);
    // Pictures fall on engine frames 1 and 3, so 2 means the count began again from zero.
    EXPECT_EQ(player->FramesShown(), 2);
}

}  // namespace
