#pragma once
#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"

namespace pb {

struct RoutineState;

// A timed routine, written as a coroutine:
//   Routine Blink() { co_await WaitSeconds(0.5f); ...; co_await Other(); }
// Started through Component::StartRoutine, whose call runs the first step at once.
class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        // The routine's function name, for the log when it fails.
        explicit promise_type(const char* function = __builtin_FUNCTION()) : function(function) {}
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        const char* function;
        bool failed = false;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // A step that throws ends the whole routine, its callers included (logged).
        void unhandled_exception();
    };

    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    // co_await another routine: it starts at once and the caller resumes when it ends.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle, {}); }

  private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

// Identifies a started routine; stale once it ended or was stopped.
struct RoutineHandle {
    uint64_t id = 0;
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
};

enum class WaitKind { None, Scaled, Realtime, Frame };

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits for seconds of scaled time: stands still while the time scale is 0.
inline WaitAwaiter WaitSeconds(double seconds) {
    return {WaitKind::Scaled, seconds};
}
// Waits for seconds of real time, whatever the time scale.
inline WaitAwaiter WaitRealtime(double seconds) {
    return {WaitKind::Realtime, seconds};
}
// Resumes in the next frame.
inline WaitAwaiter NextFrame() {
    return {WaitKind::Frame, 0};
}

struct RoutineState {
    uint64_t id = 0;
    Ref<Component> owner;
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost routine, the one waiting
    WaitKind wait = WaitKind::None;
    double until = 0;
    int64_t waitFrame = 0;
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

// Runs every started routine in the frame's routine phase.
class RoutineScheduler : public FrameSystem {
  public:
    static RoutineScheduler& Get();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    void RunPhase() override;
    void OnEngineReset() override;

  private:
    RoutineScheduler() = default;
    RoutineState* Find(uint64_t id) const;
    static bool Ready(const RoutineState& s);
    void Kill(RoutineState& s);
    void Sweep();

    std::vector<std::unique_ptr<RoutineState>> routines;
    uint64_t nextId = 1;
    bool iterating = false;
    bool needsSweep = false;
};

}  // namespace pb
