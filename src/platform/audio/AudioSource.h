#pragma once
#include <memory>

#include "platform/audio/Audio.h"
#include "platform/engine/Component.h"

namespace pb {

// A scene object's sound player.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;  // the current clip
    float volume = 1;

    // Plays a clip once on top of whatever this source is playing: one-shots overlap.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Plays the current clip as a one-shot.
    void PlayOneShot() { PlayOneShot(clip); }
};

}  // namespace pb
