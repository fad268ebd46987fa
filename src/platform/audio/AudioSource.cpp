/*
 * Multiplies the source's own volume into each one-shot and ignores a null clip.
 */
#include "platform/audio/AudioSource.h"

namespace pb {

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    Audio::PlayOneShot(*oneShot, volume * volumeScale);
}

}  // namespace pb
