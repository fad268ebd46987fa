/*
 * Checks how sequences place their steps in time, loop, nest, complete and get killed, by stepping
 * a fixed clock of 60 frames a second and comparing the targets with values computed apart from
 * the sequence. A test builds a sequence, then calls Frames to advance the clock; Frame() counts
 * up from 0, so something due at s seconds is expected in frame 60 * s. Tweens given no ease are
 * expected to follow OutQuad, which is why that curve appears in so many expected values.
 * Callbacks write to locals of the test by reference, so those locals must outlive the frames that
 * run them.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "TweenFixture.h"

using pb::Ease;
using pb::Sequence;
using pb::Tweens;

namespace {

float OutQuad(double x) {
    return pb::EaseValue(Ease::OutQuad, float(x));
}

// The done button's bounce: scale 0.8, then every 0.8 s a 0.5 s pause, 0.9 in 0.15 s, 0.8 in 0.15 s.
float BounceAt(double t) {
    // Rounding can leave p just under 0.8 instead of 0 at a loop's end: fmod(2.4, 0.8) does so in
    // doubles. That is harmless because the curve gives 0.8 on both sides of the wrap.
    double p = std::fmod(t, 0.8);
    if (p < 0.5) return 0.8f;
    if (p < 0.65) return 0.8f + 0.1f * OutQuad((p - 0.5) / 0.15);
    return 0.9f - 0.1f * OutQuad((p - 0.65) / 0.15);
}

}  // namespace

TEST_F(TweenTest, PausedBounceLoopsEndlesslyOnTheFrameClock) {
    pb::Transform* button = NewObject("done");
    button->SetLocalScale(glm::vec3(0.8f));
    Sequence bounce = Tweens::NewSequence()
                          .AppendInterval(0.5f)
                          .Append(Tweens::Scale(button, 0.9f, 0.15f))
                          .Append(Tweens::Scale(button, 0.8f, 0.15f))
                          .SetLoops(-1);
    EXPECT_FLOAT_EQ(bounce.Duration(), 0.8f);
    // Skips to the frame before first, then steps and checks frame by frame, so first must be
    // later than the current frame. From frame 144, checkFrames(4800, ...) runs 4655 frames
    // unchecked and lands on 4799. A failing ASSERT leaves only this lambda; the rest of the test
    // still runs.
    auto checkFrames = [&](int first, int last) {
        Frames(first - int(Frame()) - 1);
        for (int frame = first; frame <= last; ++frame) {
            Frames(1);
            ASSERT_NEAR(button->LocalScale().x, BounceAt(frame / 60.0), 1e-4f) << "frame " << frame;
            // Scale was given one number, so z has to move together with x.
            ASSERT_FLOAT_EQ(button->LocalScale().x, button->LocalScale().z);
        }
    };
    // One loop is 0.8 s, or 48 frames, so this covers three whole loops, including the frames
    // where one loop hands over to the next.
    checkFrames(1, 3 * 48);
    EXPECT_NEAR(button->LocalScale().x, 0.8f, 1e-6f);
    checkFrames(100 * 48, 101 * 48);  // a hundred loops on: still on the beat
    EXPECT_TRUE(bounce.IsActive());
}

TEST_F(TweenTest, StartDelayIsALeadingPauseInEveryLoop) {
    pb::Transform* t = NewObject();
    int completions = 0;
    int64_t endedIn = -1;
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::LocalMoveX(t, 1, 0.25f).SetEase(Ease::Linear))
                     .SetDelay(0.25f)
                     .SetLoops(3)
                     .OnComplete([&] {
                         ++completions;
                         endedIn = Frame();
                     });
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
    // With true the loops are counted too: 3 * 0.5 s.
    EXPECT_FLOAT_EQ(s.Duration(true), 1.5f);
    for (int frame = 1; frame <= 120; ++frame) {
        Frames(1);
        double time = frame / 60.0;
        // Time within the current loop. The small addition makes a time on a loop boundary count
        // as the start of the next loop, so frame 30 expects 0, not 1. Frame 50 is 0.833 s, p is
        // 0.333 and x is 0.333. After the last loop nothing rewinds, hence the separate case for
        // 1.5 s and later.
        double p = time - std::floor(time / 0.5 + 1e-6) * 0.5;
        // Each loop starts back at 0 (its step rewound), waits 0.25 s, then moves.
        float expected = time >= 1.5 - 1e-6 ? 1.0f : p < 0.25 ? 0.0f : float((p - 0.25) / 0.25);
        ASSERT_NEAR(t->LocalPosition().x, expected, 1e-4f) << "frame " << frame;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(endedIn, 90);
    EXPECT_FALSE(s.IsActive());
}

// The delay alone gives the sequence its length, so it completes after 2 s, in frame 120, and not
// one frame earlier.
TEST_F(TweenTest, AnEmptySequenceWithADelayIsATimer) {
    int64_t firedIn = -1;
    Sequence timer = Tweens::NewSequence().SetDelay(2).OnComplete([&] { firedIn = Frame(); });
    EXPECT_FLOAT_EQ(timer.Duration(), 2);
    Frames(119);
    EXPECT_EQ(firedIn, -1);
    Frames(1);
    EXPECT_EQ(firedIn, 120);
}

TEST_F(TweenTest, StepsLandWhereAppendJoinInsertAndPrependPutThem) {
    pb::Transform* t = NewObject();
    std::vector<std::pair<char, int64_t>> fired;
    // Returns a callback that records its name and the frame it ran in. The name is captured by
    // value because mark's parameter is gone by the time the callback runs.
    auto mark = [&](char name) { return [&fired, name] { fired.push_back({name, Frame()}); }; };
    // The order of the calls matters. PrependInterval shifts only what is already there, so 'a',
    // inserted after it, stays at 0.05 s. Join takes the start of the step added last, even a
    // callback or an inserted one, while AppendInterval goes after the end of the longest step so
    // far: before the shift that is 0.5 s, not the 0.2 s of 'b'.
    Sequence s =
        Tweens::NewSequence()
            .Append(Tweens::LocalMoveX(t, 1, 0.2f).SetEase(Ease::Linear))  // 0.1 - 0.3 after prepend
            .AppendCallback(mark('b'))                                     // 0.3
            .Join(Tweens::Scale(t, 2.0f, 0.3f).SetEase(Ease::Linear))      // joins the callback: 0.3 - 0.6
            .AppendInterval(0.1f)                                          // to 0.7
            .AppendCallback(mark('c'))                                     // 0.7
            .PrependInterval(0.1f)                                         // everything 0.1 s later
            .InsertCallback(0.05f, mark('a'))                              // 0.05
            .Join(Tweens::LocalMoveY(t, 1, 0.1f).SetEase(Ease::Linear))    // with 'a': 0.05 - 0.15
            .OnComplete(mark('!'));
    EXPECT_FLOAT_EQ(s.Duration(), 0.7f);
    struct Sample {
        int frame;
        float x, y, scale;
    };
    // The frames sit on the starts, middles and ends of the steps. Frame 9 is 0.15 s: x has run
    // 0.05 of its 0.2 s, giving 0.25, and y has just ended. Frame 27 is 0.45 s, half way through
    // the scale from 1 to 2, giving 1.5.
    const Sample samples[] = {
        {3, 0, 0, 1},  {6, 0, 0.5f, 1},  {9, 0.25f, 1, 1}, {12, 0.5f, 1, 1},
        {18, 1, 1, 1}, {27, 1, 1, 1.5f}, {36, 1, 1, 2},    {42, 1, 1, 2},
    };
    for (const Sample& sample : samples) {
        Frames(sample.frame - int(Frame()));
        SCOPED_TRACE(sample.frame);
        EXPECT_NEAR(t->LocalPosition().x, sample.x, 1e-4f);
        EXPECT_NEAR(t->LocalPosition().y, sample.y, 1e-4f);
        EXPECT_NEAR(t->LocalScale().x, sample.scale, 1e-4f);
    }
    using Fired = std::vector<std::pair<char, int64_t>>;
    // Two entries share frame 42: a callback placed at the very end must still run before the
    // sequence's own completion.
    EXPECT_EQ(fired, (Fired{{'a', 3}, {'b', 18}, {'c', 42}, {'!', 42}}));
}

TEST_F(TweenTest, JoinedStepsAllStartWithTheStepAppendedBeforeThem) {
    // The gift lid: its fade, a longer rise and the body's fade start together.
    pb::RectTransform* lid = NewUiObject("lid");
    auto* lidImage = lid->gameObject()->AddComponent<FakeImage>();
    auto* bodyImage = NewUiObject("body")->gameObject()->AddComponent<FakeImage>();
    bool done = false;
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::LocalMoveX(lid, 5, 0.1f))
                     .Append(TintColor(lidImage, {1, 1, 1, 0}, 0.5f).SetEase(Ease::OutCubic))
                     .Join(Tweens::AnchorPosY(lid, 200, 1.0f))
                     .Join(TintColor(bodyImage, {1, 1, 1, 0}, 0.5f).SetEase(Ease::OutCubic))
                     .OnComplete([&] { done = true; });
    // The joined steps begin at 0.1 s and the longest takes 1 s, so the length is 1.1 s; placed
    // one after another they would take 2.1 s.
    EXPECT_FLOAT_EQ(s.Duration(), 1.1f);
    // Six frames for the leading move, then 0.25 s: half of the 0.5 s fades but only a quarter of
    // the 1 s rise. The alpha should be 1 - 0.875 = 0.125 and the lid's y 200 * 0.4375 = 87.5.
    Frames(6 + 15);
    float fade = 1 - pb::EaseValue(Ease::OutCubic, 0.5f);
    EXPECT_NEAR(lidImage->color.w, fade, 1e-4f);
    EXPECT_NEAR(bodyImage->color.w, fade, 1e-4f);
    EXPECT_NEAR(lid->anchoredPosition.y, 200 * OutQuad(0.25), 1e-3f);
    // Brings the clock to frame 65, one short of the end at 66.
    Frames(44);
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(lid->anchoredPosition.y, 200);
}

TEST_F(TweenTest, ASequenceRunsTheSequenceAppendedToIt) {
    // The book's entrance: the camera's own sequence (three joined tweens, 0.7 s), then the book.
    pb::Transform* camera = NewObject("camera");
    auto* lens = camera->gameObject()->AddComponent<FakeCamera>();
    pb::Transform* easel = NewObject("easel");
    pb::Transform* book = NewObject("book");
    book->SetLocalPosition({-2.8f, -12, 0.7f});
    Sequence cameraIn = Tweens::NewSequence()
                            .Append(Tweens::LocalMoveY(easel, -9.5f, 0.7f))
                            .Join(FieldOfView(lens, 70, 0.7f))
                            .Join(Tweens::LocalMoveY(camera, -0.5f, 0.4f));
    EXPECT_FLOAT_EQ(cameraIn.Duration(), 0.7f);
    int64_t pickedIn = -1;
    Sequence entrance = Tweens::NewSequence()
                            .Append(cameraIn)
                            .Append(Tweens::Move(book, {-2.8f, 0.3f, 0.7f}, 0.7f))
                            .OnComplete([&] { pickedIn = Frame(); });
    EXPECT_FLOAT_EQ(entrance.Duration(), 1.4f);
    // Appending a sequence leaves its handle active; it goes inactive only once the outer one has
    // finished.
    EXPECT_TRUE(cameraIn.IsActive());
    // 0.4 s in, the shortest of the joined tweens has ended, while the book has to wait for the
    // whole inner sequence, up to frame 42.
    Frames(24);
    EXPECT_FLOAT_EQ(camera->LocalPosition().y, -0.5f);
    EXPECT_EQ(book->LocalPosition().y, -12);
    Frames(18);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 70);
    EXPECT_FLOAT_EQ(easel->LocalPosition().y, -9.5f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);  // the camera's sequence runs inside the entrance only
    Frames(50);
    EXPECT_EQ(pickedIn, 84);
    EXPECT_FLOAT_EQ(book->Position().y, 0.3f);
    EXPECT_FALSE(cameraIn.IsActive());
}

TEST_F(TweenTest, SplashFadesInHoldsAndFadesOutThenCompletes) {
    auto* image = NewUiObject("splash")->gameObject()->AddComponent<FakeImage>();
    image->color.w = 0;
    int64_t transferredIn = -1;
    // The second fade's delay becomes the hold: fade in from 0 to 1 s, hold until 2 s, fade out
    // until 3 s. The completion callback belongs to that inner tween, not to the sequence, and
    // must still run.
    Sequence splash =
        Tweens::NewSequence()
            .Append(FadeAlpha(image, 1, 1))
            .Append(FadeAlpha(image, 0, 1).SetDelay(1).OnComplete([&] { transferredIn = Frame(); }));
    EXPECT_FLOAT_EQ(splash.Duration(), 3);
    const std::pair<int, float> samples[] = {{30, OutQuad(0.5)},      {60, 1}, {90, 1}, {120, 1},
                                             {150, 1 - OutQuad(0.5)}, {180, 0}};
    for (auto [frame, alpha] : samples) {
        Frames(frame - int(Frame()));
        EXPECT_NEAR(image->color.w, alpha, 1e-4f) << "frame " << frame;
    }
    EXPECT_EQ(transferredIn, 180);
    // The fades may change only the alpha, so red keeps its value.
    EXPECT_FLOAT_EQ(image->color.x, 1);
}

TEST_F(TweenTest, WiggleRestartsFromTheBeginningEveryLoopAndKillKeepsTheTilt) {
    pb::Transform* book = NewObject("book");
    Sequence shake = Tweens::NewSequence()
                         .AppendInterval(3)
                         .Append(Tweens::LocalRotate(book, {0, 0, -1}, 0.1f))
                         .Append(Tweens::LocalRotate(book, {0, 0, 1}, 0.1f))
                         .Append(Tweens::LocalRotate(book, {0, 0, -1}, 0.1f))
                         .SetLoops(-1);
    // Angle about z by frame; a loop is 3.3 s = 198 frames and starts back at 0.
    const float back = 1 - 2 * OutQuad(0.5);
    // Frames 378 to 384 repeat 180 to 186 one loop later: the first swing must start from 0 again,
    // not from the -1 where the previous loop ended. The last entry checks the same after fifty
    // loops.
    const std::pair<int, float> samples[] = {
        {180, 0}, {183, -OutQuad(0.5)}, {186, -1}, {189, -back},        {192, 1}, {195, back}, {198, 0},
        {378, 0}, {381, -OutQuad(0.5)}, {384, -1}, {198 * 50 + 192, 1},
    };
    for (auto [frame, angle] : samples) {
        Frames(frame - int(Frame()));
        EXPECT_NEAR(LocalAngle(book, 2), angle, 1e-3f) << "frame " << frame;
    }
    Frames(3);  // half way back from 1 to -1
    float tilt = LocalAngle(book, 2);
    EXPECT_NEAR(tilt, back, 1e-3f);
    shake.Kill();
    // Longer than two loops of 198 frames, so a sequence that was still alive would have moved the
    // book.
    Frames(400);
    EXPECT_FLOAT_EQ(LocalAngle(book, 2), tilt);
}

TEST_F(TweenTest, AKnockStartedDuringAKnockStartsFromTheCurrentAngle) {
    pb::Transform* hinge = NewObject("hinge");
    hinge->SetLocalEulerAngles({0, -170, 0});
    Sequence knock;
    // Kills the running knock before building the next, so that two sequences never turn the hinge
    // at once. On the first call the handle is still empty, and Kill has to accept that.
    auto knockBook = [&] {
        knock.Kill();
        knock = Tweens::NewSequence()
                    .Append(Tweens::LocalRotate(hinge, {0, -179, 0}, 0.1f))
                    .Append(Tweens::LocalRotate(hinge, {0, -170, 0}, 0.1f));
    };
    knockBook();
    Frames(3);
    float pressed = -170 - 9 * OutQuad(0.5);
    EXPECT_NEAR(LocalAngle(hinge, 1), pressed, 1e-3f);
    // Keeps a handle to the first knock, because knockBook overwrites the shared one.
    Sequence first = knock;
    knockBook();
    EXPECT_FALSE(first.IsActive());
    Frames(1);
    // The new first step starts at the pressed angle, -176.75, and covers a sixth of its 0.1 s in
    // one frame: -176.75 - 2.25 * 0.3056 = -177.44. A step starting from -170 would miss this.
    EXPECT_NEAR(LocalAngle(hinge, 1), pressed + (-179 - pressed) * OutQuad(1 / 6.0), 1e-3f);
    Frames(5);
    EXPECT_NEAR(LocalAngle(hinge, 1), -179, 1e-3f);
    Frames(6);
    EXPECT_NEAR(LocalAngle(hinge, 1), -170, 1e-3f);
    EXPECT_FALSE(knock.IsActive());
}
