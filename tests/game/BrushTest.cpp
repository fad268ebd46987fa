/*
 * Plays the brush through scripted fingers on the real game scene and checks where it moves, when
 * it paints, and which haptic ticks, sounds and particle bursts come with that. A test launches
 * the scene, waits until the brush in hand is enabled, pushes finger events and runs an exact
 * number of frames at 60 per second before it looks at the brush or the page texture. An event
 * takes effect only in a frame run after it, so a push is followed by a frame before the next
 * check. The second group of tests reuses the same helpers and looks inside the brush's effect
 * object.
 */
#include <gtest/gtest.h>

#include "game/GameSceneFixture.h"
#include "painting/BrushController.h"
#include "painting/BrushEffecter.h"
#include "painting/BrushSelecter.h"
#include "platform/engine/GameObject.h"
#include "platform/paint/PaintHit.h"
#include "platform/pool/Pool.h"
#include "platform/remote/RemoteSettings.h"
#include "platform/render/ParticleSystem.h"
#include "scene/AutoPlayer.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

namespace {

class Brush : public pbtest::GameSceneTest {
  protected:
    // Looked up anew on each call from the book's current brush index, so it follows a change of
    // brush. A test that must stay with one brush keeps the pointer.
    BrushController* InHand() {
        return BrushSelecter::instance->GetBrush(StageManager::instance->mainObj->CurrentBrushIdx());
    }
    void LaunchAndWait() {
        Launch();
        ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return InHand()->IsActiveAndEnabled(); }, 120));
        haptics->selections = 0;  // the palette's tick as the brush took its color
    }
    // The page texel under the brush tip.
    pb::Color32 PaintUnderBrush() {
        glm::vec3 tip = InHand()->transform()->Position();
        // The ray starts one unit before the tip on the z axis and runs towards +z, so it passes
        // through the tip to the page behind it.
        auto hit = pb::PaintHit::Cast(tip - glm::vec3(0, 0, 1), {0, 0, 1});
        EXPECT_TRUE(hit.has_value());
        // A gtest ASSERT cannot be used in a function that returns a value, so a miss is recorded
        // above and a default colour is returned here.
        if (!hit) return {};
        auto& tex = *StageManager::instance->mainObj->GetTexture();
        return tex.GetPixel(int(hit->texel.x), int(hit->texel.y));
    }
    static int ActiveBursts(pb::Scene* s) {
        int n = 0;
        for (auto* ps : s->FindComponents<pb::ParticleSystem>())
            n += ps->gameObject()->name == "PaintParticle";
        return n;
    }
    static constexpr glm::vec2 kOnPage{540, 1150};  // middle of the screen, clear of the buttons
};

TEST_F(Brush, HoldPastTheFillTimePaintsWhereTheBrushIs) {
    LaunchAndWait();
    pb::Color32 before = PaintUnderBrush();
    pb::Input::PushFingerDown(0, kOnPage);
    // 0.7 s is 42 frames: 41 stop just short of the end of the fill, and the 3 that follow carry
    // the touch past it.
    Frames(FramesFor(0.7) - 1);  // still filling
    EXPECT_FALSE(InHand()->IsPainting());
    EXPECT_EQ(PaintUnderBrush(), before);
    Frames(3);  // the fill time has passed: paint flows, also while the finger rests
    EXPECT_TRUE(InHand()->IsPainting());
    EXPECT_NE(PaintUnderBrush(), before);
    // Dragged on, it paints where it goes.
    pb::Input::PushFingerMove(0, kOnPage + glm::vec2(200, -150));
    Frames(1);
    EXPECT_NE(PaintUnderBrush(), before);
    pb::Input::PushFingerUp(0, kOnPage);
    Frames(1);
    EXPECT_FALSE(InHand()->IsPainting());
}

TEST_F(Brush, ShortTapPaintsNothingButBurstsParticles) {
    LaunchAndWait();
    auto& tex = *StageManager::instance->mainObj->GetTexture();
    // A copy, because painting changes the texture's bytes in place and a pointer would compare
    // the page with itself.
    std::vector<uint8_t> before(tex.Pixels(), tex.Pixels() + tex.ByteSize());
    pb::Input::PushFingerDown(0, kOnPage);
    // 18 frames, well short of the 42 the fill takes.
    Frames(FramesFor(0.3));
    pb::Input::PushFingerUp(0, kOnPage);
    Frames(1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), tex.Pixels()));
    EXPECT_EQ(ActiveBursts(scene), 1);
    EXPECT_EQ(haptics->selections, 2);  // down and up
}

TEST_F(Brush, DragFollowsTheFingerClampedToThePageArea) {
    LaunchAndWait();
    glm::vec3 start = InHand()->transform()->Position();
    struct Case {
        glm::vec2 travel;
        glm::vec2 expected;
    };
    // About 130.4 pixels, so the 5000-pixel drags below ask for some 38 units and surely meet the
    // limits: x from -3 to 3 and y from -4 to 5.
    const float unit = 150 * (1080.0f / 1242);  // pixels per scene unit on a 1080 x 1920 screen
    const Case cases[] = {
        {{unit, 0}, {start.x + 1, start.y}},
        {{5000, 0}, {3, start.y}},
        {{-5000, 0}, {-3, start.y}},
        {{0, -5000}, {start.x, -4}},
        {{0, 5000}, {start.x, 5}},
        {{0, -unit}, {start.x, start.y - 1}},  // back from a limit at once
    };
    pb::Input::PushFingerDown(0, kOnPage);
    Frames(1);
    for (const Case& c : cases) {
        // Travel counts from the point of touch and not from the previous case. After the drag to
        // the upper limit the last case therefore lands one unit below the start, which shows that
        // travel beyond a limit is not stored up.
        pb::Input::PushFingerMove(0, kOnPage + c.travel);
        Frames(1);
        glm::vec3 p = InHand()->transform()->Position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-3) << c.travel.x << "," << c.travel.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3) << c.travel.x << "," << c.travel.y;
        EXPECT_NEAR(p.z, 0.6f, 1e-5);
    }
}

TEST_F(Brush, PixelsPerUnitFollowTheScreenSize) {
    struct Case {
        int w, h;
        float pixelsPerUnit;
    };
    // The second screen expects 150, where width alone would give 150 * 1440 / 1242, about 174.
    // The two cases together show that the scale does not follow the width only.
    for (Case c : {Case{1080, 1920, 150 * 1080.0f / 1242}, Case{1440, 2960, 150}}) {
        pb::Engine::Get().Reset();
        // Set before the launch, so that the scene is built for this size.
        pb::Screen::SetSize(c.w, c.h);
        LaunchAndWait();
        glm::vec3 start = InHand()->transform()->Position();
        glm::vec2 at(c.w * 0.5f, c.h * 0.55f);
        pb::Input::PushFingerDown(0, at);
        Frames(1);
        pb::Input::PushFingerMove(0, at + glm::vec2(c.pixelsPerUnit * 0.5f, c.pixelsPerUnit * 0.5f));
        Frames(1);
        glm::vec3 p = InHand()->transform()->Position();
        EXPECT_NEAR(p.x - start.x, 0.5f, 1e-3) << c.w;
        EXPECT_NEAR(p.y - start.y, 0.5f, 1e-3) << c.w;
        pb::Input::PushFingerUp(0, at);
        Frames(1);
    }
}

TEST_F(Brush, TouchThatBeginsOnAButtonIsIgnoredToTheEnd) {
    LaunchAndWait();
    glm::vec3 start = InHand()->transform()->Position();
    glm::vec2 button;
    ASSERT_TRUE(AutoPlayer::ScreenCentreOf("BtnChangeBrush", button));
    pb::Input::PushFingerDown(0, button + glm::vec2(0, 20));
    Frames(1);
    pb::Input::PushFingerMove(0, kOnPage);
    // 60 frames over the page, longer than the 42-frame fill: a touch judged by where it is now,
    // not by where it began, would paint here.
    Frames(FramesFor(1));
    EXPECT_LT(glm::distance(InHand()->transform()->Position(), start), 1e-5f);
    EXPECT_FALSE(InHand()->IsPainting());
    EXPECT_EQ(haptics->selections, 0);
}

TEST_F(Brush, PaintingCadenceTicksEveryFifteenHundredthsAndSoundsEveryNineTenths) {
    LaunchAndWait();
    pb::Input::PushFingerDown(0, kOnPage);
    ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return InHand()->IsPainting(); }, 120));
    // Counted from the start of painting, which leaves out the ticks of the touch and the fill.
    // The sounds played so far are dropped for the same reason.
    int ticks = haptics->selections;
    played.clear();
    Frames(FramesFor(1.8));  // 12 ticks of 0.15 s; sounds at 0.9 and 1.8 s after the first
    EXPECT_EQ(haptics->selections - ticks, 12);
    EXPECT_EQ(played, (std::vector<std::string>{"brush", "brush"}));
}

TEST_F(Brush, JumpVariantLandsAboveTheFingerOnlyAfterTheServiceCompleted) {
    pb::RemoteSettings::Get().Clear();
    LaunchAndWait();
    glm::vec3 start = InHand()->transform()->Position();
    pb::Input::PushFingerDown(0, kOnPage);
    Frames(1);
    EXPECT_LT(glm::distance(InHand()->transform()->Position(), start),
              1e-5f);  // before the first completion: no jump
    // The finger is lifted so that the next touch begins after the settings have arrived.
    pb::Input::PushFingerUp(0, kOnPage);
    Frames(1);

    pb::RemoteSettings::Get().Complete({{"ZR_Control_Test", "1"}, {"ZR_Brush_Point", "0.85"}}, true, 200);
    pb::Input::PushFingerDown(0, kOnPage);
    Frames(1);
    glm::vec3 finger = pb::Camera::Main()->ScreenToWorldPoint({kOnPage, 10});
    glm::vec3 p = InHand()->transform()->Position();
    EXPECT_NEAR(p.x, finger.x, 1e-3);
    EXPECT_NEAR(p.y, finger.y + 0.85f, 1e-3);
    // The completed settings also shorten the fill, from the 0.7 s of the other tests to 0.1 s.
    EXPECT_FLOAT_EQ(InHand()->FillTime(), 0.1f);
    pb::RemoteSettings::Get().Clear();
}

}  // namespace

namespace {

class BrushFaults : public Brush {
  protected:
    static pb::Transform* Effect(BrushController* b) { return b->brushEffecter->transform(); }
    // The first child is the disc that shows the fill: its scale is 0.1 at rest and grows to 0.8.
    static float InnerScale(BrushController* b) { return Effect(b)->GetChild(0)->LocalScale().x; }
    // Bursts parked under an effect: they would play whenever the effect shows again.
    static int BurstsUnder(BrushController* b) {
        int n = 0;
        pb::Transform* e = Effect(b);
        for (int i = 0; i < e->ChildCount(); ++i) {
            pb::GameObject* child = e->GetChild(i)->gameObject();
            // ActiveSelf is the child's own flag, so a burst counts even while the effect above it
            // is hidden.
            n += child->name == "PaintParticle" && child->ActiveSelf();
        }
        return n;
    }
};

TEST_F(BrushFaults, DisablingTheBrushMidFillEndsTheFillAndItsBursts) {
    LaunchAndWait();
    Frames(1);
    BrushController* held = InHand();
    pb::Input::PushFingerDown(0, kOnPage);
    // 18 of the fill's 42 frames, so the brush is disabled with the disc partly grown.
    Frames(FramesFor(0.3));
    held->SetEnabled(false);  // as the book does at the end of done, the finger still down
    Frames(FramesFor(1));     // well past the end of the fill
    EXPECT_EQ(BurstsUnder(held), 0);
    EXPECT_NEAR(InnerScale(held), 0.1f, 1e-4);
    EXPECT_FALSE(held->IsPainting());
    pb::Input::PushFingerUp(0, kOnPage);
    Frames(1);

    // In hand again: the idle look and no stray burst.
    held->SetEnabled(true);
    // The finger is already up, so a burst or a grown disc seen now could only be left over from
    // the broken-off fill.
    Frames(1);
    EXPECT_NEAR(InnerScale(held), 0.1f, 1e-4);
    EXPECT_EQ(ActiveBursts(scene), 0);
}

TEST_F(BrushFaults, ATouchInTheBrushsFirstFrameFillsLikeAnyOther) {
    LaunchAndWait();  // returns in the frame the brush was first enabled
    pb::Input::PushFingerDown(0, kOnPage);
    // One frame for the touch to begin and 21 for half the fill. The disc grows by about 0.7 / 42
    // = 0.017 a frame, so the tolerance of 0.02 allows for little more than one frame.
    Frames(1 + FramesFor(0.35));
    // Halfway through the 0.7 s fill the disc is halfway from 0.1 to 0.8.
    EXPECT_NEAR(InnerScale(InHand()), 0.45f, 0.02f);
    ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return InHand()->IsPainting(); }, 60));
    EXPECT_EQ(ActiveBursts(scene), 1);  // the fill's burst
}

}  // namespace
