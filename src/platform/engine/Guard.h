#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace pb {

class Referenced;

// Every place where the engine calls game code (component hooks, signal listeners, tween and
// sequence callbacks, routine steps, button handlers, scene and pool builders) runs the call
// through Guarded: an exception ends that one callback, whatever it did before the throw stays
// done, and the frame goes on with the next callback. Asserts are not exceptions and still stop
// the program.
//
// The failure is logged as one line naming the callback and who owns it:
//   "exception in Update of StageManager on "Managers": <what>"
// The same callback of the same owner failing again is logged at its 10th, 100th, ... failure
// only, so a hook that throws every frame does not flood the log.

// The readable class name of a component ("StageManager", "pb::Button" -> "Button").
std::string ClassNameOf(const Referenced* object);

// Logs the exception being handled; call from inside a catch block.
void ReportCallbackFailure(const Referenced* owner, std::string_view callback) noexcept;

template <class F>
bool Guarded(const Referenced* owner, std::string_view callback, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        ReportCallbackFailure(owner, callback);
        return false;
    }
}

}  // namespace pb
