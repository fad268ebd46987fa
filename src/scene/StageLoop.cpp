#include "scene/StageLoop.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "stage/InGamePannel.h"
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

void StageLoop::OnPrintComplete(ReflectPrinter*) {
    StartRoutine(ReplayAfter(showPrintSeconds));
}

void StageLoop::OnStageStart() {
    if (inGameUI) inGameUI->AppearUI();
}
