#pragma once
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
    pb::Transform* thisTrans = nullptr;
    pb::SpriteRenderer* iconSprite = nullptr;
    pb::TextMesh* textDollor = nullptr;
};
