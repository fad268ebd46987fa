/*
 * Runs the end of a stage, from the finished page to the claim panel. CompleteAndFrameAnim brings
 * the book forward, then AfterAnim hands its texture to the frame, stores it and starts the
 * celebration. OnCelebStart draws what each member pays into earnSum, which the banner shows at
 * once and the claim panel receives two seconds later. OnCelebEnd and OnStageStart put the
 * audience, light and game UI back.
 */
#include "celebration/CelebEffecter.h"

#include <exception>

#include "celebration/CelebAnimator.h"
#include "celebration/CelebTextEffecter.h"
#include "gallery/DisplayFrame.h"
#include "gallery/storage/BexoUtil.h"
#include "painting/HapticManager.h"
#include "painting/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/tween/Tween.h"
#include "rewards/ClaimPannel.h"
#include "rewards/ProgressBar.h"
#include "stage/CameraEffecter.h"
#include "stage/FrameTitle.h"
#include "stage/HandOver.h"
#include "stage/InGamePannel.h"
#include "stage/PageKeeper.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

using pb::Tweens;

namespace {
// Both ends included: the engine's integer range leaves out its maximum.
int RandomInclusive(int min, int max) {
    // Drawing 20 to 99 becomes Range(20, 100). The maximum must stay below the largest int, or
    // adding one overflows.
    return pb::Random::Range(min, max + 1);
}
}  // namespace

void CelebEffecter::Awake() {
    // The first component to awake keeps the role; a later one does not replace it.
    if (!instance) instance = this;
    pb::GameObject* canvas = gameObject()->GetScene()->FindObject("Canvas");
    canvasTrans = canvas ? dynamic_cast<pb::RectTransform*>(canvas->transform()) : nullptr;
    if (!canvasTrans)
        pb::Log::Error("celebration: no \"Canvas\" in the scene; the result banner has no parent");
}

CelebTextEffecter* CelebEffecter::Text() const {
    return tmp.Get();
}

void CelebEffecter::OnDestroy() {
    // Only the registered component clears the pointer, so destroying a duplicate leaves the
    // active one reachable.
    if (instance == this) instance = nullptr;
}

void CelebEffecter::CompleteAndFrameAnim() {
    Tweens::Rotate(lightTrans, {70, -30, 0}, 0.8f);
}

void CelebEffecter::CompleteAndFrameAnim(ReflectPrinter* pic) {
    CompleteAndFrameAnim();
    pb::Transform* book = pic->transform();
    // The book could be destroyed while the tween runs, so the callback checks this reference
    // before using it.
    pb::Ref<ReflectPrinter> ref(pic);
    // Join runs the scaling and the camera move alongside the book's move, so all three finish
    // after 0.4 seconds and AfterAnim follows once.
    Tweens::NewSequence()
        .Append(Tweens::Move(book, {0, 13, 34}, 0.4f))
        .Join(Tweens::Scale(book, 2.23f, 0.4f))
        .Join(Tweens::LocalMoveY(CameraEffecter::instance->camTrans, 4.5f, 0.4f))
        .SetLink(this)
        .OnComplete([this, ref] {
            if (ref) AfterAnim(ref.Get());
        });
}

void CelebEffecter::AfterAnim(ReflectPrinter* pic) {
    pic->gameObject()->SetActive(false);
    if (currentFrame)
        currentFrame->SetTexture(pic->GetTexture());
    else
        HandOver("DisplayFrame.SetTexture(texture)");
    // Stored before the celebration begins, so the picture does not depend on the player staying
    // through it.
    StorePicture(pic);
    OnCelebStart();
    Tweens::NewSequence().SetDelay(2).SetLink(this).OnComplete([this] { AppearClaimPannel(); });
}

// A picture that cannot be stored must not end the stage: the earlier stored picture of this
// stage stays, and the player still gets the claim panel.
void CelebEffecter::StorePicture(ReflectPrinter* pic) {
    int stage = StageManager::instance->curStageNum;
    // Stays false both when the save returns false and when it throws, so either failure ends in
    // the same error message and keeps the in-progress copy.
    bool stored = false;
    try {
        stored = BexoUtil::SaveUserCustomTexture(pic->GetTexture(), stage);
    } catch (const std::exception& e) {
        pb::Log::Error(std::string("celebration: storing the picture failed: ") + e.what());
    }
    if (stored)
        PageKeeper::PictureStored();  // the finished page no longer needs its in-progress copy
    else
        pb::Log::Error("celebration: the picture of stage " + std::to_string(stage + 1) + " (\"" +
                       BexoUtil::CustomTextureKey(stage) + "\") was not stored; the earlier one stays");
}

void CelebEffecter::OnCelebStart() {
    if (FrameTitle::instance) {
        FrameTitle::instance->MoveStageNumText(true);
        FrameTitle::instance->SetTitleName();
    }
    if (HapticManager::instance) HapticManager::instance->OnPlayHapticSuccess();
    if (SoundManager::instance) {
        SoundManager::instance->PlaySound("clear");
        SoundManager::instance->PlaySound("clap");
    }

    // Starts from zero for each celebration, otherwise the previous stage's earnings would be paid
    // again.
    earnSum = 0;
    int stage = StageManager::instance->curStageNum;
    std::string paid;
    for (CelebAnimator* member : celebAnimList) {
        int earn = RandomInclusive(20, 99);
        // The first stage replaces the draw with 80 to 99, above the 55 that CelebAnimator needs
        // for its strongest reaction. Three members would then pay 240 to 297 together. The first
        // draw is still made, so each member uses two random numbers here, which matters for
        // seeded runs.
        if (stage == 0) earn = RandomInclusive(80, 99);
        earnSum += earn;
        paid += (paid.empty() ? "" : " + ") + std::to_string(earn);
        member->OnCeleb(earn);
    }
    pb::Log::Info("celebration: stage " + std::to_string(stage + 1) + " pays " + (paid.empty() ? "0" : paid) +
                  " = " + std::to_string(earnSum));

    if (!particleList.empty() && particleList[0]) particleList[0]->SetActive(true);

    // The banner is kept in tmp until AppearClaimPannel gives it back.
    pb::GameObject* text = pb::Pool::Get().Spawn(celebText, canvasTrans);
    tmp = text->GetComponent<CelebTextEffecter>();
    tmp->CelebTween(earnSum);
}

void CelebEffecter::AppearClaimPannel() {
    ClaimPannel* claim = ClaimPannel::instance;
    if (claim)
        claim->SetClaimPannel(earnSum);
    else
        HandOver("ClaimPannel.SetClaimPannel(earnSum)");
    // The reference is tested because the banner may already be gone after the two seconds.
    if (tmp) tmp->DespawnThis();
    if (ProgressBar::instance)
        ProgressBar::instance->SetProgressBar();
    else
        HandOver("ProgressBar.SetProgressBar()");
}

void CelebEffecter::OnCelebEnd() {
    for (CelebAnimator* member : celebAnimList) member->CloseCeleb();
}

void CelebEffecter::OnStageStart() {
    // Undoes the turn to 70 degrees made by CompleteAndFrameAnim, at once and without a tween.
    lightTrans->SetEulerAngles({50, -30, 0});
    inGameUI->AppearUI();
}
