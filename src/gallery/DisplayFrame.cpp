/*
 * Shows one gallery picture and places its frame on the wall. The slot follows from the frame's
 * index minus the stage on view: 0 is the full-size centre, 1 and -1 are the half-size sides.
 * SetTransform places a frame at once and MoveTween slides it there, so curStageNum must be up to
 * date before either runs.
 */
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
    // The first picture makes the half's own material from the shared one. Later calls put that
    // material back, since a null texture may have switched the half to colorMat in between.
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
        // Adding minus twice the width mirrors the half: 3 becomes 3 - 6 = -3. isFlip lets this
        // happen once, as a second pass would turn it back.
        left->SetLocalScale(BexoUtil::ModifyVector3(s, 0, -2 * s.x));
        isFlip = true;
    }
}

void DisplayFrame::DropPicture() {
    picture.reset();
    // The materials hold the texture too, so all three references must go before the pixels can be
    // freed. isFlip stays set, which keeps HasPicture true.
    if (matL) matL->mainTexture.reset();
    if (matR) matR->mainTexture.reset();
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

bool DisplayFrame::RestsParked() const {
    glm::vec3 p = thisTrans->Position();
    return (p == kParkedLeft || p == kParkedRight) && !moveTween.IsActive();
}

void DisplayFrame::MoveTo(glm::vec3 slot, float tweenTime) {
    // A frame already resting in the slot would not move: with hundreds of frames parked on the
    // right, a browse step makes no tween for each of them.
    if (!moveTween.IsActive() && thisTrans->Position() == slot) return;
    moveTween = Tweens::Move(thisTrans, slot, tweenTime);
}

void DisplayFrame::MoveTween(int thisIdx, float tweenTime) {
    int d = OffsetFromView(thisIdx);
    if (d == 1) {
        MoveTo(kRight, tweenTime);
        Tweens::Scale(thisTrans, kSide, tweenTime);
    } else if (d >= 2) {
        MoveTo(kParkedRight, tweenTime);
    } else if (d == 0) {
        MoveTo(kCentre, tweenTime);
        Tweens::Scale(thisTrans, glm::vec3(1), tweenTime);
    } else if (d == -1) {
        MoveTo(kLeft, tweenTime);
        Tweens::Scale(thisTrans, kSide, tweenTime);
    } else if (d == -2) {
        // Only the frame that has just left the side slot needs this move; those further left were
        // parked by earlier steps.
        MoveTo(kParkedLeft, tweenTime);
    }
}

void DisplayFrame::ShakeTween() {
    // A second tap replaces the running shake, so two sequences never pull at x together; it ends
    // at 0, the centre slot's x.
    shakeSeq.Kill();
    shakeSeq = Tweens::NewSequence()
                   .Append(Tweens::LocalMoveX(thisTrans, -0.5f, 0.05f))
                   .Append(Tweens::LocalMoveX(thisTrans, 0.5f, 0.1f))
                   .Append(Tweens::LocalMoveX(thisTrans, -0.5f, 0.1f))
                   .Append(Tweens::LocalMoveX(thisTrans, 0, 0.05f));
}
