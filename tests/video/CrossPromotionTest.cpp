// The promoted games' icon: which entry each showing plays, the tap, the fallbacks, the decoration,
// and the open-URL rule.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "crosspromo/CPIcon.h"
#include "crosspromo/CrossPromotion.h"
#include "crosspromo/cpiUi.h"
#include "gallery/GallerySceneFixture.h"
#include "support/EngineFixture.h"
#include "platform/device/OpenUrl.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace {

const std::string kAssets = std::string(PB_SOURCE_DIR) + "/assets/";

// The handler captures this, so a recorder must stay where it was built, and the destructor
// unhooks it before the list goes away.
struct UrlRecorder {
    std::vector<std::string> opened;
    UrlRecorder() {
        pb::SetUrlHandler([this](const std::string& url) { opened.push_back(url); });
    }
    ~UrlRecorder() { pb::SetUrlHandler(nullptr); }
};

cpStruct Entry(const std::string& name) {
    return {{kAssets + "crosspromo/" + name + ".webm"}, "https://games.example/" + name, nullptr};
}

class CrossPromotionTest : public pbtest::EngineTest {
  protected:
    // An icon (raw image + button + CPIcon) on an inactive object, and its list.
    void Build(std::vector<cpStruct> list, int showIdx) {
        auto* holder = scene->CreateObject("CrossPromotion");
        promotion = holder->AddComponent<CrossPromotion>();
        promotion->videoPlayer = holder->AddComponent<pb::VideoPlayer>();
        promotion->CPList = std::move(list);
        promotion->showIdx = showIdx;
        iconObj = scene->CreateUiObject("cp");
        // Inactive before CPIcon is added: its crossPromotion is set only after AddComponent
        // returns, and on an active object the icon would come to life without it.
        iconObj->SetActive(false);
        raw = iconObj->AddComponent<pb::RawImage>();
        button = iconObj->AddComponent<pb::Button>();
        iconObj->AddComponent<CPIcon>()->crossPromotion = promotion;
    }
    // Switching the icon on is what moves showIdx, so it is switched off again for the next call
    // to count as a new showing. The index is read one frame after the switch.
    int ShowOnce() {
        iconObj->SetActive(true);
        Frames(1);
        int shown = promotion->showIdx;
        iconObj->SetActive(false);
        return shown;
    }
    CrossPromotion* promotion = nullptr;
    pb::GameObject* iconObj = nullptr;
    pb::RawImage* raw = nullptr;
    pb::Button* button = nullptr;
};

// The step comes before the showing, so a start at 0 shows entry 1 first and 0 only after 2. A
// start past the end begins at 0 rather than at a remainder: 7 + 1 is 8, which modulo 3 would give
// 2, but the row expects 0.
TEST_F(CrossPromotionTest, EachShowingMovesOnToTheNextEntry) {
    struct Case {
        const char* what;
        int entries;
        int start;
        std::vector<int> shown;
    } cases[] = {
        {"three entries from 0", 3, 0, {1, 2, 0, 1}},
        {"three entries from -1", 3, -1, {0, 1, 2, 0}},
        {"one entry", 1, 0, {0, 0, 0}},
        {"a start past the end", 3, 7, {0, 1}},
        {"a start below -1 counts as -1", 3, -5, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<cpStruct> list;
        const char* names[] = {"skygarden", "pebblepost", "lanternlane"};
        for (int i = 0; i < c.entries; ++i) list.push_back(Entry(names[i]));
        Build(list, c.start);
        std::vector<int> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) shown.push_back(ShowOnce());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(promotion->videoPlayer->Clip(), promotion->CPList[size_t(shown.back())].clip);
    }
}

TEST_F(CrossPromotionTest, TheVideoStartsAtOnceOrAfterOneSecondAndATapOpensTheEntryOnShow) {
    UrlRecorder urls;
    // Starting from 0, the first showing moves to entry 1, which is why the tap opens pebblepost.
    Build({Entry("skygarden"), Entry("pebblepost")}, 0);
    promotion->videoPlayer->targetTexture = std::make_shared<pb::Texture2D>(64, 64);
    iconObj->SetActive(true);
    // Most likely still preparing: the tap opens the entry on show all the same.
    button->onClick.Emit();
    EXPECT_EQ(urls.opened, std::vector<std::string>{"https://games.example/pebblepost"});
    Frames(60);
    EXPECT_EQ(raw->texture, promotion->videoPlayer->Texture());
    EXPECT_TRUE(promotion->videoPlayer->IsPlaying());
}

TEST_F(CrossPromotionTest, AnEntryWhoseClipCannotPlayShowsItsStill) {
    auto still = std::make_shared<pb::Texture2D>(8, 8, pb::Color32{10, 20, 30, 255});
    Build({{{kAssets + "crosspromo/missing.webm"}, "https://games.example/x", still}}, -1);
    iconObj->SetActive(true);
    // The frames wait for the decoder's verdict, as a real second would.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Frames advance the game clock as fast as they run, while decoding takes real time, so the
    // loop waits on the wall clock, for 10 seconds at most. The 61 frames below then carry the
    // icon past its one-second wait.
    while (!promotion->videoPlayer->PrepareFailed() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frames(61);
    EXPECT_EQ(raw->texture, still);
}

TEST_F(CrossPromotionTest, WithNoEntryTheIconStaysHidden) {
    Build({}, -1);
    iconObj->SetActive(true);
    Frames(2);
    EXPECT_FALSE(iconObj->ActiveSelf());
}

// A turn in 20 s is 18 degrees a second, in the negative direction: 0.3 s gives -5.4 and 10 s
// gives -180. The label grows from 2 to 2.2 by 0.3 s and is back by 0.6 s; the 0 in the last row
// is not compared.
TEST_F(CrossPromotionTest, TheRingTurnsOnceIn20SecondsAndTheLabelPulses) {
    auto* deco = scene->CreateUiObject("cpBg");
    auto* ring = static_cast<pb::RectTransform*>(scene->CreateUiObject("circle", deco->transform())->transform());
    auto* label = static_cast<pb::RectTransform*>(scene->CreateUiObject("drawnow", deco->transform())->transform());
    auto* ui = deco->AddComponent<cpiUi>();
    ui->circle = ring;
    ui->drawnow = label;
    label->SetLocalScale(glm::vec3(2));  // the scene's resting scale, where every pulse starts
    // Start runs in the first frame, whose tween step already counts.
    struct Case {
        double at;
        float ringZ;
        float labelScale;
    } cases[] = {{0.3, -5.4f, 2.2f}, {0.6, -10.8f, 2.0f}, {10.0, -180.0f, 0}};
    double now = 0;
    for (const auto& c : cases) {
        // Adding 0.5 rounds the frame count: a product that comes out just under 18 would
        // otherwise be cut to 17.
        Frames(int((c.at - now) * 60 + 0.5));
        now = c.at;
        SCOPED_TRACE(c.at);
        float z = ring->LocalEulerAngles().z;
        // The angle for -5.4 may be reported as 354.6; the difference of 360 plus 720 then leaves
        // 0. A small error to the other side lands just under 360, so both ends of the range pass.
        float wrapped = std::fmod(z - c.ringZ + 720.0f, 360.0f);
        EXPECT_TRUE(wrapped < 0.5f || wrapped > 359.5f) << z;
        if (c.at < 1) {
            EXPECT_NEAR(label->LocalScale().x, c.labelScale, 1e-3);
        }
    }
}

// The scheme is matched in either letter case, and a host is required. A space or a line break in
// the path refuses the link even when its start is fine; a refused link returns false and does not
// get to the handler.
TEST(OpenUrl, OnlyWebLinksAreHandedOn) {
    UrlRecorder urls;
    struct Case {
        std::string url;
        bool opened;
    } cases[] = {
        {"https://games.example/sky-garden", true},
        {"HTTP://games.example/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
        {"https://games.example/a b", false},
        {"https://games.example/\n--help", false},
        {"--help", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        urls.opened.clear();
        EXPECT_EQ(pb::OpenURL(c.url), c.opened);
        EXPECT_EQ(urls.opened.size(), c.opened ? 1u : 0u);
    }
}

class CrossPromotionScene : public pbtest::GallerySceneTest {};

TEST_F(CrossPromotionScene, EachOpeningOfTheClaimPanelShowsTheNextGame) {
    Launch();
    auto* promotion = Find<CrossPromotion>();
    ASSERT_NE(promotion, nullptr);
    ASSERT_EQ(promotion->CPList.size(), 3u);
    EXPECT_FALSE(Shown("cp"));
    EXPECT_EQ(promotion->showIdx, -1);  // nothing shown before the first opening
    // From -1 the first opening would show entry 0; set to 0, the four openings show 1, 2, 0 and
    // 1.
    promotion->showIdx = 0;
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        OpenClaim(10);
        EXPECT_TRUE(Shown("cp"));
        shown.push_back(promotion->showIdx);
        Claim();
        EXPECT_FALSE(Shown("cp"));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
    UrlRecorder urls;
    // The fifth opening follows entry 1, so entry 2 is on show and its link is the one expected.
    OpenClaim(10);
    Click("cp");
    EXPECT_EQ(urls.opened, std::vector<std::string>{promotion->CPList[2].iOSurl});
}

}  // namespace
