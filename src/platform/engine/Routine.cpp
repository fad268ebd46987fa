/*
 * Runs coroutines as timed routines, one step at a time. Start takes over the coroutine and runs
 * its first step; a wait records its kind and deadline in the RoutineState, and RunPhase resumes
 * the innermost routine, the leaf, once Ready agrees. Awaiting another routine moves the leaf down
 * to it, and its end moves the leaf back up. Ending has two stages: Kill marks a state and
 * destroys its coroutine unless that is running, and Sweep later removes the entry, never while
 * RunPhase is walking the list.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "platform/engine/Guard.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace pb {

namespace {
// Absorbs float steps of the fixed clock: 30 steps of 1/60 s are a 0.5 s wait.
constexpr double kTimeEpsilon = 1e-4;
}  // namespace

void Routine::promise_type::unhandled_exception() {
    // Makes the final awaiter skip the continuation, so the callers are not resumed and the whole
    // routine counts as finished.
    failed = true;
    ReportCallbackFailure(state ? state->owner.Get() : nullptr, std::string("routine ") + function);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // A nested routine that ended normally hands control straight back to its caller in the same
    // step, with no frame in between.
    if (p.continuation && !p.failed) {
        if (p.state) p.state->leaf = Handle::from_address(p.continuation.address());
        return p.continuation;
    }
    if (p.state) p.state->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
    promise_type& child = handle.promise();
    // The child shares the caller's state, so waits inside it are recorded on the one started
    // routine.
    child.state = caller.promise().state;
    child.continuation = caller;
    if (child.state) child.state->leaf = handle;
    return handle;
}

void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    RoutineState* s = h.promise().state;
    if (!s) return;  // a routine never started through the scheduler just stays suspended
    s->wait = kind;
    s->leaf = h;
    s->waitFrame = Time::FrameCount();
    if (kind == WaitKind::Scaled) s->until = Time::Now() + seconds;
    if (kind == WaitKind::Realtime) s->until = Time::RealTime() + seconds;
}

bool RoutineHandle::IsValid() const {
    return id != 0 && RoutineScheduler::Get().IsRunning(*this);
}

RoutineScheduler& RoutineScheduler::Get() {
    static RoutineScheduler* scheduler = [] {
        auto* s = new RoutineScheduler();
        Engine::Get().AddSystem(FramePhase::Routines, s);
        return s;
    }();
    return *scheduler;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    auto state = std::make_unique<RoutineState>();
    state->id = nextId++;
    state->owner = owner;
    state->root = routine.Release();
    if (!state->root) return {};
    if (owner) ++owner->routineCount;
    state->leaf = state->root;
    state->root.promise().state = state.get();
    RoutineState* s = state.get();
    // Listed before the first step runs, so that step can already find or stop its own routine.
    // The pointer s stays good if the list grows, since only the unique_ptr moves.
    routines.push_back(std::move(state));

    s->running = true;
    s->root.resume();
    s->running = false;
    // The id is copied out first because Sweep below may free the state.
    RoutineHandle handle{s->id};
    if (s->finished || s->stopped) {
        Kill(*s);
        if (!iterating) Sweep();
    }
    return handle;
}

RoutineState* RoutineScheduler::Find(uint64_t id) const {
    for (auto& r : routines)
        if (r->id == id) return r.get();
    return nullptr;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    RoutineState* s = Find(handle.id);
    return s && !s->finished && !s->stopped;
}

size_t RoutineScheduler::Count() const {
    return size_t(
        std::count_if(routines.begin(), routines.end(), [](auto& r) { return !r->finished && !r->stopped; }));
}

void RoutineScheduler::Kill(RoutineState& s) {
    if (!s.stopped) {
        // The stopped flag makes a second Kill skip this, so the owner's count drops once per
        // routine.
        if (Component* owner = s.owner.Get()) --owner->routineCount;
        needsSweep = true;
    }
    s.stopped = true;
    // A routine that stops itself is freed once it has suspended.
    if (!s.running && s.root) {
        Routine::Handle root = std::exchange(s.root, {});
        s.leaf = {};
        // Nested routines are held by the frames that await them, so destroying the root frees the
        // whole chain.
        root.destroy();
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineState* s = Find(handle.id)) {
        Kill(*s);
        if (!iterating) Sweep();
    }
}

void RoutineScheduler::StopAllOwnedBy(const Component* owner) {
    if (owner && owner->routineCount == 0) return;
    for (auto& r : routines)
        if (!r->stopped && r->owner.Get() == owner) Kill(*r);
    if (!iterating) Sweep();
}

bool RoutineScheduler::Ready(const RoutineState& s) {
    if (Time::FrameCount() <= s.waitFrame) return false;  // never in the frame the wait began
    switch (s.wait) {
        case WaitKind::Scaled:
            return Time::Now() + kTimeEpsilon >= s.until;
        case WaitKind::Realtime:
            return Time::RealTime() + kTimeEpsilon >= s.until;
        case WaitKind::Frame:
        case WaitKind::None:
            return true;
    }
    return true;
}

void RoutineScheduler::RunPhase() {
    iterating = true;
    // Routines started during this loop have already run their first step, so they are left for
    // the next phase.
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *routines[i];
        if (s.finished || s.stopped) continue;
        if (!s.owner.IsValid()) {
            Kill(s);
            continue;
        }
        if (!Ready(s)) continue;
        s.wait = WaitKind::None;
        s.running = true;
        s.leaf.resume();
        s.running = false;
        if (s.finished || s.stopped) Kill(s);
    }
    iterating = false;
    Sweep();
}

void RoutineScheduler::Sweep() {
    if (!needsSweep) return;
    needsSweep = false;
    // Frees the coroutine of a routine that was stopped in mid-step, when Kill had to leave it
    // alone.
    for (auto& r : routines)
        if ((r->finished || r->stopped) && r->root && !r->running) Kill(*r);
    std::erase_if(routines, [](auto& r) { return (r->finished || r->stopped) && !r->root; });
    // The flag must be raised again here, as a second Kill on a stopped routine does not raise it
    // and the entry would stay in the list.
    for (auto& r : routines)
        if (r->stopped) needsSweep = true;  // one that stopped itself is freed next time
}

void RoutineScheduler::OnEngineReset() {
    for (auto& r : routines) Kill(*r);
    routines.clear();
}

}  // namespace pb
