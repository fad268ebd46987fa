/*
 * Plays whole stages by pushing finger events at the screen positions of real UI objects, so the
 * game's own input path is exercised. Play is the main routine: it awaits Stroke, Tap and
 * BuyAndSelectColor in turn and puts WaitUntil between them, since the game answers over several
 * frames. Positions come from ScreenCentreOf shortly before use. WaitUntil gives up silently at
 * its timeout, so steps that must have succeeded are tested again afterwards. Each finished stage
 * gives one Report line.
 */
#include "scene/AutoPlayer.h"

#include <algorithm>
#include <cstdio>

#include "painting/BrushController.h"
#include "painting/FingerEffecter.h"
#include "gallery/DisplayFrameManager.h"
#include "rewards/ClaimPannel.h"
#include "rewards/GiftPannel.h"
#include "rewards/ProgressBar.h"
#include "rewards/UserDollor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"
#include "store/BtnBuyColor.h"
#include "store/ColorSelector.h"
#include "store/Pallete.h"
#include "store/Store.h"

namespace {
constexpr int kFinger = 7;  // not the mouse's finger, so a window run can still be watched

// A stage's report is the run's output: on stdout, and in the log with everything else.
void Report(const char* line) {
    if (!pb::Log::Verbose()) {  // a verbose terminal shows the log line itself
        std::printf("%s\n", line);
        // Output to a pipe or file is buffered in blocks; the flush makes each stage's line appear
        // at once.
        std::fflush(stdout);
    }
    pb::Log::Info(line);
}
}  // namespace

bool AutoPlayer::ScreenCentreOf(const std::string& objectName, glm::vec2& out) {
    pb::GameObject* o = pb::GameObject::Find(objectName);
    return o && ScreenCentreOf(o->transform(), out);
}

// Returns false for null, for a transform that is not a RectTransform and for an object without a
// placement; out is then left as it was.
bool AutoPlayer::ScreenCentreOf(pb::Transform* uiObject, glm::vec2& out) {
    auto* rect = dynamic_cast<pb::RectTransform*>(uiObject);
    pb::UiPlacement place;
    if (!rect || !pb::UiSystem::Get().Placement(rect, place)) return false;
    // The centre is found in the placement's own coordinates and then mapped to pixels: a corner
    // at (10, 20) with size (100, 40) gives (60, 40) before toScreen.
    glm::vec2 centre = place.RectMin() + place.size * 0.5f;
    out = glm::vec2(place.toScreen * glm::vec4(centre, 0, 1));
    return true;
}

// The routine writes price through a reference across many frames, so the caller's variable must
// outlive it; Play awaits it in place.
pb::Routine AutoPlayer::BuyAndSelectColor(int& price) {
    price = -1;
    Store* store = Store::instance;
    UserDollor* wallet = UserDollor::instance;
    Pallete* palette = Pallete::instance;
    glm::vec2 at;
    if (!store || !wallet || !palette || store->colorSellList.empty() || !ScreenCentreOf("StoreBtn", at)) co_return;
    // A first check before the store is opened at all: sold colors count here too, so passing it
    // does not promise that something can be bought.
    int cheapest = store->colorSellList.front()->price;
    for (BtnBuyColor* b : store->colorSellList) cheapest = std::min(cheapest, b->price);
    if (wallet->dollorCount < cheapest) co_return;

    co_await Tap(at);
    // Open, the sold colors show their masks and take no clicks.
    BtnBuyColor* pick = nullptr;
    for (BtnBuyColor* b : store->colorSellList) {
        auto* button = b->gameObject()->GetComponent<pb::Button>();
        // The strict comparison keeps the first of equal prices. With 600 in the wallet and 500
        // (sold), 550 and 700 on the list, 550 is picked.
        if (button->CanClick() && b->price <= wallet->dollorCount && (!pick || b->price < pick->price)) pick = b;
    }
    size_t before = palette->colorList.size();
    if (pick && ScreenCentreOf(pick->transform(), at)) {
        co_await Tap(at);
        // A tap alone proves nothing; the purchase counts only if the palette has grown.
        if (palette->colorList.size() > before) price = pick->price;
    }
    // The store is closed whether or not anything was bought, or it would still be open for the
    // next strokes.
    if (pb::GameObject* close = store->storeTrans->Find("BtnClose")->gameObject(); ScreenCentreOf(close->transform(), at))
        co_await Tap(at);
    co_await WaitUntil([store] { return !store->gameObject()->ActiveSelf(); }, 2);
    // The row shows its end after a purchase: the new color is there to tap.
    if (price >= 0 && ScreenCentreOf(palette->colorList.back()->transform(), at)) {
        co_await Tap(at);
        // The new color is the last in the list. If the tap did not select it, price goes back to
        // -1 and the stage's line leaves the purchase out.
        if (palette->currentColorId != int(palette->colorList.size()) - 1) price = -1;
    }
}

void AutoPlayer::Start() {
    StartRoutine(Play());
}

// The condition is tested before the first wait, so one that already holds costs no frame. A
// timeout looks the same as success to the caller.
pb::Routine AutoPlayer::WaitUntil(std::function<bool()> condition, double timeout) {
    double until = pb::Time::Now() + timeout;
    while (!condition() && pb::Time::Now() < until) co_await pb::NextFrame();
}

pb::Routine AutoPlayer::Stroke(glm::vec2 from, glm::vec2 to, float seconds) {
    pb::Input::PushFingerDown(kFinger, from);
    co_await pb::NextFrame();
    // The finger's place follows elapsed time, not frames: 0.35 s into a 1.4 s stroke it is a
    // quarter of the way. With seconds at 0 the body is skipped, so nothing is divided by zero,
    // and the release below still lands exactly on the end point.
    for (float t = 0; t < seconds; t += pb::Time::DeltaTime()) {
        pb::Input::PushFingerMove(kFinger, from + (to - from) * (t / seconds));
        co_await pb::NextFrame();
    }
    pb::Input::PushFingerUp(kFinger, to);
    co_await pb::NextFrame();
}

// Press and release fall in different frames, so that input polled once per frame can see both;
// the pause gives the UI time to react before the next step.
pb::Routine AutoPlayer::Tap(glm::vec2 at) {
    pb::Input::PushFingerDown(kFinger, at);
    co_await pb::NextFrame();
    pb::Input::PushFingerUp(kFinger, at);
    co_await pb::WaitSeconds(0.3);
}

pb::Routine AutoPlayer::Play() {
    // The player may start on the splash; the stage comes with the game scene.
    co_await WaitUntil([] { return StageManager::instance != nullptr; }, 60);
    StageManager* stage = StageManager::instance;
    ReflectPrinter* book = stage ? stage->mainObj : nullptr;
    if (!book) {
        pb::Log::Error("autoplay: no stage in this scene");
        co_return;
    }
    const glm::vec2 screen(pb::Screen::Width(), pb::Screen::Height());
    while (played < stages) {
        // Copied now because curStageNum moves on with the next stage, while the report and the
        // last wait of this round need the old number.
        int stageNum = stage->curStageNum;
        // Asks the book for its brush on each call, so the same test also works after the brush
        // has been changed.
        auto brushReady = [book] {
            pb::GameObject* b = book->CurrentBrush();
            auto* c = b ? b->GetComponent<BrushController>() : nullptr;
            return c && c->IsActiveAndEnabled();
        };
        co_await WaitUntil(brushReady, 10);

        // Strokes in the middle of the screen, where the page is; a brush change between them.
        int strokes = 0, changes = 0, bought = -1;
        for (int i = 0; i < 3; ++i) {
            // Starts lie at 30-70% of the width and 40-70% of the height; with the largest offsets
            // the end still lies within 10-90% and 25-85%, so no stroke leaves the screen.
            glm::vec2 from = screen * glm::vec2(pb::Random::Range(0.3f, 0.7f), pb::Random::Range(0.4f, 0.7f));
            glm::vec2 to =
                from + screen * glm::vec2(pb::Random::Range(-0.2f, 0.2f), pb::Random::Range(-0.15f, 0.15f));
            co_await Stroke(from, to, 1.4f);
            ++strokes;
            glm::vec2 button;
            // The store visit follows the first stroke and the brush change the second, so the
            // third stroke is painted after both.
            if (i == 1 && ScreenCentreOf("BtnChangeBrush", button)) {
                co_await Tap(button);
                ++changes;
                co_await WaitUntil(brushReady, 5);
            }
            if (i == 0) co_await BuyAndSelectColor(bought);
        }
        std::string purchase = bought >= 0 ? ", bought a color for " + std::to_string(bought) + " and selected it" : "";

        glm::vec2 done;
        if (!ScreenCentreOf("BtnDone", done)) {
            pb::Log::Error("autoplay: the done button is not on screen");
            co_return;
        }
        co_await Tap(done);

        auto promptShown = [] {
            auto* scene = pb::Engine::Get().Scenes().ActiveScene();
            auto* prompt = scene ? scene->FindComponent<FingerEffecter>() : nullptr;
            return prompt != nullptr;
        };
        co_await WaitUntil(promptShown, 5);
        for (int i = 0; i < 3; ++i)
            co_await Tap(screen * glm::vec2(pb::Random::Range(0.2f, 0.8f), pb::Random::Range(0.3f, 0.8f)));

        // The print: the hinge opens, the book slides to the middle and the camera pulls back; then the
        // print goes to the wall and the claim panel offers the earnings.
        ClaimPannel* claim = ClaimPannel::instance;
        DisplayFrameManager* gallery = DisplayFrameManager::instance;
        // A scene without the claim panel or gallery has no payout to take, so progress is read
        // from the book's position: x near 0 means it has reached the middle, and x below -1 that
        // it is back at the side for the next stage.
        if (!claim || !gallery) {
            co_await WaitUntil([book] { return book->transform()->LocalPosition().x > -0.01f; }, 5);
            co_await pb::WaitSeconds(1.2);
            ++played;
            char line[160];
            // The %s after "change" takes the purchase text, not a plural ending: "1 brush change,
            // bought a color for 550 and selected it, done".
            std::snprintf(line, sizeof line,
                          "autoplay: stage %d: %d strokes, %d brush change%s, done, 3 taps, printed", stageNum + 1,
                          strokes, changes, purchase.c_str());
            Report(line);
            if (played < stages)
                co_await WaitUntil([book] { return book->transform()->LocalPosition().x < -1; }, 10);
            continue;
        }
        co_await WaitUntil([claim] { return claim->IsOpen(); }, 15);
        glm::vec2 noThanks;
        // The no-thanks button appears later than the panel, so it gets a wait of its own; the
        // check below measures its position once more.
        co_await WaitUntil([&] { return ScreenCentreOf("BtnNoThanks", noThanks); }, 5);
        if (!claim->IsOpen() || !ScreenCentreOf("BtnNoThanks", noThanks)) {
            pb::Log::Error("autoplay: the claim panel did not open");
            co_return;
        }
        int earned = claim->getDollor;
        co_await pb::WaitSeconds(0.5);  // a player reads the panel first
        // Every fourth stage a gift opens over the claim panel: take it first.
        std::string gift;
        // The bar has already moved on for this stage, so 0 means that its fourth step was just
        // filled and a gift is due.
        if (ProgressBar::instance && ProgressBar::instance->stageSumIdx == 0 && GiftPannel::instance) {
            GiftPannel* panel = GiftPannel::instance;
            glm::vec2 claimGift;
            auto giftReady = [&] {
                return panel->IsOpen() && panel->claimBtn->CanClick() && ScreenCentreOf("BtnGiftClaim", claimGift);
            };
            // Filling the bar takes 1.0 s, the gift icon's bounce 0.4 s and the box about 2.7 s,
            // some 4.1 s in all, which fits within this wait.
            co_await WaitUntil(giftReady, 6);
            if (giftReady()) {
                // Read before the tap, because claiming flips isDollorTurn to the kind of the next
                // gift.
                bool money = panel->isDollorTurn;
                co_await Tap(claimGift);
                // The gift panel lies over the claim panel and must be gone before the no-thanks
                // button is tapped.
                co_await WaitUntil([panel] { return !panel->gameObject()->ActiveSelf(); }, 2);
                gift = money ? ", gift 500" : ", gift color";
            }
        }
        co_await Tap(noThanks);
        ++played;
        char line[260];
        std::snprintf(line, sizeof line,
                      "autoplay: stage %d: %d strokes, %d brush change%s, done, 3 taps, printed, earned %d%s, wallet %d",
                      stageNum + 1, strokes, changes, purchase.c_str(), earned, gift.c_str(),
                      UserDollor::instance ? UserDollor::instance->dollorCount : 0);
        Report(line);
        if (played >= stages) {
            co_await pb::WaitSeconds(1);  // the last frame shows the gallery with its buttons
            break;
        }

        // The gallery buttons come up after the claim; they take clicks once they have settled.
        glm::vec2 newStage;
        // Each successful check also refreshes newStage, so the tap below uses the button's
        // position from the latest test.
        auto newStageReady = [&] {
            pb::GameObject* o = pb::GameObject::Find("BtnNewStage");
            auto* b = o ? o->GetComponent<pb::Button>() : nullptr;
            return b && b->CanClick() && ScreenCentreOf("BtnNewStage", newStage);
        };
        co_await WaitUntil(newStageReady, 5);
        if (!newStageReady()) {
            pb::Log::Error("autoplay: the new-stage button did not come up");
            co_return;
        }
        co_await Tap(newStage);
        // Without this wait the next round could read the old stage number and begin painting too
        // early.
        co_await WaitUntil([stage, stageNum] { return stage->curStageNum > stageNum; }, 5);
    }
    if (quitWhenDone) pb::Engine::Get().RequestQuit();
}
