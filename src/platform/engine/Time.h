#pragma once
#include <cstdint>

namespace pb {

// Frame time. Scaled time stands still at time scale 0; real time never does.
class Time {
  public:
    static float DeltaTime() { return deltaTime; }
    static float UnscaledDeltaTime() { return unscaledDeltaTime; }
    static float TimeScale() { return timeScale; }
    static void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
    static double Now() { return now; }            // scaled seconds since start
    static double RealTime() { return realTime; }  // unscaled seconds since start
    static int64_t FrameCount() { return frameCount; }
    static int TargetFrameRate() { return targetFrameRate; }
    static void SetTargetFrameRate(int fps) { targetFrameRate = fps; }

    // Longest scaled step of one frame, so a stall does not jump animations.
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

    // Called by the engine at the start of each frame.
    static void BeginFrame(double realDelta);
    static void Reset();

  private:
    static inline float deltaTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float timeScale = 1;
    static inline double now = 0;
    static inline double realTime = 0;
    static inline int64_t frameCount = 0;
    static inline int targetFrameRate = 60;
};

}  // namespace pb
