#pragma once
#include "platform/engine/Component.h"
#include "platform/render/ParticleSystem.h"

// Switches a one-shot particle object off once its particles have died.
class ParticleKiller : public pb::Component {
  protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

  private:
    pb::ParticleSystem* ps = nullptr;
};
