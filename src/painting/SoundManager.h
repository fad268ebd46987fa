#pragma once
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

// Plays the game's five sound effects by name, as overlapping one-shots through one source.
class SoundManager : public pb::Component {
  public:
    static inline SoundManager* instance = nullptr;

    std::shared_ptr<pb::AudioClip> soundBrush, soundClear, soundClap, soundBtn, soundBook;

    void PlaySound(const std::string& soundName);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    pb::AudioSource* audioSource = nullptr;
};
