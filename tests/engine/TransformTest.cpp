#include <gtest/gtest.h>

#include <random>

#include "platform/engine/GameObject.h"
#include "support/EngineFixture.h"

namespace {

using Transforms = pbtest::EngineTest;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_LT(glm::distance(a, b), eps) << a.x << "," << a.y << "," << a.z;
}

TEST(Euler, AnglesApplyZThenXThenYAndRoundTrip) {
    using pb::Transform;
    struct Case {
        glm::vec3 euler;
        glm::vec3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // z turns +x to +y
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // x turns +y away from the camera
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // y turns +z to +x
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},  // x first, then y
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  // z first: +x to +y, which y then leaves alone
    };
    for (const Case& c : cases) ExpectNear(Transform::EulerToQuat(c.euler) * c.in, c.out);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(0, 360), pitch(-85, 85);
    for (int i = 0; i < 200; ++i) {
        glm::quat q = Transform::EulerToQuat({pitch(rng), angle(rng), angle(rng)});
        glm::quat back = Transform::EulerToQuat(Transform::QuatToEuler(q));
        EXPECT_GT(std::abs(glm::dot(q, back)), 1 - 1e-5f);
    }
}

TEST_F(Transforms, PointsRoundTripThroughTurnedScaledMirroredParents) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-3, 3), a(0, 360), sc(0.3f, 2.5f);
    pb::Transform* t = nullptr;
    for (int depth = 0; depth < 5; ++depth) {
        pb::GameObject* o = scene->CreateObject("level", t);
        o->transform()->SetLocalPosition({u(rng), u(rng), u(rng)});
        o->transform()->SetLocalEulerAngles({a(rng), a(rng), a(rng)});
        o->transform()->SetLocalScale({depth == 2 ? -sc(rng) : sc(rng), sc(rng), sc(rng)});
        t = o->transform();
    }
    for (int i = 0; i < 50; ++i) {
        glm::vec3 p{u(rng), u(rng), u(rng)};
        glm::vec3 world = t->TransformPoint(p);
        ExpectNear(world, glm::vec3(t->LocalToWorldMatrix() * glm::vec4(p, 1)), 1e-3f);
        ExpectNear(t->InverseTransformPoint(world), p, 1e-3f);
    }
    glm::vec3 target{1, 2, 3};
    t->SetPosition(target);
    ExpectNear(t->Position(), target, 1e-3f);
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    auto* parent = scene->CreateObject("parent")->transform();
    parent->SetLocalPosition({5, 0, 0});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale(glm::vec3(2));
    for (bool stays : {true, false}) {
        auto* child = scene->CreateObject("child")->transform();
        child->SetLocalPosition({1, 2, 3});
        child->SetParent(parent, stays);
        if (stays) {
            ExpectNear(child->Position(), {1, 2, 3});
            ExpectNear(child->LossyScale(), glm::vec3(1));
        } else {
            ExpectNear(child->LocalPosition(), {1, 2, 3});
            ExpectNear(child->Position(), parent->TransformPoint({1, 2, 3}));
        }
    }
}

TEST_F(Transforms, AHingeAtMinus170FoldsALeftPageOverTheRightTowardsTheCamera) {
    // The book's page frame is turned -90 about y, so its local +z runs to the world's left.
    auto* pages = scene->CreateObject("pages")->transform();
    pages->SetLocalEulerAngles({0, -90, 0});
    auto* hinge = scene->CreateObject("hinge", pages)->transform();
    auto* page = scene->CreateObject("page", hinge)->transform();
    page->SetLocalPosition({0, 0, 2.75f});
    EXPECT_LT(page->Position().x, -2.7f);  // open: left of the spine
    hinge->SetLocalEulerAngles({0, -170, 0});
    EXPECT_GT(page->Position().x, 2.6f);   // closed: over the right-hand page
    EXPECT_LT(page->Position().z, -0.3f);  // lifted towards the camera, which looks along +z
}

}  // namespace
