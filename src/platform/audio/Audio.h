#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Signal.h"

struct Mix_Chunk;

namespace pb {

// A sound effect. Its WAV bytes stay in memory; the mixer's copy is made when it first plays on
// an open device (and again after the device is reopened).
class AudioClip {
public:
    // nullptr, with one log line, when the file is missing or not a readable WAV.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    static std::shared_ptr<AudioClip> FromWav(std::string name, std::vector<uint8_t> wav);
    // 16-bit PCM, interleaved when there are several channels.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, const int16_t* samples, size_t frames,
                                                  int sampleRate, int channels = 1);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name; }
    double Length() const { return length; }  // seconds
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }

    // The mixer's copy for the open device; nullptr while the game runs silent.
    Mix_Chunk* Chunk();

private:
    AudioClip() = default;
    std::string name;
    std::vector<uint8_t> wav;
    double length = 0;
    int sampleRate = 0;
    int channels = 0;
    Mix_Chunk* chunk = nullptr;
    uint64_t chunkDevice = 0;  // which opening of the device the chunk was made for
};

// One requested one-shot: the clip's name and the mixer channel, -1 when nothing was heard.
struct PlayedSound {
    std::string clip;
    int channel = -1;
};

// The sound device, opened once for the process. When no device opens the game plays on, silent.
class Audio {
public:
    static constexpr int kChannels = 32;  // enough for the game's bursts of overlapping one-shots

    // Opens the device on first call; later calls report the outcome. A failure logs one line.
    static bool Open();
    // Closes the device; the next Open tries again.
    static void Close();
    static bool IsOpen();

    // Plays the clip once on a free channel, or on the one playing longest when all are busy,
    // so one-shots overlap instead of cutting each other off. Returns the channel, -1 when silent.
    static int PlayOneShot(AudioClip& clip, float volume = 1);
    static bool IsPlaying(int channel);
    static int PlayingCount();

    // Every requested one-shot, heard or not (tests and diagnostics).
    static Signal<const PlayedSound&>& Played();
    static int64_t PlayCount();
    static const std::string& LastClipName();

    static uint64_t DeviceGeneration();  // changes with every successful Open
};

}  // namespace pb
