#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Guard.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace pb {
namespace {

// Absorbs the float steps of the fixed clock: nine steps of 1/60 s end a 0.15 s tween.
constexpr double kTimeEpsilon = 1e-5;

glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 FromQuat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

bool IsRotation(TweenProp p) {
    return p == TweenProp::Rotation || p == TweenProp::LocalRotation;
}

// Casts only where the property says what the target is (a generic target is neither).
Transform* Tf(Referenced* object) {
    return static_cast<Transform*>(object);
}
RectTransform* Rect(Referenced* object) {
    return static_cast<RectTransform*>(object);
}

glm::vec4 Scalar(float v) {
    return {v, 0, 0, 0};
}

// The property's current value; rotations as Euler angles.
glm::vec4 Read(const TweenNode& n, Referenced* o) {
    switch (n.prop) {
        case TweenProp::Position:
            return {Tf(o)->Position(), 0};
        case TweenProp::PositionX:
            return Scalar(Tf(o)->Position().x);
        case TweenProp::PositionY:
            return Scalar(Tf(o)->Position().y);
        case TweenProp::PositionZ:
            return Scalar(Tf(o)->Position().z);
        case TweenProp::LocalPosition:
            return {Tf(o)->LocalPosition(), 0};
        case TweenProp::LocalPositionX:
            return Scalar(Tf(o)->LocalPosition().x);
        case TweenProp::LocalPositionY:
            return Scalar(Tf(o)->LocalPosition().y);
        case TweenProp::LocalPositionZ:
            return Scalar(Tf(o)->LocalPosition().z);
        case TweenProp::LocalScale:
            return {Tf(o)->LocalScale(), 0};
        case TweenProp::LocalScaleX:
            return Scalar(Tf(o)->LocalScale().x);
        case TweenProp::LocalScaleY:
            return Scalar(Tf(o)->LocalScale().y);
        case TweenProp::LocalScaleZ:
            return Scalar(Tf(o)->LocalScale().z);
        case TweenProp::Rotation:
            return {Tf(o)->EulerAngles(), 0};
        case TweenProp::LocalRotation:
            return {Tf(o)->LocalEulerAngles(), 0};
        case TweenProp::AnchorPos:
            return {Rect(o)->anchoredPosition, 0, 0};
        case TweenProp::AnchorPosX:
            return Scalar(Rect(o)->anchoredPosition.x);
        case TweenProp::AnchorPosY:
            return Scalar(Rect(o)->anchoredPosition.y);
        case TweenProp::Custom: {
            glm::vec4 v{0};
            Guarded(HandleRegistry::Resolve(n.target), "tween getter", [&] { v = n.accessor->get(); });
            return v;
        }
        case TweenProp::None:
            break;
    }
    return {};
}

// Sine and cosine of x radians within about 1e-7 for the angles tweens turn through, at a fraction
// of the library's cost: rotation tweens call it every frame. Reduced to [-pi/4, pi/4] by quarter
// turns, then the usual minimax polynomials.
[[gnu::always_inline]] inline void SinCos(float x, float& sine, float& cosine) {
    constexpr float kTwoOverPi = 0.636619772f;
    constexpr float kHalfPiHigh = 1.5707963705062866f;
    constexpr float kHalfPiLow = -4.3711390e-8f;
    int32_t quarter = int32_t(x * kTwoOverPi + (x >= 0 ? 0.5f : -0.5f));
    float k = float(quarter);
    float r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
    float r2 = r * r;
    float s = r + r * r2 * (-1.6666654611e-1f + r2 * (8.3321608736e-3f + r2 * -1.9515295891e-4f));
    float c = 1 - 0.5f * r2 +
              r2 * r2 * (4.166664568298827e-2f + r2 * (-1.388731625493765e-3f + r2 * 2.443315711809948e-5f));
    switch (quarter & 3) {
        case 0:
            sine = s, cosine = c;
            break;
        case 1:
            sine = c, cosine = -s;
            break;
        case 2:
            sine = -s, cosine = -c;
            break;
        default:
            sine = -c, cosine = s;
            break;
    }
}

glm::quat AxisTurn(int axis, float degrees) {
    glm::vec3 e(0);
    e[axis] = degrees;
    return Transform::EulerToQuat(e);
}

// Takes the start value, and fills the rotation caches:
//   Shortest  from, to: orientations on the short arc; aux[0] = (arc angle a, 1 / sin a, cos a).
//   FullTurn  from, to: Euler angles. When one angle turns, the orientation is
//             aux[0] * (turn about that axis) * aux[1], so a frame costs one sine and cosine.
void TakeStart(TweenNode& n, Referenced* o) {
    n.started = true;
    if (!IsRotation(n.prop)) {
        n.from = Read(n, o);
        return;
    }
    if (n.rotateMode == RotateMode::Shortest) {
        glm::quat a = n.prop == TweenProp::Rotation ? Tf(o)->Rotation() : Tf(o)->LocalRotation();
        glm::quat b = Transform::EulerToQuat(glm::vec3(n.to));
        float d = glm::dot(a, b);
        if (d < 0) b = -b, d = -d;
        float angle = std::acos(std::min(d, 1.0f));
        n.from = FromQuat(a);
        n.to = FromQuat(b);
        n.aux[0] = {angle, angle > 1e-3f ? 1 / std::sin(angle) : 0, d, 0};
        return;
    }
    n.from = Read(n, o);
    int turning = 0, axis = 2;
    // Angles read back from the orientation differ from the written ones in the last bits.
    for (int i = 0; i < 3; ++i)
        if (std::abs(n.from[i] - n.to[i]) > 1e-4f) ++turning, axis = i;
    n.turnAxis = uint8_t(turning > 1 ? 3 : axis);
    // Euler angles apply z, then x, then y: q = qy * qx * qz.
    glm::vec3 e(n.from);
    glm::quat left, right;
    if (axis == 2)
        left = Transform::EulerToQuat({e.x, e.y, 0}), right = glm::quat(1, 0, 0, 0);
    else if (axis == 1)
        left = glm::quat(1, 0, 0, 0), right = Transform::EulerToQuat({e.x, 0, e.z});
    else
        left = AxisTurn(1, e.y), right = AxisTurn(2, e.z);
    n.aux[0] = FromQuat(left);
    n.aux[1] = FromQuat(right);
}

[[gnu::always_inline]] inline glm::quat RotationAt(const TweenNode& n, float e) {
    if (n.rotateMode == RotateMode::Shortest) {
        if (e == 0) return ToQuat(n.from);
        if (e == 1) return ToQuat(n.to);
        float angle = n.aux[0].x, invSin = n.aux[0].y, cosAngle = n.aux[0].z;
        if (invSin == 0) return glm::normalize(ToQuat(glm::mix(n.from, n.to, e)));  // nearly the same
        // Slerp, with sin((1 - e) a) = sin a cos ea - cos a sin ea.
        float s, c;
        SinCos(e * angle, s, c);
        return ToQuat(n.from * (c - cosAngle * s * invSin) + n.to * (s * invSin));
    }
    glm::vec3 euler(glm::mix(n.from, n.to, e));
    if (n.turnAxis > 2) return Transform::EulerToQuat(euler);
    float s, c;
    SinCos(glm::radians(euler[n.turnAxis]) * 0.5f, s, c);
    glm::quat turn(c, 0, 0, 0);
    turn[n.turnAxis] = s;  // glm keeps x, y, z, w in that order
    // About z nothing applies before the turn, about y nothing after it.
    if (n.turnAxis == 2) return ToQuat(n.aux[0]) * turn;
    if (n.turnAxis == 1) return turn * ToQuat(n.aux[1]);
    return ToQuat(n.aux[0]) * turn * ToQuat(n.aux[1]);
}

template <int Axis>
glm::vec3 WithAxis(glm::vec3 v, float value) {
    v[Axis] = value;
    return v;
}

// Puts the property at eased progress e (0 start, 1 end).
[[gnu::always_inline]] inline void Write(TweenNode& n, Referenced* o, float e) {
    if (IsRotation(n.prop)) {
        glm::quat q = RotationAt(n, e);
        if (n.prop == TweenProp::Rotation)
            Tf(o)->SetRotation(q);
        else
            Tf(o)->SetLocalRotation(q);
        return;
    }
    glm::vec4 v = glm::mix(n.from, n.to, e);
    switch (n.prop) {
        case TweenProp::Position:
            Tf(o)->SetPosition(glm::vec3(v));
            break;
        case TweenProp::PositionX:
            Tf(o)->SetPosition(WithAxis<0>(Tf(o)->Position(), v.x));
            break;
        case TweenProp::PositionY:
            Tf(o)->SetPosition(WithAxis<1>(Tf(o)->Position(), v.x));
            break;
        case TweenProp::PositionZ:
            Tf(o)->SetPosition(WithAxis<2>(Tf(o)->Position(), v.x));
            break;
        case TweenProp::LocalPosition:
            Tf(o)->SetLocalPosition(glm::vec3(v));
            break;
        case TweenProp::LocalPositionX:
            Tf(o)->SetLocalPosition(WithAxis<0>(Tf(o)->LocalPosition(), v.x));
            break;
        case TweenProp::LocalPositionY:
            Tf(o)->SetLocalPosition(WithAxis<1>(Tf(o)->LocalPosition(), v.x));
            break;
        case TweenProp::LocalPositionZ:
            Tf(o)->SetLocalPosition(WithAxis<2>(Tf(o)->LocalPosition(), v.x));
            break;
        case TweenProp::LocalScale:
            Tf(o)->SetLocalScale(glm::vec3(v));
            break;
        case TweenProp::LocalScaleX:
            Tf(o)->SetLocalScale(WithAxis<0>(Tf(o)->LocalScale(), v.x));
            break;
        case TweenProp::LocalScaleY:
            Tf(o)->SetLocalScale(WithAxis<1>(Tf(o)->LocalScale(), v.x));
            break;
        case TweenProp::LocalScaleZ:
            Tf(o)->SetLocalScale(WithAxis<2>(Tf(o)->LocalScale(), v.x));
            break;
        case TweenProp::Rotation:
        case TweenProp::LocalRotation:
            break;
        case TweenProp::AnchorPos:
            Rect(o)->anchoredPosition = glm::vec2(v);
            break;
        case TweenProp::AnchorPosX:
            Rect(o)->anchoredPosition.x = v.x;
            break;
        case TweenProp::AnchorPosY:
            Rect(o)->anchoredPosition.y = v.x;
            break;
        case TweenProp::Custom:
            Guarded(HandleRegistry::Resolve(n.target), "tween setter", [&] { n.accessor->set(v); });
            break;
        case TweenProp::None:
            break;
    }
}

}  // namespace

TweenManager& TweenManager::Get() {
    static TweenManager* manager = [] {
        auto* m = new TweenManager();
        Engine::Get().AddSystem(FramePhase::Tweens, m);
        return m;
    }();
    return *manager;
}

// ---------------------------------------------------------------------------
// Nodes and handles

uint32_t TweenManager::Allocate() {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = nodeCount++;
        if ((index >> kChunkBits) >= chunks.size())
            chunks.push_back(std::make_unique<TweenNode[]>(kChunkSize));
    }
    TweenNode& n = Node(index);
    uint32_t generation = n.generation;
    n = TweenNode{};
    n.generation = generation;
    n.inUse = true;
    // Made by a callback during the tween phase: it starts with the time its predecessor overshot.
    n.elapsed = iterating ? headStart : 0;
    roots.push_back(index);
    return index;
}

TweenId TweenManager::Create(TweenProp prop, const Referenced* target, glm::vec4 end, float duration) {
    uint32_t index = Allocate();
    TweenNode& n = Node(index);
    n.prop = prop;
    n.target = target ? target->Handle() : HandleId{};
    n.to = end;
    n.duration = std::max(duration, 0.0f);
    n.invDuration = n.duration > 0 ? 1.0f / n.duration : 0;
    return IdOf(index);
}

TweenId TweenManager::NewTween(TweenProp prop, const Referenced* target, glm::vec4 end, float duration) {
    assert(target && "a tween needs a target");
    TweenId id = Create(prop, target, end, duration);
    if (!target) MarkDead(id.index);  // a stale handle from the start: every call on it does nothing
    return id;
}

TweenId TweenManager::NewCustom(const Referenced* target, std::unique_ptr<TweenAccessor> accessor,
                                glm::vec4 end, float duration) {
    TweenId id = Create(TweenProp::Custom, target, end, duration);
    Node(id.index).accessor = std::move(accessor);
    return id;
}

TweenId TweenManager::NewSequence() {
    uint32_t index = Allocate();
    TweenNode& n = Node(index);
    n.isSequence = true;
    n.sequence = std::make_unique<SequenceData>();
    return IdOf(index);
}

TweenNode* TweenManager::Find(TweenId id) {
    if (id.index == 0 || id.index >= nodeCount) return nullptr;
    TweenNode& n = Node(id.index);
    return n.inUse && !n.dead && n.generation == id.generation ? &n : nullptr;
}

bool TweenManager::IsPlaying(TweenId id) {
    TweenNode* n = Find(id);
    if (!n) return false;
    while (n->parent) n = &Node(n->parent);
    return !n->paused;
}

bool TweenManager::Editable(TweenId id) {
    TweenNode* n = Find(id);
    if (!n) return false;
    // A step's place on its sequence's time line is fixed when it is added.
    bool editable = n->parent == 0 && !(n->isSequence && n->sequence->locked);
    assert(editable && "set a step's timing before adding it to a sequence");
    return editable;
}

int TweenManager::ActiveCount() const {
    int count = 0;
    for (uint32_t i : roots) {
        const TweenNode& n = Node(i);
        count += !n.dead && n.parent == 0;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Building

void TweenManager::SetRelative(TweenId id) {
    TweenNode* n = Find(id);
    if (!n || n->relative || n->isSequence) return;
    assert(!n->started && "make a tween relative before it runs");
    if (n->started) return;
    Referenced* object = HandleRegistry::Resolve(n->target);
    if (!object && !n->target.IsNull()) return;
    n->relative = true;
    n->to += Read(*n, object);
}

void TweenManager::Lock(uint32_t index) {
    TweenNode& n = Node(index);
    if (!n.isSequence || n.sequence->locked) return;
    SequenceData& d = *n.sequence;
    d.locked = true;
    std::stable_sort(d.steps.begin(), d.steps.end(),
                     [](const SequenceStep& a, const SequenceStep& b) { return a.at < b.at; });
    // An endless loop of nothing would spin forever.
    if (n.loops < 0 && n.delay + n.duration < kTimeEpsilon) n.loops = 1;
}

double TweenManager::Span(uint32_t index) {
    TweenNode& n = Node(index);
    double loops = n.loops < 0 ? std::numeric_limits<double>::infinity() : double(n.loops);
    if (n.isSequence) return (double(n.delay) + n.duration) * loops;
    return double(n.delay) + double(n.duration) * loops;
}

bool TweenManager::Adopt(TweenId sequence, TweenId step, double at, bool setsJoinPoint) {
    TweenNode* s = Find(sequence);
    TweenNode* c = Find(step);
    if (!s || !s->isSequence || !c) return false;
    bool ok = s->parent == 0 && !s->sequence->locked && c->parent == 0 && step.index != sequence.index &&
              !c->started;
    assert(ok && "a step must be new, not yet running and not in another sequence");
    if (!ok) return false;
    if (c->loops < 0) {
        assert(!"an endless tween cannot be a step of a sequence");
        c->loops = 1;
    }
    c->parent = sequence.index;
    c->elapsed = 0;
    c->paused = false;
    Lock(step.index);
    needsSweep = true;  // it leaves the list of nodes that run alone

    SequenceData& d = *s->sequence;
    if (at < 0) at = setsJoinPoint ? s->duration : d.lastAt;  // append : join
    if (setsJoinPoint) d.lastAt = at;
    d.steps.push_back(SequenceStep{at, step.index, false, nullptr});
    s->duration = float(std::max(double(s->duration), at + Span(step.index)));
    return true;
}

void TweenManager::AddInterval(TweenId sequence, float seconds, bool prepend) {
    TweenNode* s = Find(sequence);
    if (!s || !s->isSequence || !Editable(sequence)) return;
    SequenceData& d = *s->sequence;
    seconds = std::max(seconds, 0.0f);
    if (prepend) {
        for (SequenceStep& step : d.steps) step.at += seconds;
        d.lastAt += seconds;
    } else {
        d.lastAt = s->duration;
    }
    s->duration += seconds;
}

void TweenManager::AddCallback(TweenId sequence, std::function<void()> callback, double at) {
    TweenNode* s = Find(sequence);
    if (!s || !s->isSequence || !Editable(sequence)) return;
    SequenceData& d = *s->sequence;
    if (at < 0) at = s->duration;
    d.lastAt = at;
    d.steps.push_back(SequenceStep{at, 0, false, std::move(callback)});
    s->duration = float(std::max(double(s->duration), at));
}

float TweenManager::Duration(TweenId id, bool includeLoops) {
    TweenNode* n = Find(id);
    if (!n) return 0;
    if (includeLoops) return float(Span(id.index));
    return n->isSequence ? n->delay + n->duration : n->duration;
}

// ---------------------------------------------------------------------------
// Running

void TweenManager::RunPhase() {
    iterating = true;
    float scaled = Time::DeltaTime();
    float real = Time::UnscaledDeltaTime();
    // Nodes made during this pass wait for the next frame.
    size_t count = roots.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 8 < count) __builtin_prefetch(&Node(roots[i + 8]));
        uint32_t index = roots[i];
        TweenNode& n = Node(index);
        if (n.dead || n.paused || n.parent) continue;
        double delta = n.unscaled ? real : scaled;
        // A plain tween checks its target as it writes it.
        if (!n.isSequence && n.link.IsNull())
            AdvanceTween(index, n.elapsed + delta, index);
        else
            AdvanceRoot(index, delta);
    }
    iterating = false;
    headStart = 0;
    Sweep();
}

// Sequences and linked tweens: everything they depend on is checked before anything runs.
void TweenManager::AdvanceRoot(uint32_t index, double delta) {
    TweenNode& n = Node(index);
    if (!TargetsAlive(index)) {
        MarkDead(index);
        return;
    }
    if (n.isSequence) {
        n.busy = true;
        AdvanceSequence(index, n.elapsed + delta, index);
        n.busy = false;
    } else {
        AdvanceTween(index, n.elapsed + delta, index);
    }
}

bool TweenManager::TargetsAlive(uint32_t index) {
    TweenNode& n = Node(index);
    if (!n.link.IsNull() && !HandleRegistry::Resolve(n.link)) return false;
    if (!n.isSequence) return n.target.IsNull() || HandleRegistry::Resolve(n.target);
    for (const SequenceStep& s : n.sequence->steps)
        if (s.node && !Node(s.node).dead && !TargetsAlive(s.node)) return false;
    return true;
}

// Returns whether the tween ran its last loop.
bool TweenManager::AdvanceTween(uint32_t index, double elapsed, uint32_t root) {
    TweenNode& n = Node(index);
    n.elapsed = elapsed;
    Referenced* object = nullptr;
    if (!n.target.IsNull() && !(object = HandleRegistry::Resolve(n.target))) {
        MarkDead(root);
        return false;
    }
    double local = elapsed - n.delay;
    if (local < -kTimeEpsilon) return false;
    if (!n.started) TakeStart(n, object);
    double duration = n.duration;
    double span = n.loops < 0 ? std::numeric_limits<double>::infinity() : duration * n.loops;
    if (duration <= 0 || local >= span - kTimeEpsilon) {
        bool backwards = n.loopType == LoopType::Yoyo && n.loops > 0 && (n.loops - 1) % 2 == 1;
        Write(n, object, backwards ? 0.0f : 1.0f);
        Finish(index, std::isfinite(span) ? local - span : 0.0);
        return true;
    }
    // The current loop is tracked from frame to frame; a jump (or time going back when a
    // sequence rewinds) finds it afresh.
    local = std::max(local, 0.0);
    double within = local - n.loopStart;
    if (within < 0 || within >= 4 * duration) {
        double loop = std::floor(local * n.invDuration);
        n.loopStart = loop * duration;
        n.oddLoop = std::fmod(loop, 2.0) == 1.0;
        within = local - n.loopStart;
    }
    while (within >= duration) {
        n.loopStart += duration;
        n.oddLoop = !n.oddLoop;
        within -= duration;
    }
    float x = std::clamp(float(within) * n.invDuration, 0.0f, 1.0f);
    if (n.oddLoop && n.loopType == LoopType::Yoyo) x = 1 - x;
    Write(n, object, EaseValue(n.ease, x));
    return false;
}

// Returns whether the sequence ran its last loop.
bool TweenManager::AdvanceSequence(uint32_t index, double elapsed, uint32_t root) {
    Lock(index);
    TweenNode& n = Node(index);
    n.elapsed = elapsed;
    n.started = true;
    double loopSpan = double(n.delay) + n.duration;
    for (;;) {
        double position = elapsed - double(n.loopsDone) * loopSpan;
        bool ends = position >= loopSpan - kTimeEpsilon;
        if (!RunSteps(index, (ends ? loopSpan : position) - n.delay, root)) return false;
        if (!ends) return false;
        ++n.loopsDone;
        if (n.loops >= 0 && n.loopsDone >= n.loops) {
            Finish(index, position - loopSpan);
            return true;
        }
        if (!Rewind(index, root)) return false;
    }
}

// Brings every step up to position on the time line; false when the root died on the way.
bool TweenManager::RunSteps(uint32_t index, double position, uint32_t root) {
    // Steps are fixed once the sequence is locked and nodes do not move: references stay good.
    std::vector<SequenceStep>& steps = Node(index).sequence->steps;
    for (SequenceStep& step : steps) {
        if (step.done) continue;
        if (position < step.at - kTimeEpsilon) break;  // sorted by start
        double local = std::max(position - step.at, 0.0);
        if (step.node == 0) {
            step.done = true;
            if (step.callback) Invoke(step.callback, local, index, "sequence callback");
        } else if (Node(step.node).dead) {
            step.done = true;
            continue;
        } else if (Node(step.node).isSequence ? AdvanceSequence(step.node, local, root)
                                              : AdvanceTween(step.node, local, root)) {
            step.done = true;
        }
        if (Node(root).dead) return false;
    }
    return true;
}

// Puts what the sequence moved back to its start values, last step first, for the next loop.
bool TweenManager::Rewind(uint32_t index, uint32_t root) {
    std::vector<SequenceStep>& steps = Node(index).sequence->steps;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        it->done = false;
        if (!it->node) continue;
        TweenNode& c = Node(it->node);
        if (c.dead) continue;
        if (c.isSequence) {
            if (!Rewind(it->node, root)) return false;
            c.loopsDone = 0;
        } else if (c.started) {
            Referenced* object = nullptr;
            if (!c.target.IsNull() && !(object = HandleRegistry::Resolve(c.target))) {
                MarkDead(root);
                return false;
            }
            Write(c, object, 0);
        }
        c.elapsed = 0;
        c.loopStart = 0;
        c.oddLoop = false;
        c.complete = false;
    }
    return true;
}

// The node ran its last loop: a node running alone is done before its callback runs.
void TweenManager::Finish(uint32_t index, double overshoot) {
    TweenNode& n = Node(index);
    n.complete = true;
    if (n.parent == 0) MarkDead(index);
    if (n.onComplete)
        Invoke(n.onComplete, overshoot, index, n.isSequence ? "sequence completion" : "tween completion");
}

void TweenManager::Invoke(const std::function<void()>& callback, double overshoot, uint32_t index,
                          const char* what) {
    double saved = headStart;
    headStart = std::max(overshoot, 0.0);
    ++callbackDepth;
    // The log names what the tween moves, or the object the sequence is linked to.
    const TweenNode& n = Node(index);
    Referenced* owner = HandleRegistry::Resolve(n.target.IsNull() ? n.link : n.target);
    Guarded(owner, what, callback);
    --callbackDepth;
    headStart = saved;
}

// ---------------------------------------------------------------------------
// Ending

void TweenManager::MarkDead(uint32_t index) {
    TweenNode& n = Node(index);
    if (n.dead) return;
    n.dead = true;
    if (n.isSequence)
        for (const SequenceStep& s : n.sequence->steps)
            if (s.node) MarkDead(s.node);
    needsSweep = true;
}

void TweenManager::CompleteRoot(uint32_t index) {
    TweenNode& n = Node(index);
    if (!TargetsAlive(index)) {
        MarkDead(index);
        return;
    }
    // An endless one ends with its current loop.
    if (n.isSequence) {
        Lock(index);
        if (n.loops < 0) n.loops = n.loopsDone + 1;
        n.busy = true;
        AdvanceSequence(index, Span(index), index);
        n.busy = false;
    } else {
        if (n.loops < 0) {
            double local = std::max(n.elapsed - n.delay, 0.0);
            n.loops = n.duration > 0 ? int32_t(std::floor(local / n.duration)) + 1 : 1;
        }
        AdvanceTween(index, Span(index), index);
    }
    MarkDead(index);
}

void TweenManager::Kill(TweenId id, bool complete) {
    TweenNode* n = Find(id);
    if (!n) return;
    // Completing needs a node running alone that is not already in the middle of its own step.
    if (complete && n->parent == 0 && !n->busy) {
        ++callbackDepth;  // keeps it in memory until it is through
        CompleteRoot(id.index);
        --callbackDepth;
    } else {
        MarkDead(id.index);
    }
    Sweep();
}

void TweenManager::KillAll(bool complete) {
    ++callbackDepth;
    size_t count = roots.size();  // those made by completion callbacks stay
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = roots[i];
        TweenNode& n = Node(index);
        if (n.dead || n.parent) continue;
        if (complete && !n.busy)
            CompleteRoot(index);
        else
            MarkDead(index);
    }
    --callbackDepth;
    Sweep();
}

bool TweenManager::Moves(uint32_t index, HandleId target) {
    TweenNode& n = Node(index);
    if (n.dead) return false;
    if (!n.isSequence) return n.target == target || n.link == target;
    if (n.link == target) return true;
    for (const SequenceStep& s : n.sequence->steps)
        if (s.node && Moves(s.node, target)) return true;
    return false;
}

int TweenManager::KillTarget(const Referenced* target, bool complete) {
    if (!target) return 0;
    HandleId id = target->Handle();
    int killed = 0;
    ++callbackDepth;
    size_t count = roots.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = roots[i];
        TweenNode& n = Node(index);
        if (n.dead || n.parent || !Moves(index, id)) continue;
        ++killed;
        if (complete && !n.busy)
            CompleteRoot(index);
        else
            MarkDead(index);
    }
    --callbackDepth;
    Sweep();
    return killed;
}

void TweenManager::Free(uint32_t index) {
    TweenNode& n = Node(index);
    if (n.isSequence)
        for (const SequenceStep& s : n.sequence->steps)
            if (s.node) Free(s.node);
    uint32_t generation = n.generation + 1;
    n = TweenNode{};
    n.generation = generation == 0 ? 1 : generation;
    freeSlots.push_back(index);
}

void TweenManager::Sweep() {
    if (!needsSweep || iterating || callbackDepth > 0) return;
    needsSweep = false;
    std::erase_if(roots, [this](uint32_t index) {
        TweenNode& n = Node(index);
        if (!n.inUse || n.parent) return true;  // freed with its sequence, or held by one now
        if (!n.dead) return false;
        Free(index);
        return true;
    });
}

void TweenManager::OnEngineReset() {
    // Generations live on, so handles from before the reset stay stale.
    for (uint32_t index : roots)
        if (!Node(index).parent) MarkDead(index);
    Sweep();
}

}  // namespace pb
