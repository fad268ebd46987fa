/*
 * Connects the value handles that callers keep with the one TweenManager that owns the nodes. The
 * makers pack an end value into a vec4 and wrap the id they get back; setters look the node up by
 * that id on each call and return the same handle, so a chain on a stale one runs through without
 * effect. Delay and loops also pass Editable, so they must be set before a node becomes a step or
 * a sequence locks at its first run. No node pointer is kept beyond a call.
 */
#include "platform/tween/Tween.h"

#include <cassert>

#include "platform/engine/RectTransform.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenManager.h"

namespace pb {
namespace tween_detail {

namespace {
TweenManager& M() {
    return TweenManager::Get();
}
}  // namespace

// Find also rejects nodes marked dead but not yet swept, so a tween running alone already counts
// as inactive inside its own completion callback.
bool IsActive(TweenId id) {
    return M().Find(id) != nullptr;
}
bool IsPlaying(TweenId id) {
    return M().IsPlaying(id);
}
void Kill(TweenId id, bool complete) {
    M().Kill(id, complete);
}

void SetDelay(TweenId id, float seconds) {
    // The comparison turns a negative delay, and NaN too, into 0.
    if (TweenNode* n = M().Find(id); n && M().Editable(id)) n->delay = seconds > 0 ? seconds : 0;
}

void SetLoops(TweenId id, int loops, LoopType type) {
    TweenNode* n = M().Find(id);
    if (!n || !M().Editable(id)) return;
    assert(!(n->isSequence && type == LoopType::Yoyo) && "sequences loop by restarting");
    // The manager takes a negative count as endless and multiplies by the others, so -5 becomes -1
    // and 0 becomes one run.
    n->loops = loops < 0 ? -1 : loops == 0 ? 1 : loops;
    n->loopType = n->isSequence ? LoopType::Restart : type;
}

void OnComplete(TweenId id, std::function<void()> callback) {
    // A node holds one callback, so a second call replaces the first. This leaves the time line
    // alone, hence no Editable test.
    if (TweenNode* n = M().Find(id)) n->onComplete = std::move(callback);
}

void SetUnscaledTime(TweenId id, bool unscaled) {
    if (TweenNode* n = M().Find(id)) n->unscaled = unscaled;
}

void SetLink(TweenId id, const Referenced* object) {
    // Null removes the link. On a step, the link is checked with the whole sequence, which dies
    // with the linked object.
    if (TweenNode* n = M().Find(id)) n->link = object ? object->Handle() : HandleId{};
}

void SetPaused(TweenId id, bool paused) {
    TweenNode* n = M().Find(id);
    if (!n) return;
    // RunPhase looks at this flag only on nodes without a parent, so on a step it would stop
    // nothing.
    assert(n->parent == 0 && "pause the sequence, not its step");
    n->paused = paused;
}

// With a 0.2 s delay and two loops of 0.5 s, the whole run is 1.2 s for a tween but 1.4 s for a
// sequence, which repeats its delay. A stale id gives 0.
float Duration(TweenId id, bool includeLoops) {
    return M().Duration(id, includeLoops);
}

}  // namespace tween_detail

// ---------------------------------------------------------------------------

Tween Tween::SetEase(Ease ease) const {
    // The curve is looked up at each advance, so a change in mid-run shows at the next one.
    if (TweenNode* n = TweenManager::Get().Find(*this)) n->ease = ease;
    return *this;
}

Tween Tween::SetRelative() const {
    TweenManager::Get().SetRelative(*this);
    return *this;
}

Sequence Sequence::Append(TweenId step) const {
    // A negative time lets Adopt choose the place: the current end with true, the last join point
    // with false.
    TweenManager::Get().Adopt(*this, step, -1, true);
    return *this;
}

Sequence Sequence::Join(TweenId step) const {
    // False leaves the join point where it is, so several joins start together. After appending 1
    // s and 0.5 s, joining 2 s starts at 1 and stretches the sequence to 3 s.
    TweenManager::Get().Adopt(*this, step, -1, false);
    return *this;
}

Sequence Sequence::Insert(float at, TweenId step) const {
    // Clamped because a negative time would mean append to Adopt.
    TweenManager::Get().Adopt(*this, step, at > 0 ? at : 0, true);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    // An interval is no step: it lengthens the time line and puts the join point at the start of
    // the gap.
    TweenManager::Get().AddInterval(*this, seconds, false);
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
    TweenManager::Get().AddInterval(*this, seconds, true);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
    TweenManager::Get().AddCallback(*this, std::move(callback), -1);
    return *this;
}

Sequence Sequence::InsertCallback(float at, std::function<void()> callback) const {
    // A time beyond the end stretches the sequence: 5 on a 2 s time line makes it 5 s long.
    TweenManager::Get().AddCallback(*this, std::move(callback), at > 0 ? at : 0);
    return *this;
}

// ---------------------------------------------------------------------------

namespace {

// The property must fit the target's class, since the manager casts the target by property without
// checking.
Tween Make(TweenProp prop, const Referenced* target, glm::vec4 end, float duration) {
    return Tween(TweenManager::Get().NewTween(prop, target, end, duration));
}

Tween MakeRotation(TweenProp prop, Transform* target, glm::vec3 euler, float duration, RotateMode mode) {
    Tween t = Make(prop, target, glm::vec4(euler, 0), duration);
    // Setting the mode after creation is in time, because the start value and rotation caches are
    // taken at the first advance. Find gives null if the tween was made without a target.
    if (TweenNode* n = TweenManager::Get().Find(t)) n->rotateMode = mode;
    return t;
}

// Single values travel in x whatever axis they move; the manager reads x for Y and Z properties
// too.
glm::vec4 Scalar(float v) {
    return {v, 0, 0, 0};
}

}  // namespace

Tween Tweens::Move(Transform* t, glm::vec3 end, float d) {
    return Make(TweenProp::Position, t, {end, 0}, d);
}
Tween Tweens::MoveX(Transform* t, float end, float d) {
    // Each write takes the other two axes from the transform as it is then, so tweens on different
    // axes can run together.
    return Make(TweenProp::PositionX, t, Scalar(end), d);
}
Tween Tweens::MoveY(Transform* t, float end, float d) {
    return Make(TweenProp::PositionY, t, Scalar(end), d);
}
Tween Tweens::MoveZ(Transform* t, float end, float d) {
    return Make(TweenProp::PositionZ, t, Scalar(end), d);
}
Tween Tweens::LocalMove(Transform* t, glm::vec3 end, float d) {
    return Make(TweenProp::LocalPosition, t, {end, 0}, d);
}
Tween Tweens::LocalMoveX(Transform* t, float end, float d) {
    return Make(TweenProp::LocalPositionX, t, Scalar(end), d);
}
Tween Tweens::LocalMoveY(Transform* t, float end, float d) {
    return Make(TweenProp::LocalPositionY, t, Scalar(end), d);
}
Tween Tweens::LocalMoveZ(Transform* t, float end, float d) {
    return Make(TweenProp::LocalPositionZ, t, Scalar(end), d);
}

Tween Tweens::Scale(Transform* t, glm::vec3 end, float d) {
    return Make(TweenProp::LocalScale, t, {end, 0}, d);
}
Tween Tweens::Scale(Transform* t, float end, float d) {
    return Scale(t, glm::vec3(end), d);
}
Tween Tweens::ScaleX(Transform* t, float end, float d) {
    return Make(TweenProp::LocalScaleX, t, Scalar(end), d);
}
Tween Tweens::ScaleY(Transform* t, float end, float d) {
    return Make(TweenProp::LocalScaleY, t, Scalar(end), d);
}
Tween Tweens::ScaleZ(Transform* t, float end, float d) {
    return Make(TweenProp::LocalScaleZ, t, Scalar(end), d);
}

Tween Tweens::Rotate(Transform* t, glm::vec3 euler, float d, RotateMode mode) {
    return MakeRotation(TweenProp::Rotation, t, euler, d, mode);
}
Tween Tweens::LocalRotate(Transform* t, glm::vec3 euler, float d, RotateMode mode) {
    return MakeRotation(TweenProp::LocalRotation, t, euler, d, mode);
}

Tween Tweens::AnchorPos(RectTransform* t, glm::vec2 end, float d) {
    return Make(TweenProp::AnchorPos, t, {end, 0, 0}, d);
}
Tween Tweens::AnchorPosX(RectTransform* t, float end, float d) {
    return Make(TweenProp::AnchorPosX, t, Scalar(end), d);
}
Tween Tweens::AnchorPosY(RectTransform* t, float end, float d) {
    return Make(TweenProp::AnchorPosY, t, Scalar(end), d);
}

Tween Tweens::ToValue(const Referenced* target, std::function<glm::vec4()> get,
                      std::function<void(const glm::vec4&)> set, glm::vec4 end, float duration) {
    // The node owns the accessor, so captured objects are released when its slot is freed. Unlike
    // in Make, a null target is allowed here.
    auto accessor = std::make_unique<TweenAccessor>(TweenAccessor{std::move(get), std::move(set)});
    return Tween(TweenManager::Get().NewCustom(target, std::move(accessor), end, duration));
}

Sequence Tweens::NewSequence() {
    // It starts as a node running alone, and its first advance locks it, so add the steps before
    // the next tween phase.
    return Sequence(TweenManager::Get().NewSequence());
}

void Tweens::KillAll(bool complete) {
    TweenManager::Get().KillAll(complete);
}
int Tweens::Kill(const Referenced* target, bool complete) {
    // Objects given by SetLink count as well as targets, and a sequence counts once however many
    // of its steps match.
    return TweenManager::Get().KillTarget(target, complete);
}
int Tweens::ActiveCount() {
    return TweenManager::Get().ActiveCount();
}

}  // namespace pb
