/*
 * Gives each tween test a fresh engine and scene, hand-stepped frames, and small components whose
 * values can be tweened. The helpers that fade, tint or change the field of view pass Tweens::To
 * the component as target, plus a getter and a setter that reach through the same pointer.
 * LocalAngle and Wrap180 turn a rotation back into one signed angle for comparison.
 */
#pragma once
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"

// Runs a function in every Update: tests build tweens there as game code does.
struct UpdateHook : pb::Component {
    std::function<void()> onUpdate;
    void Update() override {
        // Calling an empty std::function throws, so a hook without a function does nothing.
        if (onUpdate) onUpdate();
    }
};

// Stand-ins for renderer types that reach tweens through Tweens::To.
struct FakeImage : pb::Component {
    glm::vec4 color{1, 1, 1, 1};
};
struct FakeCamera : pb::Component {
    float fieldOfView = 60;
};

// The one-line shortcuts a renderer adds on top of Tweens::To.
inline pb::Tween FadeAlpha(FakeImage* image, float alpha, float duration) {
    return pb::Tweens::To(
        image, [image] { return image->color.w; }, [image](float a) { image->color.w = a; }, alpha, duration);
}
inline pb::Tween TintColor(FakeImage* image, glm::vec4 color, float duration) {
    return pb::Tweens::To(
        image, [image] { return image->color; }, [image](glm::vec4 c) { image->color = c; }, color, duration);
}
inline pb::Tween FieldOfView(FakeCamera* camera, float fov, float duration) {
    return pb::Tweens::To(
        camera, [camera] { return camera->fieldOfView; }, [camera](float v) { camera->fieldOfView = v; }, fov,
        duration);
}

// Members are public so that lambdas in a test's case table can work through a TweenTest
// reference.
class TweenTest : public ::testing::Test {
  public:
    // Also called inside loops over cases, where the reset drops the previous case's objects and
    // tweens.
    void SetUp() override {
        pb::Engine::Get().Reset();
        scene = pb::Engine::Get().Scenes().CreateScene("t");
    }
    void TearDown() override { pb::Engine::Get().Reset(); }

    pb::Transform* NewObject(const std::string& name = "x") { return scene->CreateObject(name)->transform(); }
    pb::RectTransform* NewUiObject(const std::string& name = "ui") {
        return static_cast<pb::RectTransform*>(scene->CreateUiObject(name)->transform());
    }
    static void Frames(int count) { pb::Engine::Get().RunFrames(count); }
    static int64_t Frame() { return pb::Time::FrameCount(); }

    pb::Scene* scene = nullptr;
};

inline float Wrap180(float degrees) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough:
    // 270 becomes -90, and -180 becomes 180.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
    return degrees;
}

// Signed angle of a local rotation about one axis (0 x, 1 y, 2 z), in (-180, 180].
inline float LocalAngle(const pb::Transform* t, int axis) {
    glm::quat q = t->LocalRotation();
    float s = axis == 0 ? q.x : axis == 1 ? q.y : q.z;
    // q and -q are the same turn: 90 degrees gives 2 * 45 = 90 from one and 2 * -135 = -270 from
    // the other, which Wrap180 brings back to 90. Holds only for a turn about that single axis.
    return Wrap180(glm::degrees(2.0f * std::atan2(s, q.w)));
}
