#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Color.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

// The speech bubble above an audience member: its face and colour say how it liked the picture.
class EmojiEffecter : public pb::Component {
  public:
    std::vector<pb::SpritePtr> emojiList;  // 0, 1 great; 2 middle; 3, 4 weak
    pb::Color greatColor = pb::Color::White();
    pb::Color badColor = pb::Color::White();

    // 0 great, 1 middle, 2 weak.
    void StartAnim(int animType);

  protected:
    void Awake() override;
    void OnDisable() override;

  private:
    void greatTween(int animType);

    pb::Transform* thisTrans = nullptr;
    pb::SpriteRenderer* thisSprite = nullptr;
    pb::Transform* emojiTrans = nullptr;
    pb::SpriteRenderer* emojiSprite = nullptr;
    pb::GameObject* heartParticle = nullptr;
};
