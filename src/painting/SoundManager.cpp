/*
 * Finds a sound by name, makes it the source's current clip and plays it as a one-shot, so sounds
 * can overlap.
 */
#include "painting/SoundManager.h"

#include "platform/engine/GameObject.h"

void SoundManager::Awake() {
    if (!instance) instance = this;
    audioSource = gameObject()->GetComponent<pb::AudioSource>();
}

void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SoundManager::PlaySound(const std::string& soundName) {
    // The table points at the clip members instead of copying them, so each call sees the clips as
    // currently assigned.
    const std::pair<const char*, std::shared_ptr<pb::AudioClip>*> table[] = {
        {"brush", &soundBrush}, {"clear", &soundClear}, {"clap", &soundClap},
        {"btn", &soundBtn},     {"book", &soundBook},
    };
    for (auto& [name, clip] : table) {
        if (soundName == name) {
            audioSource->clip = *clip;
            break;
        }
    }
    // A name that matches none plays the previous clip again.
    audioSource->PlayOneShot(audioSource->clip);
}
