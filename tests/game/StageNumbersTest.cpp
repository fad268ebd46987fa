/*
 * Plays the launched game scene frame by frame and compares positions, scales, colours and
 * visibility with literal values at given times. The fixture's Check sorts a list of moments and
 * steps to them in turn, so a table of rows describes a whole animation. Tests reach the scene
 * through static instances such as StageManager::instance, which they use after Launch, and wait
 * until the book has a brush in hand before they click, tap or paint.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/GameSceneFixture.h"
#include "painting/BrushController.h"
#include "painting/BrushEffecter.h"
#include "painting/BrushSelecter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "stage/CameraEffecter.h"
#include "stage/InGamePannel.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

// The stage's own numbers, written out: a changed value in the code makes these fail.
namespace {

class StageNumbers : public pbtest::GameSceneTest {
  protected:
    ReflectPrinter* Book() { return StageManager::instance->mainObj; }
    BrushController* Brush(int i) { return BrushSelecter::instance->GetBrush(i); }
    void WaitForBrush() {
        ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return Book()->IsBrushInHand(); }, 120));
    }
    // Anywhere counts; at the left edge, clear of any panel's buttons.
    void Tap() {
        // The press and the release need a frame between them, so that the scene sees the finger
        // down before it goes up.
        pb::Input::PushFingerDown(2, {40, 960});
        Frames(1);
        pb::Input::PushFingerUp(2, {40, 960});
        Frames(12);
    }
    float PanelY() {
        return static_cast<pb::RectTransform*>(Find<InGamePannel>()->transform())->anchoredPosition.y;
    }

    // One value at one moment: at `at` seconds it has reached `end`, or (reached false) not yet.
    struct Moment {
        double at;
        const char* what;
        // Called when the clock gets there, so a row reads the live scene. Whatever it captures by
        // reference has to outlive Check.
        std::function<float()> value;
        float end;
        bool reached = true;
    };
    // Steps the fixed clock through the moments (sorted by time), counting from the frame before.
    void Check(std::vector<Moment> moments) {
        // Unsorted, a late row with an early time would ask for a negative number of frames. Rows
        // of equal time keep their written order.
        std::stable_sort(moments.begin(), moments.end(),
                         [](const Moment& a, const Moment& b) { return a.at < b.at; });
        int frame = 0;
        for (const Moment& m : moments) {
            int target = FramesFor(m.at);
            // Both counts are measured from the start, so rounding does not add up over the table.
            // Rows with the same time differ by 0 and are read in the same frame.
            Frames(target - frame);
            frame = target;
            float v = m.value();
            // Both branches share one tolerance: with an end of 8.5, a value of 8.4995 has arrived
            // and 8.502 has not. An animation that covers less than 0.001 in its last frame would
            // fail its "not yet" row.
            if (m.reached)
                EXPECT_NEAR(v, m.end, 1e-3) << m.what << " at " << m.at << " s";
            else
                EXPECT_GT(std::abs(v - m.end), 1e-3) << m.what << " already at " << m.end << " at " << m.at << " s";
        }
    }
};

// One frame of the fixed clock. A "not yet" row at 0.3 - kFrame and its partner at 0.3 leave a
// single frame for the arrival.
constexpr double kFrame = 1.0 / 60;

TEST_F(StageNumbers, StageEntranceTimeLine) {
    pb::SecurePrefs::SetInt("UserStageNum", 1);  // a stage past the tutorial
    Launch();
    WaitForBrush();
    Click("BtnDone");
    Frames(FramesFor(1));  // the brush back, the case away, the panel out
    // The table depends on these starting points: the case has to travel from 22 to 8.5 and the
    // panel from -400 to 300, or the "not yet" rows would show nothing.
    ASSERT_NEAR(Book()->caseTrans->LocalPosition().y, 22, 1e-3);
    ASSERT_NEAR(PanelY(), -400, 1e-3);
    CameraEffecter* cam = CameraEffecter::instance;
    // Where the print and the celebration leave the camera and easel.
    cam->easelTrans->SetLocalPosition({0, -30, cam->easelTrans->LocalPosition().z});
    pb::Camera::Main()->fieldOfView = 80;
    glm::vec3 c = cam->camTrans->LocalPosition();
    cam->camTrans->SetLocalPosition({c.x, 4.5f, c.z});

    StageManager::instance->OnClickStart();
    // Returns a new function that copies the axis, since the row outlives this call. The book is
    // measured in world space, the brush relative to its parent.
    auto book = [&](int axis) { return [this, axis] { return Book()->transform()->Position()[axis]; }; };
    auto brush1 = [&](int axis) { return [this, axis] { return Brush(1)->transform()->LocalPosition()[axis]; }; };
    // The case lands at 0.3 s, the camera at 0.4, the field of view and the easel at 0.7. The book
    // is still at -12 at 0.7, so its rise to 0.3 falls between 0.7 and 1.4. Brush 1 is switched on
    // at 1.55, and the panel, still out at 1.5, is in at 1.7.
    Check({
        {0, "book x", book(0), -2.8f},
        {0, "book y", book(1), -12},
        {0, "book z", book(2), 0.7f},
        {0.3 - kFrame, "case y", [&] { return Book()->caseTrans->LocalPosition().y; }, 8.5f, false},
        {0.3, "case y", [&] { return Book()->caseTrans->LocalPosition().y; }, 8.5f},
        {0.4 - kFrame, "camera y", [&] { return cam->camTrans->LocalPosition().y; }, -0.5f, false},
        {0.4, "camera y", [&] { return cam->camTrans->LocalPosition().y; }, -0.5f},
        {0.7 - kFrame, "field of view", [] { return pb::Camera::Main()->fieldOfView; }, 70, false},
        {0.7, "field of view", [] { return pb::Camera::Main()->fieldOfView; }, 70},
        {0.7 - kFrame, "easel y", [&] { return cam->easelTrans->LocalPosition().y; }, -9.5f, false},
        {0.7, "easel y", [&] { return cam->easelTrans->LocalPosition().y; }, -9.5f},
        {0.7, "book waits below", book(1), -12},
        {1.4 - kFrame, "book up", book(1), 0.3f, false},
        {1.4, "book up", book(1), 0.3f},
        {1.4, "book x", book(0), -2.8f},
        {1.4, "book z", book(2), 0.7f},
        {1.5, "panel still out", [&] { return PanelY(); }, -400},
        {1.55 - kFrame, "brush 1 enabled", [&] { return float(Brush(1)->Enabled()); }, 0},
        {1.55, "brush 1 x", brush1(0), -3},
        {1.55, "brush 1 y", brush1(1), -0.5f},
        {1.55, "brush 1 z", brush1(2), 6},
        {1.55, "brush 1 enabled", [&] { return float(Brush(1)->IsActiveAndEnabled()); }, 1},
        {1.7 - kFrame, "panel in", [&] { return PanelY(); }, 300, false},
        {1.7, "panel in", [&] { return PanelY(); }, 300},
    });

    // Both panel buttons sound "btn"; done slides the panel out in 0.2 s.
    played.clear();
    Click("BtnChangeBrush");
    Frames(FramesFor(0.4));
    Click("BtnDone");
    EXPECT_EQ(std::count(played.begin(), played.end(), "btn"), 2);
    // Stops one frame short of the arrival: the panel has to be above -399.999 here and within
    // 0.001 of -400 one frame later.
    Frames(FramesFor(0.2) - 2);
    EXPECT_GT(PanelY(), -400 + 1e-3);
    Frames(1);
    EXPECT_NEAR(PanelY(), -400, 1e-3);
}

TEST_F(StageNumbers, BrushEffectLooksOverTheFill) {
    Launch();
    WaitForBrush();
    Frames(1);
    BrushController* brush = BrushSelecter::instance->GetBrush(Book()->CurrentBrushIdx());
    BrushEffecter* fx = brush->brushEffecter;
    fx->brushRad = 2;  // the radius of the worked example
    fx->SetInit();
    const pb::Color paint{0.2f, 0.6f, 0.4f, 1};
    brush->SetBrushColor(paint);
    pb::Transform* inner = fx->transform()->GetChild(0);
    auto* outline = fx->gameObject()->GetComponent<pb::SpriteRenderer>();
    auto* innerSprite = inner->gameObject()->GetComponent<pb::SpriteRenderer>();
    EXPECT_EQ(outline->color, paint);
    EXPECT_EQ(innerSprite->color, (pb::Color{0.2f, 0.6f, 0.4f, 0.2f}));
    // Counts active children only, so a PaintParticle that is switched off is no burst. The float
    // result fits Moment::value.
    auto bursts = [&] {
        int n = 0;
        for (int i = 0; i < fx->transform()->ChildCount(); ++i) {
            pb::GameObject* c = fx->transform()->GetChild(i)->gameObject();
            n += c->name == "PaintParticle" && c->ActiveSelf();
        }
        return float(n);
    };
    auto scale = [](pb::Transform* t, int axis) { return [t, axis] { return t->LocalScale()[axis]; }; };
    auto active = [](pb::Transform* t) { return [t] { return float(t->gameObject()->ActiveSelf()); }; };
    pb::Input::PushFingerDown(0, {540, 1150});  // the fill runs from the next frame on
    // The fill lasts 0.7 s, and 0.35 s shows the midpoints: (0.1 + 0.8) / 2 = 0.45 for the disc,
    // (0.2 + 1) / 2 = 0.6 for its alpha. At 0.7 the burst appears; the effect then swells from 2
    // to 2.05 and is back at 0.8, when both bars are hidden.
    Check({
        {0, "disc", scale(inner, 0), 0.1f},
        {0, "disc alpha", [&] { return innerSprite->color.a; }, 0.2f},
        {0, "bar bg x", scale(fx->barBg, 0), 0.25f},
        {0, "bar bg y", scale(fx->barBg, 1), 0.325f},
        {0, "bar in x", scale(fx->barIn, 0), 0.2f},
        {0, "bar in y", scale(fx->barIn, 1), 0.26f},
        {0, "effect", scale(fx->transform(), 0), 2},
        {0.35, "disc halfway", scale(inner, 0), 0.45f},
        {0.35, "disc alpha halfway", [&] { return innerSprite->color.a; }, 0.6f},
        {0.35, "bar in halfway", scale(fx->barIn, 0), (0.2f + 4.5f) / 2},
        {0.35, "no burst yet", bursts, 0},
        {0.7, "disc full", scale(inner, 0), 0.8f},
        {0.7, "disc opaque", [&] { return innerSprite->color.a; }, 1},
        {0.7, "disc color", [&] { return innerSprite->color.g; }, 0.6f},
        {0.7, "bar in full", scale(fx->barIn, 0), 4.5f},
        {0.7, "the fill's burst", bursts, 1},
        {0.75, "pop", scale(fx->transform(), 0), 2.05f},
        {0.75, "bars shown", active(fx->barBg), 1},
        {0.8, "pop back", scale(fx->transform(), 0), 2},
        {0.8, "bar bg hidden", active(fx->barBg), 0},
        {0.8, "bar in hidden", active(fx->barIn), 0},
    });
    pb::Input::PushFingerUp(0, {540, 1150});
    Frames(1);
    EXPECT_EQ(bursts(), 2);  // and one for the release, back to the idle look
    // The idle values are back one frame after the release, without easing, and match the rows at
    // time 0.
    EXPECT_NEAR(inner->LocalScale().x, 0.1f, 1e-4);
    EXPECT_NEAR(innerSprite->color.a, 0.2f, 1e-4);
    EXPECT_TRUE(fx->barBg->gameObject()->ActiveSelf());
    EXPECT_NEAR(fx->barIn->LocalScale().x, 0.2f, 1e-4);
}

TEST_F(StageNumbers, RackSlots) {
    Launch();
    struct Slot {
        int idx;
        glm::vec3 pos;
    };
    // Indexes 2 and -1 lie outside the two slots and give the zero vector rather than an error.
    for (Slot s : {Slot{0, {1.6f, -2.35f, 0.6f}}, Slot{1, {3.2f, -2.26f, 0.6f}}, Slot{2, {0, 0, 0}}, Slot{-1, {0, 0, 0}}})
        EXPECT_EQ(BrushSelecter::instance->GetBrushCasePos(s.idx), s.pos) << s.idx;

    // The brushes really rest there: brush 0 from the start, brush 1 once swapped out.
    WaitForBrush();
    // Compared by distance, because a brush that was moved into its slot may be off by a small
    // float error.
    EXPECT_LT(glm::distance(Brush(0)->transform()->Position(), glm::vec3(1.6f, -2.35f, 0.6f)), 1e-4f);
    Click("BtnChangeBrush");
    Frames(FramesFor(0.3));
    EXPECT_LT(glm::distance(Brush(1)->transform()->Position(), glm::vec3(3.2f, -2.26f, 0.6f)), 1e-4f);
}

TEST_F(StageNumbers, EverySecondPrintIsMirroredToo) {
    Launch();
    auto* print = Book()->printPageTrans->GetChild(0)->gameObject()->GetComponent<pb::MeshRenderer>();
    // One round would not show that a restart resets the mirroring. A sign flipped at the print
    // and left alone would start round 1 at -0.2 and end it at 0.2.
    for (int round = 0; round < 2; ++round) {
        WaitForBrush();
        Frames(FramesFor(0.3));  // the panel back in place
        EXPECT_EQ(print->transform()->LocalScale(), glm::vec3(0.2f, 8.5f, 5.5f)) << round;
        Click("BtnDone");
        Frames(FramesFor(1));
        for (int i = 0; i < 3; ++i) Tap();
        EXPECT_EQ(print->transform()->LocalScale(), glm::vec3(-0.2f, 8.5f, 5.5f)) << round;
        EXPECT_EQ(print->SharedMaterial()->mainTexture, Book()->GetTexture()) << round;
        // The print is framed and the book put away; then a retry starts the same stage again.
        ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return !Book()->gameObject()->ActiveSelf(); }, FramesFor(5)));
        StageManager::instance->OnClickStart();
        Frames(1);
        EXPECT_EQ(print->SharedMaterial(), Book()->printMat) << round;
    }
}

}  // namespace
