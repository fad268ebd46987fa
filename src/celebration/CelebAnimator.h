#pragma once
#include "platform/engine/Component.h"
#include "platform/pool/Pool.h"
#include "platform/render/Animator.h"

class EmojiEffecter;

// One member of the audience: turns to face the player, reacts to what it pays with its animation
// and an emoji bubble, and shows the amount rising above its head.
class CelebAnimator : public pb::Component {
  public:
    pb::Transform* effectSpawnTrans = nullptr;
    pb::Template effectPrefab;      // emoji bubble
    pb::Template earnEffectPrefab;  // earnings pop-up
    pb::Animator* thisAnimator = nullptr;
    float rotY = 0;  // yaw during the celebration, degrees

    void OnCeleb(int earn);
    void CloseCeleb();

    EmojiEffecter* Effect() const;

  protected:
    void Awake() override;
    void Start() override;

  private:
    pb::Transform* benchTrans = nullptr;
    float curRotY = 0;
    pb::Ref<EmojiEffecter> effect;
};
