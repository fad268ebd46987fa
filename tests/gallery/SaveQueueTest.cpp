/*
 * Checks that pictures saved in the background can be loaded at once, reach the store later, keep
 * their order and survive quitting. The tests save through BexoUtil, then let frames run, flush
 * the queue or quit, and look at the stored keys. SetUp gives each test a reset engine and a store
 * in memory.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gallery/storage/BexoUtil.h"
#include "gallery/storage/PictureSaveQueue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/Storage.h"

namespace {

class PictureSave : public ::testing::Test {
  protected:
    void SetUp() override {
        pb::Log::SetQuiet(true);
        pb::Engine::Get().Reset();
        pb::Storage::OpenInMemory();
    }
    void TearDown() override {
        pb::Engine::Get().Reset();
        pb::Storage::Close();
    }
    // Loading works for a picture still waiting to be written as well as for a stored one, so
    // tests call this before and after the write.
    static uint8_t StoredRed(int idx) {
        pb::Storage::Global();
        return BexoUtil::LoadUserCustomTexture(idx)->GetPixel(0, 0).r;
    }
};

TEST_F(PictureSave, TheStoreWriteComesInALaterFrameWhileLoadsSeeThePictureAtOnce) {
    pb::RenderTexture page(64, 64, {10, 0, 0, 255});
    ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(page, 4));
    EXPECT_FALSE(pb::SecurePrefs::HasKey("custom4")) << "nothing written inside the call";
    page.Fill({99, 0, 0, 255});  // the pixels were taken at the call
    EXPECT_EQ(StoredRed(4), 10);
    // The worker runs on its own clock: frames go on until it is done.
    for (int i = 0; i < 20000 && !pb::SecurePrefs::HasKey("custom4"); ++i) {
        pb::Engine::Get().RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(pb::SecurePrefs::HasKey("custom4"));
    EXPECT_TRUE(PictureSaveQueue::Get().Empty());
    EXPECT_EQ(StoredRed(4), 10);
}

TEST_F(PictureSave, ALaterSaveOfAStageLandsAfterTheEarlierOne) {
    pb::RenderTexture big(1024, 1024, {1, 0, 0, 255}), small(4, 4, {2, 0, 0, 255});
    ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(big, 0));  // slower to encode than the next one
    ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(small, 0));
    EXPECT_EQ(StoredRed(0), 2);
    BexoUtil::FlushPictureSaves();
    // The comma expression stores the small picture directly under another index. Equal lengths
    // show that custom0 ended up with the small picture and not the 1024 pixel one.
    EXPECT_EQ(pb::SecurePrefs::GetString("custom0").size(),
              (BexoUtil::SaveUserCustomTextureNow(small, 1), pb::SecurePrefs::GetString("custom1").size()));
    EXPECT_EQ(StoredRed(0), 2);
}

TEST_F(PictureSave, QuittingWaitsForThePicturesOnTheirWay) {
    pb::RenderTexture page(512, 792, {7, 0, 0, 255});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(page, i));
    // The quit message comes before the reset, as when the game closes, and no flush is called by
    // the test itself.
    pb::Engine::Get().SendApplicationQuit();
    pb::Engine::Get().Reset();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pb::SecurePrefs::HasKey(BexoUtil::CustomTextureKey(i))) << i;
}

}  // namespace
