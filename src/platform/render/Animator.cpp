/*
 * Plays procedural clips that return a pose offset for a given time. SetInteger switches clips,
 * Update advances the clocks and the blend, and CurrentPose mixes the old and new clip. The
 * renderer calls ApplyPose before drawing and RestorePose after it, and finds the enabled
 * animators in the list kept by RenderSystem.
 */
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/engine/Time.h"
#include "platform/render/RenderSystem.h"

namespace pb {

AnimPose AnimPose::Lerp(const AnimPose& a, const AnimPose& b, float t) {
    // Euler angles are mixed number by number, not along the shortest turn: halfway from 0 to 350
    // degrees is 175.
    return {glm::mix(a.position, b.position, t), glm::mix(a.euler, b.euler, t), glm::mix(a.scale, b.scale, t)};
}

namespace Animations {

namespace {
constexpr float kTau = glm::two_pi<float>();
}

AnimationClip Idle(float height, float period) {
    return [=](float t) {
        AnimPose p;
        // Starts at 0 and peaks at the full height in mid-period: with period 2, t = 1 gives cos =
        // -1 and so height * 0.5 * 2.
        p.position.y = height * 0.5f * (1 - std::cos(t / period * kTau));
        p.euler.z = 2.0f * std::sin(t / period * kTau);
        return p;
    };
}

AnimationClip CheerJump(float height, float period) {
    return [=](float t) {
        AnimPose p;
        float phase = std::fmod(t, period) / period;       // 0..1 per hop
        float lift = std::sin(phase * glm::pi<float>());    // 0 at take-off and landing
        p.position.y = height * lift;
        // A short squash at the bottom of each hop, a stretch in the air.
        float ground = std::max(0.0f, 1 - lift * 4);
        // At landing ground is 1 and the scale is 1.08 wide by 0.88 high. The squash is gone once
        // lift reaches 0.25, and at the top the height is 1.05.
        p.scale = glm::vec3(1 + 0.08f * ground, 1 - 0.12f * ground + 0.05f * lift, 1 + 0.08f * ground);
        p.euler.z = 6.0f * std::sin(t / period * glm::pi<float>());
        return p;
    };
}

AnimationClip Clap(float period) {
    return [=](float t) {
        AnimPose p;
        float s = std::sin(t / period * kTau);
        p.euler.z = 5.0f * s;
        // The eighth power narrows the pulse to a beat in mid-period: a quarter of the way in it
        // is only 0.0625.
        float pulse = std::pow(std::abs(std::sin(t / period * glm::pi<float>())), 8.0f);
        p.scale = glm::vec3(1 + 0.08f * pulse, 1 - 0.04f * pulse, 1 + 0.08f * pulse);
        p.position.y = 0.05f * pulse;
        return p;
    };
}

AnimationClip Turn(float degrees, float duration) {
    return [=](float t) {
        AnimPose p;
        float k = duration > 0 ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
        // Eases in and out: k = 0.25 becomes 0.156, so a 180 degree turn has done about 28
        // degrees.
        k = k * k * (3 - 2 * k);
        p.euler.y = degrees * k;
        return p;
    };
}

}  // namespace Animations

void Animator::SetInteger(const std::string& name, int value) {
    params[name] = value;
    // Setting the value that already plays does not restart its clip.
    if (name != parameter || value == state) return;
    // Blend from wherever the current blend stands.
    previous = state;
    previousTime = stateTime;
    state = value;
    stateTime = 0;
    fade = crossFade > 0 ? 0 : 1;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? 0 : it->second;
}

void Animator::SetClip(int value, AnimationClip clip) { clips[value] = std::move(clip); }

AnimPose Animator::Sample(int value, float time) const {
    auto it = clips.find(value);
    return it == clips.end() || !it->second ? AnimPose{} : it->second(time);
}

AnimPose Animator::CurrentPose() const {
    AnimPose now = Sample(state, stateTime);
    if (fade >= 1) return now;
    return AnimPose::Lerp(Sample(previous, previousTime), now, fade);
}

void Animator::Update() {
    float dt = Time::DeltaTime() * speed;
    stateTime += dt;
    previousTime += dt;
    // With crossFade 0.15 and dt 0.03, fade grows by 0.2 and the blend takes five updates.
    if (fade < 1) fade = std::min(1.0f, fade + (crossFade > 0 ? dt / crossFade : 1.0f));
}

Transform* Animator::Target() const {
    Transform* t = target.Get();
    return t ? t : transform();
}

void Animator::ApplyPose() {
    Transform* t = Target();
    // A second call before RestorePose would save the posed transform as the target's own.
    if (!t || applied) return;
    AnimPose p = CurrentPose();
    savedPos = t->LocalPosition();
    savedRot = t->LocalRotation();
    savedScale = t->LocalScale();
    t->SetLocalPosition(savedPos + p.position);
    t->SetLocalRotation(savedRot * Transform::EulerToQuat(p.euler));
    t->SetLocalScale(savedScale * p.scale);
    applied = true;
}

void Animator::RestorePose() {
    Transform* t = Target();
    if (!applied) return;
    applied = false;
    if (!t) return;
    t->SetLocalPosition(savedPos);
    t->SetLocalRotation(savedRot);
    t->SetLocalScale(savedScale);
}

void Animator::OnEnable() { RenderSystem::Get().animators.push_back(this); }
void Animator::OnDisable() { std::erase(RenderSystem::Get().animators, this); }

}  // namespace pb
