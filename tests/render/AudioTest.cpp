/*
 * Exercises sound playback and clip loading: overlapping one-shots, more sounds than channels, a
 * missing device, broken files and the game's own sounds. Tests play through one AudioSource, and
 * the played signal fills a log whose entries give the clip's name and its channel, or -1 when
 * there was no device to play on. SDL picks its driver from an environment variable when the
 * device opens, so a test must name the driver before the first sound or the call to Open. The
 * fixture closes the device on both sides of a test and puts the variable back.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace {

// Builds a 16-bit sine wave with a peak of 8000, well inside the sample range. The sample count is
// the length times the rate, so 2 seconds give 44100 samples.
std::shared_ptr<pb::AudioClip> Tone(const std::string& name, double seconds, double hz = 440) {
    const int rate = 22050;
    std::vector<int16_t> pcm(size_t(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(8000 * std::sin(2 * M_PI * hz * double(i) / rate));
    return pb::AudioClip::FromSamples(name, pcm.data(), pcm.size(), rate);
}

// Each test opens the device itself, with the driver it names.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because a later setenv may invalidate the pointer from getenv. The
        // separate flag keeps an unset variable apart from an empty one, so TearDown can restore
        // either.
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver = driver ? driver : "";
        hadDriver = driver != nullptr;
        // A device still open from earlier would keep its old driver and ignore the one the test
        // names.
        pb::Audio::Close();
        pb::Log::SetQuiet(true);
        scene = pb::Engine::Get().Scenes().CreateScene("audio");
        source = scene->CreateObject("sound")->AddComponent<pb::AudioSource>();
        played = pb::Audio::Played().Connect([this](const pb::PlayedSound& p) { log.push_back(p); });
    }
    void TearDown() override {
        pb::Audio::Close();
        if (hadDriver)
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        pb::Engine::Get().Reset();
    }
    // Takes effect at the next opening of the device. The last argument lets it overwrite a value
    // that is already set.
    static void UseDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

    pb::Scene* scene = nullptr;
    pb::AudioSource* source = nullptr;
    std::vector<pb::PlayedSound> log;
    pb::Connection played;
    std::string savedDriver;
    bool hadDriver = false;
};

TEST_F(AudioFixture, OneShotsOverlapInsteadOfCuttingEachOtherOff) {
    UseDriver("dummy");
    ASSERT_TRUE(pb::Audio::Open());
    // Two seconds is far longer than the test takes, so a sound that is no longer playing at the
    // checks was cut off and did not simply end.
    auto chime = Tone("clear", 2.0, 880), crowd = Tone("clap", 2.0, 220);
    source->PlayOneShot(chime);
    source->PlayOneShot(crowd);  // same frame, same source
    source->clip = chime;
    source->PlayOneShot();  // the current clip once more
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].clip, "clear");
    EXPECT_EQ(log[1].clip, "clap");
    EXPECT_EQ(pb::Audio::LastClipName(), "clear");
    for (auto& p : log) {
        ASSERT_GE(p.channel, 0);
        EXPECT_TRUE(pb::Audio::IsPlaying(p.channel)) << p.clip << " was cut off";
    }
    EXPECT_NE(log[0].channel, log[1].channel);
    // The same clip played twice needs two channels as well.
    EXPECT_NE(log[0].channel, log[2].channel);
    EXPECT_EQ(pb::Audio::PlayingCount(), 3);
}

TEST_F(AudioFixture, ABurstBeyondTheChannelsTakesTheOldestOne) {
    UseDriver("dummy");
    ASSERT_TRUE(pb::Audio::Open());
    auto tick = Tone("btn", 2.0);
    // The last four shots find every channel busy. Each must still be given a channel, while the
    // number of playing sounds stays at the limit.
    for (int i = 0; i < pb::Audio::kChannels + 4; ++i) source->PlayOneShot(tick);
    for (auto& p : log) EXPECT_GE(p.channel, 0);
    EXPECT_EQ(pb::Audio::PlayingCount(), pb::Audio::kChannels);
}

TEST_F(AudioFixture, WithoutADeviceTheGamePlaysOnSilently) {
    UseDriver("no-such-driver");
    pb::LogCapture capture;
    auto clip = Tone("brush", 0.2);
    ASSERT_TRUE(clip);  // clips still load: they hold their own bytes
    EXPECT_NEAR(clip->Length(), 0.2, 1e-3);
    // Nothing has opened the device, so the first shot has to try it. The failure is reported
    // once, and the later shots stay quiet.
    for (int i = 0; i < 3; ++i) source->PlayOneShot(clip);
    EXPECT_FALSE(pb::Audio::IsOpen());
    ASSERT_EQ(log.size(), 3u);
    // The played signal still fires for a silent sound, so code that listens to it works without a
    // device.
    for (auto& p : log) EXPECT_EQ(p.channel, -1);
    EXPECT_EQ(capture.Lines().size(), 1u) << "one line, not one per sound";
    EXPECT_TRUE(capture.Contains("silent"));
    source->PlayOneShot(nullptr);  // no clip: nothing at all
    EXPECT_EQ(log.size(), 3u);

    // A device that comes back later is used.
    pb::Audio::Close();
    UseDriver("dummy");
    // There is no call to Open here either: after Close, the shot itself must open the device with
    // the driver now named.
    source->PlayOneShot(clip);
    EXPECT_GE(log.back().channel, 0);
}

TEST_F(AudioFixture, BadSoundFilesLoadAsNothingWithOneLine) {
    pb::LogCapture capture;
    EXPECT_EQ(pb::AudioClip::Load(std::string(PB_TEST_DIR) + "/no-such.wav"), nullptr);
    EXPECT_EQ(pb::AudioClip::FromWav("junk", {'R', 'I', 'F', 'F', 1, 2, 3}), nullptr);
    EXPECT_EQ(pb::AudioClip::FromWav("empty", {}), nullptr);
    // One line for each of the three failures: a missing file, a header cut short and no bytes at
    // all.
    EXPECT_EQ(capture.Lines().size(), 3u);
}

// The committed game sounds: the right length, audible, and they play.
TEST_F(AudioFixture, GameSoundsLoadAndPlay) {
    struct Sound {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Sound sounds[] = {
        {"brush", 0.2, 0.9}, {"clear", 0.8, 2.0}, {"clap", 1.0, 3.0}, {"btn", 0.03, 0.2}, {"book", 0.1, 0.6},
    };
    UseDriver("dummy");
    ASSERT_TRUE(pb::Audio::Open());
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.name);
        std::string path = std::string(PB_SOURCE_DIR) + "/assets/sounds/" + s.name + ".wav";
        auto clip = pb::AudioClip::Load(path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), s.name);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_GE(clip->Length(), s.minSeconds);
        EXPECT_LE(clip->Length(), s.maxSeconds);

        // Reads the file a second time through SDL to get at the raw samples for the format and
        // loudness checks.
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 bytes = 0;
        ASSERT_TRUE(SDL_LoadWAV(path.c_str(), &spec, &buffer, &bytes));
        EXPECT_EQ(spec.format, AUDIO_S16LSB);
        int peak = 0;
        const int16_t* pcm = reinterpret_cast<const int16_t*>(buffer);
        // Two bytes make one sample. Widening to int lets a sample of -32768 become 32768, which
        // then fails the clipping check.
        for (Uint32 i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
        // SDL_LoadWAV allocated this buffer and pcm points into it, so it is freed only after the
        // last sample is read.
        SDL_FreeWAV(buffer);
        // The bound is 4095, one eighth of full scale, and each halving takes off about 6 dB.
        EXPECT_GT(peak, 32767 / 8) << "louder than -18 dBFS";
        EXPECT_LT(peak, 32767) << "not clipped";

        source->PlayOneShot(clip);
        EXPECT_GE(log.back().channel, 0);
    }
}

}  // namespace
