/*
 * Plays short sounds through SDL_mixer and keeps the game running when there is no device. Clips
 * are checked and measured at load but keep their raw WAV bytes; PlayOneShot opens the device if
 * needed, asks the clip for a mixer chunk and picks a channel. Process-wide state holds the device
 * status and a generation number, by which a clip notices that its chunk belongs to an earlier
 * opening. Requests are counted and signalled even when nothing is heard.
 */
#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"

namespace pb {
namespace {

struct AudioState {
    bool tried = false;
    bool open = false;
    uint64_t generation = 0;
    int64_t playCount = 0;
    std::string lastClip;
    Signal<const PlayedSound&> played{"played"};
};

AudioState& State() {
    static AudioState* state = new AudioState();  // outlives every clip freed at exit
    return *state;
}

// WAV fields are little-endian, low byte first on any machine: 0x1234 is stored as 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, uint16_t(v)), PutU16(out, uint16_t(v >> 16));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, std::vector<uint8_t> wav) {
    // Parse once here, device or not, so a bad file shows at load and the length is known.
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    SDL_RWops* rw = wav.empty() ? nullptr : SDL_RWFromConstMem(wav.data(), int(wav.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &bytes)) {
        Log::Warning("sound " + name + " is not a readable WAV: " + SDL_GetError());
        return nullptr;
    }
    // The decoded samples served only to check the file and measure it; the original bytes are
    // kept for Chunk.
    SDL_FreeWAV(buffer);
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = std::move(name);
    clip->wav = std::move(wav);
    clip->sampleRate = spec.freq;
    clip->channels = spec.channels;
    // Length is bytes over frame size over rate: 88200 bytes of 16-bit stereo at 44100 Hz is 88200
    // / 4 / 44100 = 0.5 seconds. The max avoids dividing by zero channels.
    int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format)) / 8 * std::max<int>(spec.channels, 1);
    clip->length = spec.freq > 0 ? double(bytes) / frameBytes / spec.freq : 0;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("sound file missing: " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The clip's name is the file name without folder or last extension: "sfx/click.hit.wav" gives
    // "click.hit". A path without a slash works too, as npos + 1 wraps to 0.
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    return FromWav(std::move(name), std::move(bytes));
}

// Builds a complete WAV in memory so that generated sounds take the same path as files. For 100
// stereo frames the data is 400 bytes, the RIFF size 436 (the total less its first 8 bytes) and
// the whole 444.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const int16_t* samples, size_t frames,
                                                  int sampleRate, int channels) {
    uint32_t dataBytes = uint32_t(frames * size_t(channels) * 2);
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    PutU32(wav, 36 + dataBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(wav, 16);
    PutU16(wav, 1);  // PCM
    PutU16(wav, uint16_t(channels));
    PutU32(wav, uint32_t(sampleRate));
    PutU32(wav, uint32_t(sampleRate * channels * 2));
    PutU16(wav, uint16_t(channels * 2));
    PutU16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    PutU32(wav, dataBytes);
    // The cast keeps the bit pattern, so -1 is written as FF FF.
    for (size_t i = 0; i < frames * size_t(channels); ++i) PutU16(wav, uint16_t(samples[i]));
    return FromWav(std::move(name), std::move(wav));
}

// Freeing a chunk stops a channel still playing it, so the clip must live for as long as it should
// be heard.
AudioClip::~AudioClip() {
    // Also safe after the device closed: the mixer then only frees the buffer.
    if (chunk) Mix_FreeChunk(chunk);
}

// The mixer converts samples to the device's format when loading, so a chunk from an earlier
// opening is freed and made again. After a failed load the chunk stays null and the next call
// tries again.
Mix_Chunk* AudioClip::Chunk() {
    if (!Audio::IsOpen()) return nullptr;
    if (chunk && chunkDevice == Audio::DeviceGeneration()) return chunk;
    if (chunk) Mix_FreeChunk(chunk);
    chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    chunkDevice = Audio::DeviceGeneration();
    if (!chunk) Log::Warning("sound " + name + " cannot be played: " + Mix_GetError());
    return chunk;
}

// The first outcome is remembered, failure included, so a machine without sound does not retry and
// log on each shot; Close clears it.
bool Audio::Open() {
    AudioState& s = State();
    if (s.tried) return s.open;
    s.tried = true;
    std::string failure;
    {
        // Without a sound card the audio libraries print screenfuls of their own: into the log file.
        StderrToLogFile quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            failure = Mix_GetError();
            // Undoes the successful SDL init, so a failed Open leaves nothing for Close to
            // release.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!failure.empty()) {
        Log::Warning("no audio device, the game runs silent (" + failure + ")");
        return false;
    }
    Mix_AllocateChannels(kChannels);
    s.open = true;
    // Makes chunks built for an earlier opening out of date.
    ++s.generation;
    return true;
}

void Audio::Close() {
    AudioState& s = State();
    if (s.open) {
        // Playback stops first, then the mixer and SDL's audio close in the reverse of the order
        // in which they were opened.
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.open = false;
    s.tried = false;
}

bool Audio::IsOpen() { return State().open; }

uint64_t Audio::DeviceGeneration() { return State().generation; }

int Audio::PlayOneShot(AudioClip& clip, float volume) {
    AudioState& s = State();
    int channel = -1;
    if (Open()) {
        if (Mix_Chunk* chunk = clip.Chunk()) {
            for (int i = 0; i < kChannels && channel < 0; ++i)
                if (!Mix_Playing(i)) channel = i;
            // With all channels busy, the longest-playing one is taken over. This gives -1 if none
            // is playing any more, and the shot is then silent.
            if (channel < 0) channel = Mix_GroupOldest(-1);
            if (channel >= 0) {
                // A channel keeps the volume of its previous sound, so it is set for each shot.
                // Rounding to the mixer's 0 to 128 scale turns 0.3 into 38.
                Mix_Volume(channel, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
                channel = Mix_PlayChannel(channel, chunk, 0);
            }
        }
    }
    // The count and the name are updated before the signal, so listeners read current values.
    ++s.playCount;
    s.lastClip = clip.Name();
    s.played.Emit(PlayedSound{clip.Name(), channel});
    return channel;
}

// The range check matters because Mix_Playing(-1) would count all channels, and a silent shot's -1
// would seem to be playing.
bool Audio::IsPlaying(int channel) { return IsOpen() && channel >= 0 && channel < kChannels && Mix_Playing(channel); }

int Audio::PlayingCount() { return IsOpen() ? Mix_Playing(-1) : 0; }

Signal<const PlayedSound&>& Audio::Played() { return State().played; }
int64_t Audio::PlayCount() { return State().playCount; }
const std::string& Audio::LastClipName() { return State().lastClip; }

}  // namespace pb
