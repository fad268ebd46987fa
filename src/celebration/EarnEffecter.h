#pragma once
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"

// The amount an audience member pays, rising over its head and then going back to the pool.
class EarnEffecter : public pb::Component {
  public:
    void SetEffect(float earnMoney);

    // The amount as shown: a whole amount prints as its digits.
    static std::string FormatMoney(float earnMoney);

  protected:
    void Awake() override;

  private:
    void FadeOut();

    pb::Transform* thisTrans = nullptr;
    pb::SpriteRenderer* iconSprite = nullptr;
    pb::TextMesh* textDollor = nullptr;
    // Further pictures of the pop-up (its backing), with their own colours, fading with the rest.
    std::vector<std::pair<pb::SpriteRenderer*, pb::Color>> extras;
};
