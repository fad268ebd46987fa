/*
 * Launches the gallery scene from a known store and checks what the player then sees. The
 * GalleryWall tests compare the frames' places, scales and materials with the stored stage count,
 * and check that a frame can take a second picture. The DeveloperReset tests press D in the
 * running scene and look at both preference stores. Progress and settings are written before
 * Launch, because the expected wall follows from what the store holds at that moment.
 */
#include <gtest/gtest.h>

#include "gallery/GallerySceneFixture.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/settings/Settings.h"

namespace {

using pbtest::GallerySceneTest;

using pbtest::kCentre, pbtest::kRight, pbtest::kLeft, pbtest::kParkedLeft, pbtest::kParkedRight;
// Expected frame scales: the centre frame is full size, while the others are halved in x and y and
// keep their depth.
const glm::vec3 kFull{1, 1, 1}, kSide{0.5f, 0.5f, 1};

// The tolerance applies to the distance between the two points, not to each axis, and a failure
// prints the vector that was found.
void ExpectNear(glm::vec3 got, glm::vec3 want, const std::string& what) {
    EXPECT_LT(glm::distance(got, want), 1e-3f) << what << ": " << got.x << ", " << got.y << ", " << got.z;
}

class GalleryWall : public GallerySceneTest {};

TEST_F(GalleryWall, FirstLaunchHangsTheFirstStageInTheCentreAndAnEmptyNeighbourWithoutButtons) {
    Launch();
    ASSERT_EQ(Gallery().displayFrameList.size(), 2u);
    ExpectNear(PosOf(0), kCentre, "frame 0");
    ExpectNear(ScaleOf(0), kFull, "frame 0 scale");
    ExpectNear(PosOf(1), kRight, "frame 1");
    ExpectNear(ScaleOf(1), kSide, "frame 1 scale");
    EXPECT_EQ(Gallery().CurrentFrame(), FrameAt(0));
    for (const char* b : {"BtnPrev", "BtnNext", "BtnNewStage", "BtnRetry"}) EXPECT_FALSE(Shown(b)) << b;
}

// Five stored stages give seven frames: 0 to 4 carry the stored pictures, 5 is the stage to play
// in the centre, and 6 is the empty neighbour on the right.
TEST_F(GalleryWall, StoredStageFiveShowsItsPicturesParkedLeftAndTheNewestInTheCentre) {
    StoreProgress(5);
    Launch();
    ASSERT_EQ(Gallery().displayFrameList.size(), 7u);
    const glm::vec3 pos[] = {kParkedLeft, kParkedLeft, kParkedLeft, kParkedLeft, kLeft, kCentre, kRight};
    for (int i = 0; i < 7; ++i) {
        ExpectNear(PosOf(i), pos[i], "frame " + std::to_string(i));
        ExpectNear(ScaleOf(i), i == 5 ? kFull : kSide, "scale of frame " + std::to_string(i));
    }
    for (int i = 0; i < 5; ++i) {
        DisplayFrame* f = FrameAt(i);
        auto tex = f->bgRenderR->SharedMaterial()->mainTexture;
        ASSERT_NE(tex, nullptr) << i;
        // Red identifies the stage: frame 0 must read 0 and frame 4 must read 160, so swapped
        // pictures would show up here.
        EXPECT_EQ(tex->GetPixel(0, 0).r, 40 * i) << "frame " << i << " shows its own stage's picture";
        EXPECT_EQ(f->bgRenderL->SharedMaterial()->mainTexture, tex);
        EXPECT_NE(f->bgRenderL->SharedMaterial(), f->bgRenderR->SharedMaterial());  // one instance each
        EXPECT_LT(f->bgRenderL->transform()->LocalScale().x, 0) << "left half mirrored";
        EXPECT_GT(f->bgRenderR->transform()->LocalScale().x, 0);
    }
    // Frames without a stored picture keep both halves on the one shared colorMat and stay
    // unflipped.
    for (int i = 5; i < 7; ++i) {
        DisplayFrame* f = FrameAt(i);
        EXPECT_EQ(f->bgRenderR->SharedMaterial(), f->colorMat) << i;
        EXPECT_EQ(f->bgRenderL->SharedMaterial(), f->colorMat) << i;
        EXPECT_FALSE(f->IsFlip());
    }
    EXPECT_EQ(Gallery().CurrentFrame(), FrameAt(5));
}

TEST_F(GalleryWall, TheSecondPictureReplacesTheFirstOnBothHalvesWithoutMirroringAgainOrNewMaterials) {
    Launch();
    DisplayFrame* f = FrameAt(0);
    auto first = std::make_shared<pb::RenderTexture>(8, 8);
    auto second = std::make_shared<pb::RenderTexture>(8, 8);
    f->SetTexture(first);
    // Taken after the first picture, when the frame already has its own materials and mirrored
    // left half. The second call must leave all of this as it is; negating the x scale again would
    // undo the mirroring.
    auto matL = f->bgRenderL->SharedMaterial(), matR = f->bgRenderR->SharedMaterial();
    float leftX = f->bgRenderL->transform()->LocalScale().x;
    f->SetTexture(second);
    EXPECT_EQ(f->bgRenderL->SharedMaterial(), matL);
    EXPECT_EQ(f->bgRenderR->SharedMaterial(), matR);
    EXPECT_EQ(matL->mainTexture, second);
    EXPECT_EQ(matR->mainTexture, second);
    EXPECT_EQ(f->bgRenderL->transform()->LocalScale().x, leftX);
    // A count of 1 means that the local pointer is the last owner, so neither material still
    // refers to the old picture.
    EXPECT_EQ(first.use_count(), 1) << "the first picture is no longer held by the frame";
}

}  // namespace

namespace {

using pbtest::GallerySceneTest;

class DeveloperReset : public GallerySceneTest {
  protected:
    // Resets the settings so that a dev.reset switched on by one test does not carry over into the
    // next.
    void TearDown() override {
        pb::Settings::Reset();
        GallerySceneTest::TearDown();
    }
    // Runs a frame after the press and another after the release, so the scene updates once with
    // each event.
    void PressD() {
        pb::Input::PushKeyDown(pb::KeyCode::D);
        Frames(1);
        pb::Input::PushKeyUp(pb::KeyCode::D);
        Frames(1);
    }
};

TEST_F(DeveloperReset, TheDKeyKeepsEverythingWhileTheDeveloperSwitchIsOff) {
    StoreProgress(3);
    pb::Prefs::SetInt("retentionStamp", 7);
    Launch();
    // Capturing starts after Launch, so the count covers just the key press.
    pb::LogCapture log;
    PressD();
    EXPECT_EQ(log.Count("del custom file"), 0);
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", 0), 3);
    EXPECT_TRUE(pb::SecurePrefs::HasKey("custom2"));
    EXPECT_TRUE(pb::Prefs::HasKey("retentionStamp"));
}

TEST_F(DeveloperReset, WithTheSwitchOnTheDKeyEmptiesBothStoresAndTheNextLaunchStartsAfresh) {
    pb::Settings settings;
    ASSERT_EQ(settings.SetValue("dev.reset", true), "");
    pb::Settings::Set(settings);
    StoreProgress(3);
    pb::Prefs::SetInt("retentionStamp", 7);
    pb::SecurePrefs::SetInt("userdollor", 40);
    Launch();
    pb::LogCapture log;
    PressD();
    EXPECT_EQ(log.Count("del custom file"), 1);
    EXPECT_FALSE(pb::SecurePrefs::HasKey("UserStageNum"));
    EXPECT_FALSE(pb::SecurePrefs::HasKey("custom0"));
    EXPECT_FALSE(pb::SecurePrefs::HasKey("userdollor"));
    EXPECT_FALSE(pb::Prefs::HasKey("retentionStamp"));
    // Three stored stages gave 3 + 2 = 5 frames, and the running scene keeps them although its
    // stored data is gone.
    EXPECT_EQ(Gallery().displayFrameList.size(), 5u) << "nothing on screen changes";

    // Dropping the running scene makes the second Launch build the wall from the emptied stores,
    // which gives the two frames of a first launch.
    pb::Engine::Get().Reset();
    Launch();
    EXPECT_EQ(Gallery().displayFrameList.size(), 2u);
}

}  // namespace
