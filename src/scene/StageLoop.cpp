#include "scene/StageLoop.h"

#include "gallery/DisplayFrameManager.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "rewards/ClaimPannel.h"
#include "stage/InGamePannel.h"
#include "stage/PageKeeper.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

namespace {
pb::Routine ReplayAfter(float seconds) {
    co_await pb::WaitSeconds(seconds);
    if (StageManager::instance) StageManager::instance->OnClickStart();
}
}  // namespace

void StageLoop::Awake() {
    if (!instance) instance = this;
}

void StageLoop::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void StageLoop::OnPrintComplete(ReflectPrinter* book) {
    if (DisplayFrameManager::instance && ClaimPannel::instance && DisplayFrameManager::instance->CurrentFrame())
        StartRoutine(FrameAndClaim(book));
    else
        StartRoutine(ReplayAfter(showPrintSeconds));
}

pb::Routine StageLoop::FrameAndClaim(ReflectPrinter* book) {
    pb::Ref<ReflectPrinter> ref(book);
    co_await pb::WaitSeconds(0.4);
    if (!ref || !DisplayFrameManager::instance || !ClaimPannel::instance) co_return;
    book->gameObject()->SetActive(false);
    if (DisplayFrame* frame = DisplayFrameManager::instance->CurrentFrame()) frame->SetTexture(book->GetTexture());
    if (BexoUtil::SaveUserCustomTexture(book->GetTexture(), StageManager::instance->curStageNum))
        PageKeeper::PictureStored();
    int earnSum = 0;
    for (int i = 0; i < audience; ++i) earnSum += pb::Random::Range(20, 100);
    co_await pb::WaitSeconds(2);
    if (ClaimPannel::instance) ClaimPannel::instance->SetClaimPannel(earnSum);
}

void StageLoop::OnStageStart() {
    if (inGameUI) inGameUI->AppearUI();
}
