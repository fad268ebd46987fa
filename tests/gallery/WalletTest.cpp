/*
 * Checks the wallet's stored total, the number on screen and the icon's bounce, which move at
 * different speeds. SetDollor changes the total at once, while the text may still be counting up
 * and the icon still bouncing.
 */
#include <gtest/gtest.h>

#include <climits>

#include "gallery/GallerySceneFixture.h"

namespace {

using pbtest::GallerySceneTest;

class Wallet : public GallerySceneTest {
  protected:
    static UserDollor& W() { return *UserDollor::instance; }
    // Hides the fixture's Shown, which takes an object name; in this class the word means the
    // displayed amount.
    static std::string Shown() { return W().dollorText->text; }
};

TEST_F(Wallet, FirstLaunchShowsZeroAndBouncesTheIconOnce) {
    Launch();
    EXPECT_EQ(Shown(), "0");
    EXPECT_TRUE(W().iconTween.IsActive());
    Frames(FramesFor(0.6) + 1);
    EXPECT_FALSE(W().iconTween.IsActive());
    EXPECT_EQ(W().dollorIcon->LocalScale(), glm::vec3(1));
}

TEST_F(Wallet, AGainCountsUpInHalfASecondAndIsStoredBeforeSetDollorReturns) {
    pb::SecurePrefs::SetInt("userdollor", 100);
    Launch();
    EXPECT_EQ(Shown(), "100");
    W().SetDollor(1);
    EXPECT_EQ(pb::SecurePrefs::GetInt("userdollor", -1), 101);
    EXPECT_EQ(W().dollorCount, 101);
    // A gain of 1 has no value in between, so the text flips at the end of the count: two frames
    // early it is still 100, one frame late it is 101.
    Frames(FramesFor(0.5) - 2);
    EXPECT_EQ(Shown(), "100");
    Frames(3);
    EXPECT_EQ(Shown(), "101");
}

TEST_F(Wallet, APurchaseJumpsDownAtOnceEvenDuringACountUp) {
    pb::SecurePrefs::SetInt("userdollor", 100);
    Launch();
    W().SetDollor(500);
    Frames(FramesFor(0.25));  // half way up
    W().SetDollor(-550);
    EXPECT_EQ(Shown(), "50");
    Frames(FramesFor(1));
    EXPECT_EQ(Shown(), "50") << "the earlier count does not finish on the old total";
    EXPECT_EQ(pb::SecurePrefs::GetInt("userdollor", -1), 50);
}

TEST_F(Wallet, AChangeDuringABounceRestartsItFromScaleOne) {
    Launch();
    Frames(FramesFor(0.15));
    EXPECT_NE(W().dollorIcon->LocalScale(), glm::vec3(1));
    // Keeps a handle to the running bounce, because SetDollor replaces iconTween. Even a change of
    // 0 restarts it.
    pb::Sequence first = W().iconTween;
    W().SetDollor(0);
    EXPECT_FALSE(first.IsActive());
    EXPECT_EQ(W().dollorIcon->LocalScale(), glm::vec3(1));
    EXPECT_NEAR(W().iconTween.Duration(), 0.6f, 1e-5);
}

TEST_F(Wallet, TheTotalStaysAtTheLimitInsteadOfOverflowing) {
    pb::SecurePrefs::SetInt("userdollor", INT_MAX - 10);
    Launch();
    // The sum would pass INT_MAX by 990, so the total must stop at the limit.
    W().SetDollor(1000);
    EXPECT_EQ(W().dollorCount, INT_MAX);
    EXPECT_EQ(pb::SecurePrefs::GetInt("userdollor", 0), INT_MAX);
    Frames(FramesFor(1));
    EXPECT_EQ(Shown(), std::to_string(INT_MAX));
}

}  // namespace
