#include "stage/FrameTitle.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"
#include "stage/StageManager.h"
#include "stage/devotherpic.h"

void FrameTitle::Awake() {
    if (!instance) instance = this;
}

void FrameTitle::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void FrameTitle::SetTitleName() {
    titleText->text = mainObj->TitleOf(StageManager::instance->curStageNum);
}

void FrameTitle::MoveStageNumText(bool isAppear) {
    pb::Tweens::MoveZ(stageNumText->transform()->Parent(), isAppear ? 34.0f : 35.0f, 0.1f);
    if (isAppear) SetStageNumText();
}

void FrameTitle::SetStageNumText() {
    int shown = StageManager::instance->curStageNum + 1;
    size_t total = mainObj->freeDrawTestList.size();
    // Past the catalogue its pages come round again; "31 / 30" would read as a fault, so the
    // plate shows the plain stage number there.
    stageNumText->text = std::to_string(shown);
    if (size_t(shown) <= total) stageNumText->text += " / " + std::to_string(total);
}
