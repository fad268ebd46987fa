/*
 * Restarts the stage from a timed routine once the audience has been told the celebration is over.
 */
#include "scene/StageLoop.h"

#include "celebration/CelebEffecter.h"
#include "platform/engine/Routine.h"
#include "stage/StageManager.h"

namespace {
pb::Routine ReplayAfter(float seconds) {
    co_await pb::WaitSeconds(seconds);
    // Checked after the wait, since the manager may be gone by then.
    if (StageManager::instance) StageManager::instance->OnClickStart();
}
}  // namespace

void StageLoop::Awake() {
    if (!instance) instance = this;
}

void StageLoop::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void StageLoop::AfterCelebration() {
    if (CelebEffecter::instance) CelebEffecter::instance->OnCelebEnd();
    StartRoutine(ReplayAfter(replayDelay));
}
