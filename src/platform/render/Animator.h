#pragma once
#include <functional>
#include <map>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace pb {

// An offset from the target's own pose: position added (parent space), rotation applied after
// the own rotation (Euler degrees), scale multiplied.
struct AnimPose {
    glm::vec3 position{0};
    glm::vec3 euler{0};
    glm::vec3 scale{1};
    static AnimPose Lerp(const AnimPose& a, const AnimPose& b, float t);
};

// A procedural animation: the pose at `time` seconds after it began.
using AnimationClip = std::function<AnimPose(float time)>;

namespace Animations {
AnimationClip Idle(float height = 0.06f, float period = 2.0f);      // gentle bob
AnimationClip CheerJump(float height = 0.6f, float period = 0.55f); // hops with a squash
AnimationClip Clap(float period = 0.4f);                            // quick sway and pulse
AnimationClip Turn(float degrees = 180, float duration = 0.4f);     // turns about y and holds
}  // namespace Animations

// Integer parameters; one of them selects the clip that plays. Poses are applied only while
// the frame is drawn, on top of whatever the target's transform holds, so tweens and game
// code never see them.
class Animator : public Component {
public:
    Ref<Transform> target;           // none: this object's transform
    std::string parameter = "status";
    float speed = 1;
    float crossFade = 0.15f;         // seconds to blend from one clip to the next

    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    // The clip that plays while the selecting parameter equals value.
    void SetClip(int value, AnimationClip clip);

    int State() const { return state; }
    float StateTime() const { return stateTime; }
    AnimPose CurrentPose() const;

    // Called by the renderer around drawing.
    void ApplyPose();
    void RestorePose();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    AnimPose Sample(int value, float time) const;
    Transform* Target() const;

    std::map<std::string, int> params;
    std::map<int, AnimationClip> clips;
    int state = 0;
    float stateTime = 0;
    int previous = 0;
    float previousTime = 0;
    float fade = 1;  // 0 just switched .. 1 fully in the new clip
    bool applied = false;
    glm::vec3 savedPos{0}, savedScale{1};
    glm::quat savedRot{1, 0, 0, 0};
};

}  // namespace pb
