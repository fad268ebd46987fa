#include <gtest/gtest.h>

#include <cstdlib>

#include "gallery/GallerySceneFixture.h"
#include "gallery/GalleryPictures.h"

namespace {

using pbtest::GallerySceneTest;

// Many stored pictures: the frames near the view hold their own, the far ones let go of theirs
// (and are not drawn), and nothing is lost on the way back.
class LazyPictures : public GallerySceneTest {
  protected:
    static constexpr int kStages = 30;
    // Frame k's picture is the one stored for stage k (StoreProgress paints stage k red 40 * k).
    static bool ShowsItsOwn(int k) {
        const pb::TexturePtr& tex = FrameAt(k)->bgRenderR->SharedMaterial()->mainTexture;
        return tex && tex->GetPixel(0, 0).r == uint8_t(40 * k) && FrameAt(k)->Picture() == tex;
    }
    void ExpectNearShownFarDropped() {
        int view = Stage();
        for (int k = 0; k < kStages; ++k) {
            int d = std::abs(k - view);
            SCOPED_TRACE("frame " + std::to_string(k) + ", view " + std::to_string(view));
            EXPECT_TRUE(Gallery().HasPicture(k));
            if (d <= GalleryPictures::kShown) {
                EXPECT_TRUE(ShowsItsOwn(k));
            }
            if (d > GalleryPictures::kKeep) {
                EXPECT_EQ(FrameAt(k)->Picture(), nullptr);
            }
            EXPECT_EQ(FrameAt(k)->gameObject()->ActiveSelf(), d <= 3) << "only frames near the view are drawn";
        }
    }
};

TEST_F(LazyPictures, OnlyTheFramesNearTheViewHoldPicturesAndBrowsingBringsEachBack) {
    StoreProgress(kStages);
    std::string stored0 = pb::SecurePrefs::GetString("custom0");
    Launch();
    Frames(1);
    EXPECT_EQ(StageManager::instance->customTextureList[0], nullptr) << "far pictures wait";
    ExpectNearShownFarDropped();
    OpenClaim(10);
    Claim();
    for (int i = 0; i < kStages; ++i) {
        Click("BtnPrev");
        // Every frame of the move: the frames within two slots show their own pictures.
        for (int f = 0; f < FramesFor(0.7); ++f) {
            for (int k = std::max(0, Stage() - 2); k <= std::min(kStages - 1, Stage() + 2); ++k)
                ASSERT_TRUE(ShowsItsOwn(k)) << "frame " << k << " at view " << Stage();
            Frames(1);
        }
    }
    EXPECT_EQ(Stage(), 0);
    ExpectNearShownFarDropped();
    EXPECT_EQ(pb::SecurePrefs::GetString("custom0"), stored0) << "the store is only read";
    // Frame positions are as the slots say, whether drawn or not.
    EXPECT_EQ(PosOf(29), glm::vec3(40, 5.5f, 34.5f));
}

TEST_F(LazyPictures, APictureThatIsNotInTheStoreIsNeverLetGo) {
    StoreProgress(kStages);
    Launch();
    auto unsaved = std::make_shared<pb::RenderTexture>(16, 24, pb::Color32{1, 2, 3, 255});
    FrameAt(kStages)->SetTexture(unsaved);  // shown, but its save never happened
    OpenClaim(10);
    Claim();
    for (int i = 0; i < 12; ++i) {
        Click("BtnPrev");
        Frames(FramesFor(0.7));
    }
    EXPECT_EQ(FrameAt(kStages)->Picture(), unsaved);
    EXPECT_EQ(FrameAt(kStages - 1)->Picture(), nullptr);  // stored: let go
}

}  // namespace
