/*
 * Follows a finished stage from the print of the page to the claim panel, and checks the audience,
 * bubbles, pop-ups, banner and stored picture on the way. Some tests play the whole path: they
 * finish the page by button and taps, then count frames from the start of its flight to the wall.
 * Others call the celebration or one of its parts directly and step through its animation.
 * Bubbles, pop-ups and banners come from a shared pool, so their end is checked as a return to the
 * pool. The amounts paid are random and are read back from the log, which lets the tests compare
 * them with the sum and the texts on screen.
 */
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "gallery/storage/BexoUtil.h"

#include "celebration/CelebAnimator.h"
#include "celebration/CelebEffecter.h"
#include "celebration/CelebTextEffecter.h"
#include "celebration/EarnEffecter.h"
#include "celebration/EmojiEffecter.h"
#include "gallery/DisplayFrame.h"
#include "gallery/DisplayFrameManager.h"
#include "game/GameSceneFixture.h"
#include "painting/BrushController.h"
#include "painting/BrushSelecter.h"
#include "painting/FingerEffecter.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Png.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/pool/Pool.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "rewards/ClaimPannel.h"
#include "rewards/ProgressBar.h"
#include "scene/AutoPlayer.h"
#include "stage/CameraEffecter.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

namespace {

using pbtest::GameSceneTest;

bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    return glm::distance(a, b) < eps;
}

// Same orientation, whatever Euler angles name it.
bool SameRotation(glm::quat a, glm::vec3 euler) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The bound
    // lets the two differ by about half a degree.
    return std::abs(glm::dot(a, pb::Transform::EulerToQuat(euler))) > 0.99999f;
}

// Gives the tests short ways to the scene's single objects, a way to play a stage to its print,
// and readers for what the celebration leaves in the store and in the log.
class Celebration : public GameSceneTest {
  protected:
    ReflectPrinter* Book() { return StageManager::instance->mainObj; }
    CelebEffecter* Celeb() { return CelebEffecter::instance; }
    ClaimPannel* Claim() { return ClaimPannel::instance; }
    // The picture a gallery frame shows on its right half.
    static pb::TexturePtr Shown(DisplayFrame* frame) {
        return frame->bgRenderR->SharedMaterial()->mainTexture;
    }
    std::vector<CelebAnimator*>& Audience() { return Celeb()->celebAnimList; }

    void Tap(glm::vec2 at) {
        // Finger 2 keeps these taps apart from Click, which uses finger 1.
        pb::Input::PushFingerDown(2, at);
        Frames(1);
        pb::Input::PushFingerUp(2, at);
        Frames(10);
    }
    // Done, three taps, and the print: returns in the first frame of the flight to the wall, one
    // frame after the book handed over.
    void PrintStage() {
        auto* panel = static_cast<pb::RectTransform*>(Object("InGamePannel")->transform());
        // The panel must have come to rest at 300 first, because Click presses where the button
        // stands at that moment.
        ASSERT_TRUE(pb::Engine::Get().RunUntil(
            [&] { return Book()->IsBrushInHand() && panel->anchoredPosition.y > 299.9f; }, 300));
        Click("BtnDone");
        ASSERT_TRUE(pb::Engine::Get().RunUntil(
            [&] { return Find<FingerEffecter>() && Find<FingerEffecter>()->IsActiveAndEnabled(); }, 120));
        for (int i = 0; i < 3; ++i) Tap({540, 1000});
        // The page growing beyond scale 1 marks the start of the flight. An ASSERT that fails in
        // here ends only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return Book()->transform()->LocalScale().x > 1; }, 300));
    }
    // The page's pixels as the store holds them for that stage.
    std::vector<uint8_t> StoredPicture(int stage) {
        BexoUtil::FlushPictureSaves();  // the store write follows the encoding on a worker
        std::vector<uint8_t> png;
        pb::Png::Image image;
        // If either decoding fails the result is empty, which cannot equal the pixels of a page.
        if (!pb::Base64::Decode(pb::SecurePrefs::GetString("custom" + std::to_string(stage), ""), png) ||
            !pb::Png::Decode(png, image))
            return {};
        return image.rgba;
    }
    std::vector<uint8_t> PagePixels() {
        const pb::TexturePtr& t = Book()->GetTexture();
        return {t->Pixels(), t->Pixels() + t->ByteSize()};
    }
    // Amounts paid in the celebration logged last: "celebration: stage N pays a + b + c = sum".
    static std::vector<int> Paid(const pb::LogCapture& log) {
        // Searched from the end, so that the latest celebration wins when several were logged.
        for (auto it = log.Lines().rbegin(); it != log.Lines().rend(); ++it) {
            auto at = it->find(" pays ");
            if (it->find("celebration: stage ") == std::string::npos || at == std::string::npos) continue;
            // " pays " has six characters, so the stream starts at the first amount.
            std::istringstream in(it->substr(at + 6));
            std::vector<int> amounts;
            std::string sign = "+";
            // Reads a number together with the sign after it. From "80 + 95 + 83 = 258" it takes
            // 80, 95 and 83; the "=" read with 83 ends the loop, so the sum is not taken for an
            // amount.
            for (int v; sign == "+" && in >> v >> sign;) amounts.push_back(v);
            return amounts;
        }
        return {};
    }
    pb::GameObject* Bubble(CelebAnimator* member) { return member->Effect()->gameObject(); }
    // Replaces the page with a tiny render texture, so that storing it costs nothing.
    void SmallPage() {
        Book()->drawPageRenderer->GetMaterial()->mainTexture = std::make_shared<pb::RenderTexture>(4, 4);
    }
};

TEST_F(Celebration, TimelineFromThePrintToTheClaimPanel) {
    // A fixed seed makes the random amounts the same on every run.
    pb::Random::InitState(11);
    Launch();
    pb::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(PrintStage());  // frame 1 of the flight: 0.4 s is 23 frames on
    int hapticsBefore = haptics->selections;
    played.clear();
    // This reaches frame 23, one short of the hand-over: the book is still visible and nothing is
    // stored or shown yet.
    Frames(22);
    EXPECT_TRUE(Book()->gameObject()->ActiveSelf());
    EXPECT_FALSE(pb::SecurePrefs::HasKey("custom0"));
    EXPECT_EQ(Celeb()->Text(), nullptr);

    Frames(1);  // 0.4 s
    pb::Transform* book = Book()->transform();
    EXPECT_FALSE(Book()->gameObject()->ActiveSelf());
    EXPECT_TRUE(Near(book->Position(), {0, 13, 34}));
    EXPECT_TRUE(Near(book->LocalScale(), glm::vec3(2.23f)));
    EXPECT_NEAR(CameraEffecter::instance->camTrans->LocalPosition().y, 4.5f, 1e-4f);
    EXPECT_EQ(StoredPicture(0), PagePixels());
    ASSERT_EQ(Celeb()->currentFrame, DisplayFrameManager::instance->displayFrameList[0]);
    EXPECT_EQ(Shown(Celeb()->currentFrame), Book()->GetTexture());  // the page's own texture
    EXPECT_EQ(played, (std::vector<std::string>{"clear", "clap"}));
    EXPECT_EQ(haptics->selections - hapticsBefore, 1);  // the success
    ASSERT_NE(Celeb()->Text(), nullptr);
    EXPECT_TRUE(Object("CelebParticle")->ActiveSelf());
    std::vector<int> paid = Paid(log);
    ASSERT_EQ(paid.size(), 3u);
    EXPECT_EQ(Celeb()->EarnSum(), paid[0] + paid[1] + paid[2]);
    // Fatal, because a bubble is dereferenced below.
    for (CelebAnimator* member : Audience()) ASSERT_NE(member->Effect(), nullptr);

    Frames(24);  // 0.8 s: the light has turned
    EXPECT_TRUE(SameRotation(Celeb()->lightTrans->Rotation(), {70, -30, 0}));

    // Stage 0 pays at least 80 and a reaction is great from 55 on, so this bubble is sure to be
    // one that pulses.
    pb::Transform* bubble = Audience()[0]->Effect()->transform();  // stage 0: a great reaction
    // From 0.4 s to 2.4 s are 120 frames, run here as 24, 93, 2 and 1. The stop after 93 takes a
    // scale to compare with two frames later.
    Frames(117 - 24);
    float pulse = bubble->LocalScale().x;
    Frames(2);  // one frame before 2.4 s
    EXPECT_FALSE(Claim()->IsOpen());
    EXPECT_NE(bubble->LocalScale().x, pulse);  // the bubble still pulses
    Frames(1);                                 // 2.4 s: the claim panel all the same
    EXPECT_TRUE(Claim()->IsOpen());
    EXPECT_EQ(Claim()->getDollor, Celeb()->EarnSum());
    EXPECT_EQ(Claim()->rewardText->text, std::to_string(paid[0] + paid[1] + paid[2]));
    EXPECT_EQ(pb::SecurePrefs::GetInt("StageSumIdx", -1), 1);  // and the progress bar's next step
    EXPECT_TRUE(ProgressBar::instance->gameObject()->ActiveSelf());
    Frames(12);  // the banner shrinks away in 0.2 s
    EXPECT_FALSE(pb::Pool::Get().IsSpawned(Celeb()->Text()->gameObject()));
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", -1), -1);  // the stage does not advance here
}

TEST_F(Celebration, EarningsCoverBothEndsAndStageZeroPaysEightyToNinetyNine) {
    struct Case {
        int stage, min, max;
    };
    for (Case c : {Case{0, 80, 99}, Case{3, 20, 99}}) {
        pb::Engine::Get().Reset();
        // Written before the launch, so that the scene starts on this stage.
        pb::SecurePrefs::SetInt("UserStageNum", c.stage);
        pb::Random::InitState(2024);
        Launch();
        SmallPage();
        std::set<int> seen;
        pb::LogCapture log;
        // 600 draws over 20 or 80 possible amounts. With the seed fixed, whether both ends turn up
        // does not change from run to run.
        for (int i = 0; i < 200; ++i) {
            Celeb()->CompleteAndFrameAnim(Book());
            // One frame more than the 0.4 s after which the amounts are paid and logged.
            Frames(25);
            std::vector<int> paid = Paid(log);
            ASSERT_EQ(paid.size(), 3u);
            int sum = 0;
            for (int v : paid) seen.insert(v), sum += v;
            ASSERT_EQ(Celeb()->EarnSum(), sum);
            Celeb()->OnCelebEnd();
            // With the log emptied, a round that logs nothing fails the size check and cannot pass
            // on the amounts of the round before.
            log.Clear();
        }
        // The set is sorted, so its first and last elements are the extremes. Equality shows that
        // both ends are reached and that nothing lies outside them.
        EXPECT_EQ(*seen.begin(), c.min) << "stage " << c.stage;
        EXPECT_EQ(*seen.rbegin(), c.max) << "stage " << c.stage;
    }
}

TEST_F(Celebration, ReactionFollowsTheAmount) {
    Launch();
    struct Case {
        int earn;
        int status;  // -1: left as it was
        std::set<size_t> faces;
        bool hearts;
        const char* color;  // "great", "bad", or "kept"
    };
    // The cases sit on both sides of the limits: 29 and 30 between bad and middling, 54 and 55
    // between middling and great.
    const Case cases[] = {
        {29, -1, {3, 4}, false, "bad"}, {30, 1, {2}, false, "kept"},    {54, 1, {2}, false, "kept"},
        {55, 3, {0, 1}, true, "great"}, {99, 3, {0, 1}, true, "great"},
    };
    CelebAnimator* member = Audience()[1];
    pb::Animator* animator = member->thisAnimator;
    for (const Case& c : cases) {
        // 7 is none of the values the reactions set, so an untouched status can be recognised.
        animator->SetInteger("status", 7);
        member->OnCeleb(c.earn);
        EmojiEffecter* bubble = member->Effect();
        ASSERT_NE(bubble, nullptr);
        auto* sprite = bubble->gameObject()->GetComponent<pb::SpriteRenderer>();
        pb::Color before = sprite->color;
        Frames(1);
        EXPECT_EQ(animator->GetInteger("status"), c.status < 0 ? 7 : c.status) << c.earn;
        auto* face = bubble->transform()->GetChild(0)->gameObject()->GetComponent<pb::SpriteRenderer>();
        // 99 is in none of the expected sets, so a face missing from the list fails the check.
        size_t index = 99;
        for (size_t i = 0; i < bubble->emojiList.size(); ++i)
            if (bubble->emojiList[i] == face->sprite) index = i;
        EXPECT_TRUE(c.faces.count(index)) << c.earn << " shows face " << index;
        EXPECT_EQ(bubble->transform()->GetChild(1)->gameObject()->ActiveSelf(), c.hearts) << c.earn;
        pb::Color want = std::string(c.color) == "great" ? bubble->greatColor
                         : std::string(c.color) == "bad" ? bubble->badColor
                                                         : before;
        EXPECT_EQ(sprite->color, want) << c.earn;
        Frames(FramesFor(0.25));
        EXPECT_TRUE(SameRotation(member->transform()->LocalRotation(), {-90, member->rotY, 0})) << c.earn;

        // Closing sets the status to 2 and returns the bubble at once, while the turn back takes
        // up to 0.25 s more.
        member->CloseCeleb();
        EXPECT_EQ(animator->GetInteger("status"), 2);
        EXPECT_FALSE(pb::Pool::Get().IsSpawned(bubble->gameObject()));
        Frames(FramesFor(0.25));
        EXPECT_TRUE(SameRotation(member->transform()->LocalRotation(), {-90, 0, 0})) << c.earn;
        // Waits out the 2.5 s life of the earnings pop-up, so that the next case starts without
        // it.
        Frames(FramesFor(2.5));  // the pop-ups are gone
    }
}

TEST_F(Celebration, BubblePopsAndAGreatOneKeepsPulsing) {
    Launch();
    CelebAnimator* member = Audience()[0];
    member->OnCeleb(80);
    pb::Transform* bubble = member->Effect()->transform();
    pb::Transform* face = bubble->GetChild(0);
    EXPECT_EQ(bubble->LocalScale(), glm::vec3(1));
    Frames(FramesFor(1.1));  // 0.5 s wait, 0.2 s at 1, 0.4 s down to 0.75
    EXPECT_NEAR(bubble->LocalScale().x, 0.75f, 1e-4f);
    Frames(FramesFor(0.85));  // 1.95 s: shake and face pop done
    EXPECT_NEAR(face->LocalScale().x, 1.85f, 1e-4f);
    EXPECT_NEAR(face->LocalPosition().x, 0, 1e-4f);
    // 2.15 s: the bubble has grown from 0.75 to 1.1, where the pulse begins. Another 0.2 s takes
    // it to 1.15.
    Frames(FramesFor(0.2));
    EXPECT_NEAR(bubble->LocalScale().x, 1.1f, 1e-4f);
    Frames(FramesFor(0.2));
    EXPECT_NEAR(bubble->LocalScale().x, 1.15f, 1e-4f);
    // The rounds start at 2.15 s and last 5 * 0.6 = 3 s. The 0.2 s above and these 2.8 s end them
    // exactly, at 5.15 s.
    Frames(FramesFor(2.8));  // five rounds of 0.6 s in all, ending at 1.1
    EXPECT_NEAR(bubble->LocalScale().x, 1.1f, 1e-4f);
    EXPECT_TRUE(pb::Pool::Get().IsSpawned(bubble->gameObject()));  // until the celebration ends
}

TEST_F(Celebration, ABubbleBackInThePoolStopsItsLoops) {
    Launch();
    CelebAnimator* member = Audience()[0];
    member->OnCeleb(90);
    pb::GameObject* first = Bubble(member);
    // The pulse begins at 2.15 s and would run on to 5.15 s, so the bubble goes back in the middle
    // of it.
    Frames(FramesFor(2.3));  // the great loops are running
    member->CloseCeleb();
    member->OnCeleb(20);  // a weak reaction gets the same bubble back
    // The test means something only if the pool hands out the same object again.
    ASSERT_EQ(Bubble(member), first);
    pb::Transform* bubble = first->transform();
    Frames(FramesFor(1.1));
    EXPECT_NEAR(bubble->LocalScale().x, 0.75f, 1e-4f);
    // A pulse left running would move the scale between 1.1 and 1.15. Looking every 0.5 s at
    // rounds of 0.6 s meets a different phase each time.
    for (int i = 0; i < 6; ++i) {
        Frames(FramesFor(0.5));
        EXPECT_NEAR(bubble->LocalScale().x, 0.75f, 1e-4f) << "after " << 1.1 + 0.5 * (i + 1) << " s";
    }
}

TEST_F(Celebration, EarningsPopUpRisesAndIsGoneAfterTwoAndAHalfSeconds) {
    Launch();
    CelebAnimator* member = Audience()[2];
    member->OnCeleb(57);
    EarnEffecter* popup = nullptr;
    for (EarnEffecter* e : scene->FindComponents<EarnEffecter>())
        if (pb::Pool::Get().IsSpawned(e->gameObject())) popup = e;
    ASSERT_NE(popup, nullptr);
    auto* text = popup->transform()->GetChild(1)->gameObject()->GetComponent<pb::TextMesh>();
    EXPECT_EQ(text->text, "57");
    EXPECT_EQ(text->color, pb::Color::White());
    float y = member->effectSpawnTrans->Position().y;
    EXPECT_NEAR(popup->transform()->Position().y, y, 1e-4f);
    Frames(FramesFor(1));
    EXPECT_NEAR(popup->transform()->Position().y, y + 2, 1e-3f);
    Frames(FramesFor(0.5));
    EXPECT_NEAR(popup->transform()->LocalScale().x, 1.5f, 1e-4f);
    // 1.5 s have passed. 59 frames stop one short of 2.5 s, which pins the return to the pool to a
    // single frame.
    Frames(FramesFor(1) - 1);
    EXPECT_TRUE(pb::Pool::Get().IsSpawned(popup->gameObject()));
    Frames(1);
    EXPECT_FALSE(pb::Pool::Get().IsSpawned(popup->gameObject()));
    EXPECT_EQ(EarnEffecter::FormatMoney(57.5f), "57.5");
}

TEST_F(Celebration, BannerWordsAndColourFollowTheTotal) {
    Launch();
    struct Case {
        int total;
        const char* text;
        uint32_t rgb;
    };
    for (Case c :
         {Case{0, "NOT BAD!", 0xCAAF62}, Case{79, "NOT BAD!", 0xCAAF62}, Case{80, "GOOD JOB!", 0x0B9BFF},
          Case{189, "GOOD JOB!", 0x0B9BFF}, Case{190, "INCREDIBLE!", 0xFF400C}}) {
        pb::GameObject* o = pb::Pool::Get().Spawn(Celeb()->celebText, Object("Canvas")->transform());
        auto* banner = o->GetComponent<CelebTextEffecter>();
        banner->CelebTween(c.total);
        EXPECT_EQ(o->transform()->GetChild(0)->gameObject()->GetComponent<pb::Text>()->text, c.text);
        EXPECT_EQ(o->GetComponent<pb::Image>()->color, pb::Color::Hex(c.rgb)) << c.total;
        // No frame has run since CelebTween, so the place and the starting scale of 0.25 must be
        // set by the call itself.
        EXPECT_TRUE(Near(o->transform()->LocalPosition(), {0, 754, 0}));
        EXPECT_NEAR(o->transform()->LocalScale().x, 0.25f, 1e-5f);
        Frames(FramesFor(0.2));
        EXPECT_NEAR(o->transform()->LocalScale().x, 0.8f, 1e-4f);
        Frames(FramesFor(0.1));
        EXPECT_NEAR(o->transform()->LocalScale().x, 0.75f, 1e-4f);
        Frames(30);
        EXPECT_NEAR(o->transform()->LocalScale().x, 0.75f, 1e-4f) << "rests at 0.75";
        banner->DespawnThis();
        // The banner shrinks for 12 frames and is still out of the pool after 11.
        Frames(FramesFor(0.2) - 1);
        EXPECT_TRUE(pb::Pool::Get().IsSpawned(o));
        Frames(1);
        EXPECT_FALSE(pb::Pool::Get().IsSpawned(o));
    }
}

TEST_F(Celebration, PictureIsStoredUnderItsStageAndAReplayOverwritesIt) {
    pb::SecurePrefs::SetInt("UserStageNum", 2);
    pb::SecurePrefs::SetBool("ISSECOND", true);
    Launch();
    ASSERT_NO_FATAL_FAILURE(PrintStage());
    // From the first frame of the flight this reaches 0.4 s, when the picture is stored.
    Frames(23);
    std::vector<uint8_t> first = StoredPicture(2);
    EXPECT_EQ(first, PagePixels());
    // The picture goes under the stage just played, not the next one.
    EXPECT_FALSE(pb::SecurePrefs::HasKey("custom3"));

    // The same stage again from the gallery's retry button, painted differently.
    ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return Claim()->IsOpen(); }, 200));
    Frames(FramesFor(0.6));
    Click("BtnNoThanks");
    auto* retry = Object("BtnRetry")->GetComponent<pb::Button>();
    // The button is on screen before it takes clicks, so a click sent too early would be lost.
    ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return retry->CanClick(); }, 120));
    Click("BtnRetry");
    ASSERT_TRUE(Book()->gameObject()->ActiveSelf());
    // Another colour over the whole page makes the second picture differ from the first, so that
    // the comparison below can show the overwrite.
    Book()->GetTexture()->Fill({10, 200, 90, 255});
    ASSERT_NO_FATAL_FAILURE(PrintStage());
    Frames(23);
    EXPECT_EQ(StoredPicture(2), PagePixels());
    EXPECT_NE(StoredPicture(2), first);
    EXPECT_EQ(Celeb()->currentFrame, DisplayFrameManager::instance->displayFrameList[2]);
    EXPECT_EQ(Shown(Celeb()->currentFrame), Book()->GetTexture());
    EXPECT_FALSE(pb::SecurePrefs::HasKey("custom3"));
    // A replay leaves the stage number where it was.
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", -1), 2);
}

TEST_F(Celebration, APictureThatCannotBeStoredKeepsTheEarlierOneAndTheClaimPanelStillOpens) {
    Launch();
    // This text is not a picture. Finding it unchanged afterwards proves that nothing was written
    // over it.
    pb::SecurePrefs::SetString("custom0", "earlier");
    // Not a render texture: it cannot be read back.
    Book()->drawPageRenderer->GetMaterial()->mainTexture = std::make_shared<pb::Texture2D>(8, 8);
    pb::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(PrintStage());
    Frames(23);
    // The message counts stages from 1 and the key from 0, so stage 1 belongs to "custom0".
    EXPECT_TRUE(log.Contains(
        "celebration: the picture of stage 1 (\"custom0\") was not stored; the earlier one stays"));
    EXPECT_EQ(pb::SecurePrefs::GetString("custom0", ""), "earlier");
    EXPECT_NE(Celeb()->Text(), nullptr);  // the celebration goes on
    Frames(FramesFor(2));
    EXPECT_TRUE(Claim()->IsOpen());
}

TEST_F(Celebration, StageStartResetsTheLightAndBringsThePanelBack) {
    Launch();
    Celeb()->CompleteAndFrameAnim();
    Frames(FramesFor(0.8));
    EXPECT_TRUE(SameRotation(Celeb()->lightTrans->Rotation(), {70, -30, 0}));
    auto* panel = static_cast<pb::RectTransform*>(Object("InGamePannel")->transform());
    // Moved away by hand, so that the return to 300 can be seen.
    panel->anchoredPosition.y = -400;
    Celeb()->OnStageStart();
    // The light is back at once, before a frame has run, while the panel takes time to slide in.
    EXPECT_TRUE(SameRotation(Celeb()->lightTrans->Rotation(), {50, -30, 0}));
    Frames(FramesFor(1.7));
    EXPECT_NEAR(panel->anchoredPosition.y, 300, 1e-3f);
}

}  // namespace
