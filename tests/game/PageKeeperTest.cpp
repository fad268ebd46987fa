#include <gtest/gtest.h>

#include <vector>

#include "game/GameSceneFixture.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/prefs/Prefs.h"
#include "scene/AutoPlayer.h"
#include "stage/DrawingPage.h"
#include "stage/PageKeeper.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

namespace {

// The page in progress survives a restart: kept on pause and quit, put back at the next launch
// on the same stage, dropped once the stage's picture is stored.
class PageKeeping : public pbtest::GameSceneTest {
  protected:
    pb::RenderTexture& Page() {
        auto* drawing = StageManager::instance->mainObj->drawPageRenderer->gameObject()->GetComponent<DrawingPage>();
        return *drawing->Canvas();
    }
    std::vector<uint8_t> Pixels() { return {Page().Pixels(), Page().Pixels() + Page().ByteSize()}; }
    // Paints a mark no stroke would make, so the test does not depend on the brush.
    void Mark() {
        for (int y = 100; y < 140; ++y)
            for (int x = 200; x < 260; ++x) Page().SetPixel(x, y, {10, 200, 30, 255});
    }
    void Relaunch() {
        pb::Engine::Get().Reset();  // the store stays: a new run on the same data
        Launch();
    }
};

TEST_F(PageKeeping, APausedOrQuitRunComesBackWithItsPage) {
    struct Case {
        const char* name;
        void (*leave)();
    };
    const Case cases[] = {
        {"pause", [] { pb::Engine::Get().SendApplicationPause(true); }},
        {"quit", [] { pb::Engine::Get().SendApplicationQuit(); }},
    };
    for (const Case& c : cases) {
        pb::SecurePrefs::DeleteAll();
        pb::SecurePrefs::SetInt("UserStageNum", 2);
        Relaunch();
        Mark();
        std::vector<uint8_t> painted = Pixels();
        c.leave();
        EXPECT_TRUE(pb::SecurePrefs::HasKey("DRAWING_PAGE")) << c.name;
        EXPECT_EQ(pb::SecurePrefs::GetInt("DRAWING_PAGE_STAGE", -1), 2) << c.name;
        // The other stored values are untouched by it.
        EXPECT_FALSE(pb::SecurePrefs::HasKey(BexoUtil::CustomTextureKey(2))) << c.name;

        Relaunch();
        EXPECT_EQ(StageManager::instance->curStageNum, 2);
        EXPECT_TRUE(Pixels() == painted) << c.name;
    }
}

TEST_F(PageKeeping, StoringThePictureEndsTheKeptPage) {
    Launch();
    ASSERT_TRUE(pb::Engine::Get().RunUntil([] { return StageManager::instance->mainObj->IsBrushInHand(); }, 120));
    Mark();
    pb::Engine::Get().SendApplicationPause(true);
    ASSERT_TRUE(pb::SecurePrefs::HasKey("DRAWING_PAGE"));

    // Played to the end: done, three taps, the print framed and its picture stored.
    glm::vec2 done;
    ASSERT_TRUE(AutoPlayer::ScreenCentreOf("BtnDone", done));
    pb::Input::PushFingerDown(1, done);
    Frames(1);
    pb::Input::PushFingerUp(1, done);
    Frames(FramesFor(1));
    for (int i = 0; i < 3; ++i) {
        pb::Input::PushFingerDown(2, {540, 900});
        Frames(1);
        pb::Input::PushFingerUp(2, {540, 900});
        Frames(10);
    }
    // The picture is written by the save queue's worker: wait for it, not for the machine.
    ASSERT_TRUE(pb::Engine::Get().RunUntil(
        [] {
            BexoUtil::FlushPictureSaves();
            return pb::SecurePrefs::HasKey(BexoUtil::CustomTextureKey(0));
        },
        FramesFor(8)));
    EXPECT_FALSE(pb::SecurePrefs::HasKey("DRAWING_PAGE"));
    EXPECT_FALSE(pb::SecurePrefs::HasKey("DRAWING_PAGE_STAGE"));
    // The finished page is not kept again: the next launch on this stage starts blank.
    pb::Engine::Get().SendApplicationQuit();
    EXPECT_FALSE(pb::SecurePrefs::HasKey("DRAWING_PAGE"));
    Relaunch();
    EXPECT_NE(Page().GetPixel(210, 110), (pb::Color32{10, 200, 30, 255}));
}

TEST_F(PageKeeping, APageThatCannotGoBackIsDropped) {
    struct Case {
        const char* name;
        int keptStage;
        int width;
    };
    const int w = Assets().data.pageWidth, h = Assets().data.pageHeight;
    for (const Case& c : {Case{"another stage", 3, w}, Case{"another size", 0, w / 2}}) {
        pb::SecurePrefs::DeleteAll();
        pb::RenderTexture other(c.width, h, {10, 200, 30, 255});
        ASSERT_TRUE(BexoUtil::SaveDrawingPage(other, c.keptStage));
        Relaunch();
        EXPECT_NE(Page().GetPixel(5, 5), (pb::Color32{10, 200, 30, 255})) << c.name;
        EXPECT_FALSE(pb::SecurePrefs::HasKey("DRAWING_PAGE")) << c.name;
    }
    // Damaged: read as absent, the launch goes on.
    pb::SecurePrefs::SetString("DRAWING_PAGE", "not a picture");
    pb::SecurePrefs::SetInt("DRAWING_PAGE_STAGE", 0);
    Relaunch();
    EXPECT_NE(StageManager::instance, nullptr);
}

}  // namespace
