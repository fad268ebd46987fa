/*
 * Sends both haptic calls to the same platform selection tick, through an instance claimed by the
 * first component to wake.
 */
#include "painting/HapticManager.h"

#include "platform/haptics/Haptics.h"

void HapticManager::Awake() {
    if (!instance) instance = this;
}

void HapticManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void HapticManager::OnPlayHapticSuccess() {
    pb::Haptics::Current().Selection();
}

void HapticManager::OnPlayHapticSelection() {
    pb::Haptics::Current().Selection();
}
