/*
 * Shares the first component to wake as the instance, clears it on destruction, and logs pause and
 * quit events.
 */
#include "publisher/PushManager.h"

#include "platform/engine/Log.h"

void PushManager::Awake() {
    if (!instance) instance = this;
}

void PushManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PushManager::OnApplicationPause(bool) {
    // The same line in both directions.
    pb::Log::Info("==pause");
}

void PushManager::OnApplicationQuit() {
    pb::Log::Info("==quit");
}
