#include "gallery/DisplayFrame.h"

#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "stage/StageManager.h"

using pb::Tweens;

namespace {
constexpr glm::vec3 kCentre{0, 13, 34.5f};
constexpr glm::vec3 kRight{23, 5.5f, 34.5f};
constexpr glm::vec3 kLeft{-23, 5.5f, 34.5f};
constexpr glm::vec3 kParkedRight{40, 5.5f, 34.5f};
constexpr glm::vec3 kParkedLeft{-40, 5.5f, 34.5f};
constexpr glm::vec3 kSide{0.5f, 0.5f, 1};

int OffsetFromView(int thisIdx) {
    return thisIdx - StageManager::instance->curStageNum;
}
}  // namespace

void DisplayFrame::Awake() {
    thisTrans = transform();
}

void DisplayFrame::ShowOn(pb::MeshRenderer* half, pb::MaterialPtr& instance, const pb::TexturePtr& tex) {
    if (!instance) {
        half->SetSharedMaterial(mobileDiffuseMat);
        instance = half->GetMaterial();
    } else {
        half->SetMaterial(instance);
    }
    instance->mainTexture = tex;
}

void DisplayFrame::SetTexture(const pb::TexturePtr& inputTex) {
    if (!inputTex) {
        bgRenderR->SetSharedMaterial(colorMat);
        bgRenderL->SetSharedMaterial(colorMat);
        return;
    }
    picture = inputTex;
    ShowOn(bgRenderR, matR, inputTex);
    ShowOn(bgRenderL, matL, inputTex);
    if (!isFlip) {
        pb::Transform* left = bgRenderL->transform();
        glm::vec3 s = left->LocalScale();
        left->SetLocalScale(BexoUtil::ModifyVector3(s, 0, -2 * s.x));
        isFlip = true;
    }
}

void DisplayFrame::SetTransform(int thisIdx) {
    int d = OffsetFromView(thisIdx);
    thisTrans->SetLocalScale(kSide);
    if (d == 1) {
        thisTrans->SetLocalPosition(kRight);
    } else if (d == 0) {
        thisTrans->SetLocalScale({1, 1, 1});
        thisTrans->SetLocalPosition(kCentre);
    } else if (d == -1) {
        thisTrans->SetLocalPosition(kLeft);
    } else if (d <= -2) {
        thisTrans->SetLocalPosition(kParkedLeft);
    }
}

void DisplayFrame::MoveTween(int thisIdx, float tweenTime) {
    int d = OffsetFromView(thisIdx);
    if (d == 1) {
        Tweens::Move(thisTrans, kRight, tweenTime);
        Tweens::Scale(thisTrans, kSide, tweenTime);
    } else if (d >= 2) {
        Tweens::Move(thisTrans, kParkedRight, tweenTime);
    } else if (d == 0) {
        Tweens::Move(thisTrans, kCentre, tweenTime);
        Tweens::Scale(thisTrans, glm::vec3(1), tweenTime);
    } else if (d == -1) {
        Tweens::Move(thisTrans, kLeft, tweenTime);
        Tweens::Scale(thisTrans, kSide, tweenTime);
    } else if (d == -2) {
        Tweens::Move(thisTrans, kParkedLeft, tweenTime);
    }
}

void DisplayFrame::ShakeTween() {
    shakeSeq.Kill();
    shakeSeq = Tweens::NewSequence()
                   .Append(Tweens::LocalMoveX(thisTrans, -0.5f, 0.05f))
                   .Append(Tweens::LocalMoveX(thisTrans, 0.5f, 0.1f))
                   .Append(Tweens::LocalMoveX(thisTrans, -0.5f, 0.1f))
                   .Append(Tweens::LocalMoveX(thisTrans, 0, 0.05f));
}
