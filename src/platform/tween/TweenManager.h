#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

namespace pb {

// The property a tween moves. Built-in targets are typed so the per-frame path stays free of
// indirect calls; Custom goes through the getter and setter of Tweens::To.
enum class TweenProp : uint8_t {
    Position,
    PositionX,
    PositionY,
    PositionZ,
    LocalPosition,
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScale,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    Rotation,
    LocalRotation,
    AnchorPos,
    AnchorPosX,
    AnchorPosY,
    Custom,
    None,  // sequences
};

struct TweenAccessor {
    std::function<glm::vec4()> get;
    std::function<void(const glm::vec4&)> set;
};

struct SequenceStep {
    double at = 0;      // start on the time line, after the sequence's delay
    uint32_t node = 0;  // 0: a callback
    bool done = false;  // reached its end in the current loop
    std::function<void()> callback;
};

struct SequenceData {
    std::vector<SequenceStep> steps;
    double lastAt = 0;  // where Join puts the next step
    bool locked = false;
};

// One tween or sequence. Nodes never move in memory (chunked pool), so a callback can make new
// ones while a caller still holds a reference; a killed node is only freed once no callback runs.
// Laid out for the frame loop: what it reads every frame fills the first two cache lines.
struct alignas(64) TweenNode {
    // Line 1: timing, target, kind and state.
    double elapsed = 0;    // local time, delay included
    double loopStart = 0;  // tweens: local time (after the delay) at which the current loop began
    HandleId target;
    HandleId link;
    float duration = 0;  // tween: one loop; sequence: its time line, without the delay
    float delay = 0;
    float invDuration = 0;
    int32_t loops = 1;    // -1 endless
    uint32_t parent = 0;  // the sequence that holds it; 0 when it runs alone
    TweenProp prop = TweenProp::None;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Shortest;
    uint8_t turnAxis = 3;  // FullTurn: the one Euler angle that turns, 3 when several do
    bool inUse = false;
    bool isSequence = false;
    bool dead = false;      // killed or finished; freed at the next sweep
    bool started = false;   // start value taken
    bool complete = false;  // finished all its loops (in the current loop of its sequence)
    bool paused = false;
    bool unscaled = false;
    bool relative = false;
    bool busy = false;     // a sequence in the middle of advancing
    bool oddLoop = false;  // tweens: the current loop is the 2nd, 4th, ...

    // Line 2: values.
    glm::vec4 from{0};
    glm::vec4 to{0};     // rotations: Euler angles until started, then the end orientation (Shortest)
    glm::vec4 aux[2]{};  // rotation caches (see TakeStart)

    // Rarely touched.
    uint32_t generation = 1;
    int32_t loopsDone = 0;  // sequences
    std::unique_ptr<TweenAccessor> accessor;
    std::unique_ptr<SequenceData> sequence;
    std::function<void()> onComplete;
};

// Runs every tween and sequence in the frame's tween phase.
class TweenManager : public FrameSystem {
  public:
    static TweenManager& Get();

    TweenId NewTween(TweenProp prop, const Referenced* target, glm::vec4 end, float duration);
    TweenId NewCustom(const Referenced* target, std::unique_ptr<TweenAccessor> accessor, glm::vec4 end,
                      float duration);
    TweenId NewSequence();

    // A live node for the id (killed and finished ones are not), or nullptr.
    TweenNode* Find(TweenId id);
    TweenId IdOf(uint32_t index) { return {index, Node(index).generation}; }

    bool IsPlaying(TweenId id);
    void Kill(TweenId id, bool complete);
    void SetRelative(TweenId id);
    bool Adopt(TweenId sequence, TweenId step, double at, bool setsJoinPoint);
    void AddInterval(TweenId sequence, float seconds, bool prepend);
    void AddCallback(TweenId sequence, std::function<void()> callback, double at);
    float Duration(TweenId id, bool includeLoops);
    // May the timing of this node still change?
    bool Editable(TweenId id);

    void KillAll(bool complete);
    int KillTarget(const Referenced* target, bool complete);
    int ActiveCount() const;

    void RunPhase() override;
    void OnEngineReset() override;

  private:
    TweenManager() = default;
    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;

    TweenNode& Node(uint32_t index) { return chunks[index >> kChunkBits][index & (kChunkSize - 1)]; }
    const TweenNode& Node(uint32_t index) const {
        return chunks[index >> kChunkBits][index & (kChunkSize - 1)];
    }
    uint32_t Allocate();
    TweenId Create(TweenProp prop, const Referenced* target, glm::vec4 end, float duration);

    void AdvanceRoot(uint32_t index, double delta);
    bool AdvanceTween(uint32_t index, double elapsed, uint32_t root);
    bool AdvanceSequence(uint32_t index, double elapsed, uint32_t root);
    bool RunSteps(uint32_t index, double position, uint32_t root);
    bool Rewind(uint32_t index, uint32_t root);
    void CompleteRoot(uint32_t index);
    void Finish(uint32_t index, double overshoot);
    void Invoke(const std::function<void()>& callback, double overshoot, uint32_t index, const char* what);

    bool TargetsAlive(uint32_t index);
    bool Moves(uint32_t index, HandleId target);
    void Lock(uint32_t index);
    double Span(uint32_t index);
    void MarkDead(uint32_t index);
    void Free(uint32_t index);
    void Sweep();

    std::vector<std::unique_ptr<TweenNode[]>> chunks;
    uint32_t nodeCount = 1;  // slot 0 is the null id
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> roots;  // nodes running alone, in creation order
    int callbackDepth = 0;
    bool iterating = false;
    bool needsSweep = false;
    double headStart = 0;  // credited to nodes made by the callback now running
};

}  // namespace pb
