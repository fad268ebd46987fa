/*
 * Advances the shared frame clocks: at scale 1, a 2 s stall adds 2 s to realTime but only 1/3 s to
 * now.
 */
#include "platform/engine/Time.h"

#include <algorithm>

namespace pb {

void Time::BeginFrame(double realDelta) {
    unscaledDeltaTime = float(realDelta);
    deltaTime = std::min(float(realDelta), kMaxDeltaTime) * timeScale;
    now += deltaTime;
    realTime += realDelta;
    ++frameCount;
}

void Time::Reset() {
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    now = realTime = 0;
    frameCount = 0;
    targetFrameRate = 60;
}

}  // namespace pb
