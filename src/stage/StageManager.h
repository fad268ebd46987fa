#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Texture.h"

class ReflectPrinter;

// Owns the stage number: reads it at launch, starts stages, advances and stores it.
class StageManager : public pb::Component {
  public:
    static inline StageManager* instance = nullptr;

    int curStageNum = 0;
    int maxStageNum = 0;
    ReflectPrinter* mainObj = nullptr;
    std::vector<pb::TexturePtr> customTextureList;

    void SetNextStageNum();
    void OnClickStart();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void LoadCustomTexutreAtFirst();
    void RequireReview();
    void LoadRewardedAtFirst();  // through the ad manager when the scene has one

    int volatilityInt = 0;
    bool isSecond = false;
    bool isRequireReview = false;
    bool isLoad = false;
};
