/*
 * Checks that painted pictures survive being saved as Base64 of a PNG in the secure preferences,
 * and that an unreadable one loads as a blank texture. Saving encodes in the background, so tests
 * that look at the preferences directly call FlushPictureSaves first. The fixture opens the
 * storage on a temporary folder, which lets a test close and reopen it as a restart would.
 */
#include <gtest/gtest.h>

#include <random>

#include "TempDir.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Png.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

namespace {

// The same seed gives the same picture. Random red, wrapping ramps in green and blue (x = 95 gives
// 285, stored as 29) and an alpha that is opaque about half the time make lost or shifted pixels
// visible.
std::shared_ptr<pb::RenderTexture> Painted(int w, int h, uint32_t seed) {
    auto rt = std::make_shared<pb::RenderTexture>(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rt->SetPixel(x, y,
                         {uint8_t(rng()), uint8_t(x * 3), uint8_t(y * 5), uint8_t(rng() % 2 ? 255 : rng())});
    return rt;
}

// The sizes are compared first, because the byte comparison reads as many bytes from b as a has.
bool SamePixels(const pb::Texture2D& a, const pb::Texture2D& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Pixels(), a.Pixels() + a.ByteSize(), b.Pixels());
}

class BexoUtilPictureTest : public ::testing::Test {
protected:
    void SetUp() override { pb::Storage::Open(dir.path); }
    void TearDown() override { pb::Storage::Close(); }
    // As a member it exists before SetUp and is removed after TearDown, so the storage is closed
    // before its folder goes.
    pbtest::TempDir dir;
};

TEST_F(BexoUtilPictureTest, SavesUnderTheStageKeyAndLoadsPixelExact) {
    auto page = Painted(96, 64, 1);
    EXPECT_TRUE(BexoUtil::SaveUserCustomTexture(page, 12));
    BexoUtil::FlushPictureSaves();  // encoded on a worker, stored in a later frame
    EXPECT_TRUE(pb::SecurePrefs::HasKey("custom12"));
    // The stage number is appended whole and without padding, so stage 12 touches neither custom1
    // nor custom012.
    EXPECT_FALSE(pb::SecurePrefs::HasKey("custom1"));
    EXPECT_FALSE(pb::SecurePrefs::HasKey("custom012"));

    // The stored text is strict Base64 of a PNG.
    std::vector<uint8_t> png;
    ASSERT_TRUE(pb::Base64::Decode(pb::SecurePrefs::GetString("custom12"), png));
    pb::Png::Image image;
    ASSERT_TRUE(pb::Png::Decode(png, image));
    EXPECT_EQ(image.width, 96);
    EXPECT_EQ(image.height, 64);

    pb::Storage::Close();  // and it is still there after a restart
    pb::Storage::Open(dir.path);
    pb::TexturePtr loaded = BexoUtil::LoadUserCustomTexture(12);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->IsRenderTexture());
    EXPECT_TRUE(SamePixels(*loaded, *page));
    // The first texture is still held here, so a second load cannot reuse its address by chance.
    EXPECT_NE(loaded.get(), BexoUtil::LoadUserCustomTexture(12).get()) << "each load is a new texture";
}

TEST_F(BexoUtilPictureTest, SavingAgainReplacesAndANonRenderTextureStoresNothing) {
    auto first = Painted(40, 30, 1), second = Painted(50, 20, 2);
    ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(first, 3));
    ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(second, 3));
    // No flush comes before this: the load must give the newest picture even if its save is still
    // under way.
    EXPECT_TRUE(SamePixels(*BexoUtil::LoadUserCustomTexture(3), *second));

    pb::Texture2D plain(10, 10, {1, 2, 3, 4});
    pb::LogCapture log;
    // Both refusals, a plain texture and a null one, return false and log one line. The picture
    // already stored for stage 3 stays as it was.
    EXPECT_FALSE(BexoUtil::SaveUserCustomTexture(plain, 3));
    EXPECT_FALSE(BexoUtil::SaveUserCustomTexture(pb::TexturePtr(), 4));
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("\"custom3\" not saved"));
    EXPECT_TRUE(SamePixels(*BexoUtil::LoadUserCustomTexture(3), *second));
    EXPECT_FALSE(pb::SecurePrefs::HasKey("custom4"));
}

TEST_F(BexoUtilPictureTest, AnUnreadablePictureIsBlankWithOneLineNamingTheKey) {
    auto png = pb::Png::Encode(Painted(8, 8, 3)->Pixels(), 8, 8);
    struct Case {
        const char* name;
        // No value means that the key is absent, which is a different case from an empty stored
        // text.
        std::optional<std::string> stored;
        const char* reason;
    } cases[] = {
        {"missing", std::nullopt, "no stored picture"},
        {"empty", std::string(), "no stored picture"},
        {"not Base64", std::string("iVBORw0KGgo=?"), "not Base64"},
        {"Base64 of text", pb::Base64::Encode(std::string_view("hello picture")), "not a PNG"},
        {"cut PNG", pb::Base64::Encode(std::span(png.data(), png.size() / 2)), "not a PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case stored, so that the missing case really finds no key.
        pb::SecurePrefs::DeleteKey("custom5");
        if (c.stored) pb::SecurePrefs::SetString("custom5", *c.stored);
        pb::LogCapture log;
        pb::TexturePtr t = BexoUtil::LoadUserCustomTexture(5);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Width(), 1);
        EXPECT_EQ(t->Height(), 1);
        // The blank is a single opaque white pixel, so callers get a usable texture and not null.
        EXPECT_EQ(t->GetPixel(0, 0), (pb::Color32{255, 255, 255, 255}));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("\"custom5\""), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.reason), std::string::npos) << log.Lines()[0];
    }
}

TEST_F(BexoUtilPictureTest, LoadingManyAtOnceMatchesLoadingEachInTurn) {
    std::vector<std::shared_ptr<pb::RenderTexture>> pages;
    for (int i = 0; i < 7; ++i) {
        // The widths run from 30 to 36, so a result in the wrong place fails by its size alone.
        // Page 4 is never saved.
        pages.push_back(Painted(30 + i, 20, uint32_t(i)));
        if (i != 4) BexoUtil::SaveUserCustomTexture(pages.back(), i);
    }
    // Without the flush, a save of page 5 still under way could overwrite the garbage set below.
    BexoUtil::FlushPictureSaves();  // stored, then damaged behind the game's back
    pb::SecurePrefs::SetString("custom5", "garbage!");
    pb::LogCapture log;
    auto all = BexoUtil::LoadUserCustomTextures(7);
    ASSERT_EQ(all.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        if (i == 4 || i == 5)
            EXPECT_EQ(all[i]->Width(), 1) << i;
        else
            EXPECT_TRUE(SamePixels(*all[i], *pages[i])) << i;
    }
    // One line for the missing page 4 and one for the damaged page 5.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(BexoUtil::LoadUserCustomTextures(0).empty());
}

}  // namespace
