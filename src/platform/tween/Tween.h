#pragma once
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include <glm/glm.hpp>

#include "platform/engine/Handle.h"
#include "platform/tween/Ease.h"

namespace pb {

class Transform;
class RectTransform;

// Tweens and sequences.
//
// A tween moves one property of one target from a start value to an end value over a duration.
// The start value is read when the tween first starts running (after its delay); every loop
// restarts from that value. Relative end values (SetRelative) are computed at the call.
//
// Time. Tweens advance in the tween phase of each frame (after the timed routines) by the frame's
// scaled delta time, or by the real delta time after SetUnscaledTime().
//   * A tween or sequence made before a frame's tween phase (in Update, in a routine, in a finger
//     handler, or between frames) gets its first advance in that same phase, by that frame's whole
//     delta. So a 0.15 s tween made during Update of frame F ends in the tween phase of frame F+8,
//     its 9th advance, at 60 frames per second.
//   * One made during the tween phase (by a completion callback) gets its first advance in the next
//     frame; it is credited with the time by which the finished step overshot its end, so a chain
//     of callbacks keeps exact time as a sequence does.
//   * Inside a sequence the overshoot of each step carries into the next step.
//
// Loops. SetLoops(n): n runs, -1 endless. A tween's delay comes once, before its first loop; a
// sequence's delay is a leading pause repeated in every loop. When a sequence loops, the
// properties its steps have moved are put back to their start values and it plays from the
// beginning again.
//
// Ending. A completion callback runs when a tween or sequence ends on its own, after its last loop
// (a step's own callback runs each time the sequence passes its end). Kill() stops it where it is
// and runs no callback; Kill(true) first jumps to the end (the end of the current loop when
// endless) and runs the callbacks on the way. Killing a step of a sequence freezes that step only;
// the sequence keeps its time line. Kill(true) on a step, or on a sequence from inside its own
// callbacks, is a plain kill. Kill on a finished, killed or empty handle does nothing: handles are
// generational, so a stale one never reaches the tween that reused its slot.
//
// Lifetimes. Tweens keep running on inactive objects. A tween whose target is gone is killed
// silently, and so is a sequence as soon as any of its tweens' targets is gone, before it runs
// anything further. SetLink(object) ties a tween or sequence (also one that moves nothing, such
// as a sequence of callbacks) to an object in the same way. Destroying an object frees it at the
// end of the frame, so its tweens still run in that frame. Callbacks may kill or start tweens.
//
// Steps belong to their sequence: pause, unscaled time and completing kills apply to the sequence.

enum class LoopType : uint8_t {
    Restart,  // every loop plays from start to end
    Yoyo,     // odd loops play back from end to start (tweens only)
};

enum class RotateMode : uint8_t {
    Shortest,  // interpolates orientations, the short way round
    FullTurn,  // interpolates Euler angles: to (0, 0, -360) from zero turns once
};

// The generational id of a tween or sequence; zero is none.
struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    bool operator==(const TweenId&) const = default;
};

namespace tween_detail {
bool IsActive(TweenId id);
bool IsPlaying(TweenId id);
void Kill(TweenId id, bool complete);
void SetDelay(TweenId id, float seconds);
void SetLoops(TweenId id, int loops, LoopType type);
void OnComplete(TweenId id, std::function<void()> callback);
void SetUnscaledTime(TweenId id, bool unscaled);
void SetLink(TweenId id, const Referenced* object);
void SetPaused(TweenId id, bool paused);
float Duration(TweenId id, bool includeLoops);
}  // namespace tween_detail

// What tweens and sequences share. Every call is safe on a stale handle and then does nothing.
template <class Self>
class TweenControl : public TweenId {
  public:
    bool IsActive() const { return tween_detail::IsActive(*this); }
    // Active and not paused (also while waiting out a delay).
    bool IsPlaying() const { return tween_detail::IsPlaying(*this); }
    void Kill(bool complete = false) const { tween_detail::Kill(*this, complete); }
    void Complete() const { Kill(true); }

    Self SetDelay(float seconds) const { return Apply(tween_detail::SetDelay, seconds); }
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        tween_detail::SetLoops(*this, loops, type);
        return Me();
    }
    Self OnComplete(std::function<void()> callback) const {
        return Apply(tween_detail::OnComplete, std::move(callback));
    }
    Self SetUnscaledTime(bool unscaled = true) const {
        return Apply(tween_detail::SetUnscaledTime, unscaled);
    }
    Self SetLink(const Referenced* object) const { return Apply(tween_detail::SetLink, object); }
    Self Pause() const { return Apply(tween_detail::SetPaused, true); }
    Self Play() const { return Apply(tween_detail::SetPaused, false); }

    // A tween: one loop without the delay. A sequence: one loop with its delay.
    // includeLoops: the whole run, delay included; infinity when endless.
    float Duration(bool includeLoops = false) const { return tween_detail::Duration(*this, includeLoops); }

  protected:
    TweenControl() = default;
    explicit TweenControl(TweenId id) : TweenId(id) {}

  private:
    Self Me() const { return Self(TweenId(*this)); }
    template <class F, class A>
    Self Apply(F f, A&& a) const {
        f(*this, std::forward<A>(a));
        return Me();
    }
};

// A running tween; a value handle, cheap to copy and keep.
class Tween : public TweenControl<Tween> {
  public:
    Tween() = default;
    explicit Tween(TweenId id) : TweenControl(id) {}

    Tween SetEase(Ease ease) const;
    // The end value becomes the current value plus the given one, read now.
    Tween SetRelative() const;
};

// Steps on one time line. A sequence runs the tweens it holds: a tween added to it no longer runs
// alone. Add steps before the sequence first runs; a sequence held by another one is not changed.
class Sequence : public TweenControl<Sequence> {
  public:
    Sequence() = default;
    explicit Sequence(TweenId id) : TweenControl(id) {}

    // After everything added so far.
    Sequence Append(TweenId step) const;
    // Together with the last step appended or inserted (tween, sequence, interval or callback).
    Sequence Join(TweenId step) const;
    // At a time from the start of the time line (after the sequence's delay).
    Sequence Insert(float at, TweenId step) const;
    Sequence AppendInterval(float seconds) const;
    // Moves everything added so far later by seconds.
    Sequence PrependInterval(float seconds) const;
    Sequence AppendCallback(std::function<void()> callback) const;
    Sequence InsertCallback(float at, std::function<void()> callback) const;
};

// Values a generic tween can move.
template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, glm::vec2> ||
    std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4>;

class Tweens {
  public:
    // World position, local position, and one axis of either.
    static Tween Move(Transform* target, glm::vec3 end, float duration);
    static Tween MoveX(Transform* target, float end, float duration);
    static Tween MoveY(Transform* target, float end, float duration);
    static Tween MoveZ(Transform* target, float end, float duration);
    static Tween LocalMove(Transform* target, glm::vec3 end, float duration);
    static Tween LocalMoveX(Transform* target, float end, float duration);
    static Tween LocalMoveY(Transform* target, float end, float duration);
    static Tween LocalMoveZ(Transform* target, float end, float duration);

    // Local scale; a float is a uniform scale.
    static Tween Scale(Transform* target, glm::vec3 end, float duration);
    static Tween Scale(Transform* target, float end, float duration);
    static Tween ScaleX(Transform* target, float end, float duration);
    static Tween ScaleY(Transform* target, float end, float duration);
    static Tween ScaleZ(Transform* target, float end, float duration);

    // World and local rotation to Euler angles (degrees).
    static Tween Rotate(Transform* target, glm::vec3 euler, float duration,
                        RotateMode mode = RotateMode::Shortest);
    static Tween LocalRotate(Transform* target, glm::vec3 euler, float duration,
                             RotateMode mode = RotateMode::Shortest);

    // A rect transform's anchored position.
    static Tween AnchorPos(RectTransform* target, glm::vec2 end, float duration);
    static Tween AnchorPosX(RectTransform* target, float end, float duration);
    static Tween AnchorPosY(RectTransform* target, float end, float duration);

    // Any property, through a getter and a setter. They are only called while target lives; with a
    // null target the caller keeps whatever they touch alive.
    //   Tweens::To(image, [image] { return image->color; }, [image](glm::vec4 c) { image->color = c; },
    //              glm::vec4(1), 0.5f);
    template <TweenValue T, class Get, class Set>
    static Tween To(const Referenced* target, Get get, Set set, T end, float duration) {
        return ToValue(
            target, [get = std::move(get)]() { return ToVec4(T(get())); },
            [set = std::move(set)](const glm::vec4& v) { set(FromVec4<T>(v)); }, ToVec4(end), duration);
    }

    static Sequence NewSequence();

    // Kill every tween and sequence; with complete, each first jumps to its end.
    static void KillAll(bool complete = false);
    // Kill every tween of the target, and every sequence holding one; returns how many.
    static int Kill(const Referenced* target, bool complete = false);
    // Tweens and sequences running alone (not those held by a sequence).
    static int ActiveCount();

  private:
    static glm::vec4 ToVec4(float v) { return {v, 0, 0, 0}; }
    static glm::vec4 ToVec4(glm::vec2 v) { return {v, 0, 0}; }
    static glm::vec4 ToVec4(glm::vec3 v) { return {v, 0}; }
    static glm::vec4 ToVec4(glm::vec4 v) { return v; }
    template <class T>
    static T FromVec4(const glm::vec4& v) {
        if constexpr (std::is_same_v<T, float>)
            return v.x;
        else
            return T(v);
    }
    static Tween ToValue(const Referenced* target, std::function<glm::vec4()> get,
                         std::function<void(const glm::vec4&)> set, glm::vec4 end, float duration);
};

}  // namespace pb
