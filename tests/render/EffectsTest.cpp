// Particles and animators, stepped frame by frame on the engine's fixed clock.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "RenderTestSupport.h"

using namespace pb;

namespace {
// Returns a stopped system that will emit count particles at time 0 of its cycle. Both ends of the
// lifetime range are equal, so the particles all die at the same age.
ParticleSystem* Burst(Scene& s, int count, float lifetime) {
    auto* ps = s.CreateObject("Burst")->AddComponent<ParticleSystem>();
    ps->Stop();  // it played when enabled; the tests start it themselves
    ps->duration = 0.5f;
    ps->bursts = {{0, count}};
    ps->startLifetime = {lifetime, lifetime};
    return ps;
}
}  // namespace

TEST(ParticleSystem, BurstLivesItsLifetimeThenTheSystemIsNoLongerAlive) {
    Scene& s = pbtest::FreshScene();
    ParticleSystem* ps = Burst(s, 12, 1.0f);
    EXPECT_FALSE(ps->IsAlive()) << "not played yet";
    ps->Play();
    EXPECT_TRUE(ps->IsAlive()) << "a burst is still to come";
    // Play only arms the burst; the particles appear when the next frame steps the system.
    EXPECT_EQ(ps->ParticleCount(), 0);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(ps->ParticleCount(), 12);
    // The particles were born in frame 1 and die when 1 s old, 60 frames later.
    Engine::Get().RunFrames(58);
    // Frame 59: the particles are 58 steps old, about 0.97 s, so they have outlived the cycle but
    // not their lifetime.
    EXPECT_EQ(ps->ParticleCount(), 12);
    EXPECT_FALSE(ps->IsPlaying()) << "the 0.5 s cycle is over";
    EXPECT_TRUE(ps->IsAlive());
    // Ends at frame 62, one frame later than needed, so rounding in the summed time steps cannot
    // decide the result.
    Engine::Get().RunFrames(3);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleSystem, StopKeepsLiveParticlesClearRemovesThem) {
    Scene& s = pbtest::FreshScene();
    ParticleSystem* ps = Burst(s, 5, 2.0f);
    // Stop comes at about 0.05 s, and the 30 frames after it reach 0.55 s. That is past this
    // burst's time, so 12 particles would show if Stop had not cancelled it, while the 2 s
    // lifetime keeps the first five alive.
    ps->bursts.push_back({0.3f, 7});
    ps->Play();
    Engine::Get().RunFrames(3);
    ps->Stop();
    Engine::Get().RunFrames(30);
    EXPECT_EQ(ps->ParticleCount(), 5) << "the later burst never came";
    EXPECT_TRUE(ps->IsAlive());
    // No burst is pending after Stop, so removing the particles is enough to end the system.
    ps->Clear();
    EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleSystem, LoopingSystemRepeatsBurstsEveryCycleAndGravityPullsDown) {
    Scene& s = pbtest::FreshScene();
    auto* ps = s.CreateObject("Fountain")->AddComponent<ParticleSystem>();
    ps->loop = true;
    ps->duration = 0.5f;
    ps->bursts = {{0, 3}};
    // Longer than the test runs, so no particle dies and the three cycles add up to 9.
    ps->startLifetime = {10, 10};
    ps->startSpeed = {0, 0};
    ps->gravityModifier = 1;
    ps->Play();
    Engine::Get().RunFrames(65);  // cycles start at 0, 0.5 and 1.0 s
    EXPECT_EQ(ps->ParticleCount(), 9);
    // Born in frame 1, then pulled for 64 steps of 1/60 s.
    float dt = 1.0f / 60, steps = 64;
    // Each step adds gravity to the speed before moving, so the drop is 9.81 / 3600 times the sum
    // 1 + 2 + ... + 64 = 2080, about 5.67. The continuous formula gives about 5.58, which is
    // outside the tolerance.
    EXPECT_NEAR(ps->Particles().front().position.y, -9.81f * dt * dt * steps * (steps + 1) / 2, 0.01f);
    EXPECT_TRUE(ps->IsAlive());
}

TEST(ParticleSystem, DeactivationClearsAndReactivationPlaysAgain) {
    Scene& s = pbtest::FreshScene();
    // Built without the Burst helper, because that stops the system and this test needs it to
    // start by itself.
    auto* ps = s.CreateObject("Hearts")->AddComponent<ParticleSystem>();
    ps->bursts = {{0, 4}};
    Engine::Get().RunFrames(1);
    EXPECT_EQ(ps->ParticleCount(), 4) << "plays when enabled";
    ps->gameObject()->SetActive(false);
    // No frame runs in between, so deactivation must remove the particles at once.
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->gameObject()->SetActive(true);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(ps->ParticleCount(), 4);
}

TEST(ParticleSystem, DrawsOneCameraFacingQuadPerParticle) {
    Scene& s = pbtest::FreshScene();
    s.CreateObject("Camera")->AddComponent<Camera>()->transform()->SetLocalPosition({0, 0, -10});
    ParticleSystem* ps = Burst(s, 6, 1);
    ps->startSize = {0.5f, 0.5f};
    ps->startSpeed = {0, 0};
    ps->Play();
    Engine::Get().RunFrames(1);
    const RenderFrame& f = RenderSystem::Get().BuildFrame();
    const DrawItem* item = f.Find(ps);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->transparent);
    // Two triangles of three vertices for each particle, with no sharing of corners.
    EXPECT_EQ(item->vertexCount, 6u * 6u);
    // The item's first vertex is an index into the frame's particle vertex array.
    const ParticleVertex* v = &f.particleVertices[item->firstVertex];
    // Vertices 0 and 2 are opposite corners, so they differ by the full size of 0.5 in x and y.
    // The camera is not rotated, so a quad that faces it has no depth in z.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 0.5f, 1e-4f);
    EXPECT_NEAR(v[2].position.y - v[0].position.y, 0.5f, 1e-4f);
    EXPECT_NEAR(v[2].position.z - v[0].position.z, 0, 1e-4f) << "faces the camera";
}

TEST(Animator, ParameterSelectsTheClipAndPosesExistOnlyWhileDrawing) {
    Scene& s = pbtest::FreshScene();
    s.CreateObject("Camera")->AddComponent<Camera>()->transform()->SetLocalPosition({0, 0, -10});
    GameObject* member = s.CreateObject("Member");
    GameObject* model = s.CreateObject("Model", member->transform());
    auto* body = model->AddComponent<MeshRenderer>()->SetMesh(Mesh::Box());
    auto* anim = member->AddComponent<Animator>();
    anim->target = model->transform();
    // Clips switch at once, so the poses below are not mixed with the previous one.
    anim->crossFade = 0;
    // The number is the value of the status parameter that selects the clip.
    anim->SetClip(3, Animations::CheerJump(1.0f, 1.0f));
    anim->SetClip(2, Animations::Turn(180, 0.5f));

    Engine::Get().RunFrames(30);
    // Column 3 of a glm matrix holds the translation, so its y is the drawn height.
    EXPECT_EQ(RenderSystem::Get().BuildFrame().Find(body)->model[3].y, 0) << "status 0 has no clip: rest pose";

    anim->SetInteger("status", 3);
    EXPECT_EQ(anim->GetInteger("status"), 3);
    Engine::Get().RunFrames(15);  // a quarter of a 1 s hop
    float drawnY = RenderSystem::Get().LastFrame().Find(body)->model[3].y;
    EXPECT_NEAR(drawnY, std::sin(0.25f * 3.14159265f), 0.03f) << "a quarter into the hop";
    EXPECT_EQ(model->transform()->LocalPosition().y, 0) << "game code never sees the pose";

    anim->SetInteger("status", 2);
    // 40 frames are about 0.67 s, past the end of the 0.5 s turn, so this also checks that the
    // last pose is held. At 180 degrees the first matrix element is cos 180 = -1.
    Engine::Get().RunFrames(40);
    glm::mat4 m = RenderSystem::Get().LastFrame().Find(body)->model;
    EXPECT_NEAR(m[0][0], -1, 1e-3f) << "turned half way round and holding";
    EXPECT_NEAR(model->transform()->LocalEulerAngles().y, 0, 1e-3f);

    // The value 3 has a clip, so the state would change if any parameter could select one.
    anim->SetInteger("other", 3);
    EXPECT_EQ(anim->State(), 2) << "only the selecting parameter switches clips";
}

TEST(Animator, CrossFadeBlendsFromThePreviousClip) {
    Scene& s = pbtest::FreshScene();
    auto* anim = s.CreateObject("Member")->AddComponent<Animator>();
    anim->crossFade = 0.5f;
    // A constant pose at height 1 makes the blended height equal to the weight of the new clip.
    anim->SetClip(1, [](float) {
        AnimPose p;
        p.position.y = 1;
        return p;
    });
    anim->SetInteger("status", 1);
    // No frame has run since the switch, so the pose is still the old one, the rest pose of a
    // status without a clip.
    EXPECT_NEAR(anim->CurrentPose().position.y, 0, 1e-5f);
    // 15 frames are 0.25 s, half of the fade. The 15 after them complete it, and the new clip then
    // counts in full.
    Engine::Get().RunFrames(15);
    EXPECT_NEAR(anim->CurrentPose().position.y, 0.5f, 0.02f);
    Engine::Get().RunFrames(15);
    EXPECT_NEAR(anim->CurrentPose().position.y, 1, 1e-5f);
}
