#include "scene/AutoPlayer.h"

#include <cstdio>

#include "painting/BrushController.h"
#include "painting/FingerEffecter.h"
#include "gallery/DisplayFrameManager.h"
#include "rewards/ClaimPannel.h"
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

namespace {
constexpr int kFinger = 7;  // not the mouse's finger, so a window run can still be watched

// A stage's report is the run's output: on stdout, and in the log with everything else.
void Report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
    pb::Log::Info(line);
}
}  // namespace

bool AutoPlayer::ScreenCentreOf(const std::string& objectName, glm::vec2& out) {
    pb::GameObject* o = pb::GameObject::Find(objectName);
    auto* rect = o ? dynamic_cast<pb::RectTransform*>(o->transform()) : nullptr;
    pb::UiPlacement place;
    if (!rect || !pb::UiSystem::Get().Placement(rect, place)) return false;
    glm::vec2 centre = place.RectMin() + place.size * 0.5f;
    out = glm::vec2(place.toScreen * glm::vec4(centre, 0, 1));
    return true;
}

void AutoPlayer::Start() {
    StartRoutine(Play());
}

pb::Routine AutoPlayer::WaitUntil(std::function<bool()> condition, double timeout) {
    double until = pb::Time::Now() + timeout;
    while (!condition() && pb::Time::Now() < until) co_await pb::NextFrame();
}

pb::Routine AutoPlayer::Stroke(glm::vec2 from, glm::vec2 to, float seconds) {
    pb::Input::PushFingerDown(kFinger, from);
    co_await pb::NextFrame();
    for (float t = 0; t < seconds; t += pb::Time::DeltaTime()) {
        pb::Input::PushFingerMove(kFinger, from + (to - from) * (t / seconds));
        co_await pb::NextFrame();
    }
    pb::Input::PushFingerUp(kFinger, to);
    co_await pb::NextFrame();
}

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
        int stageNum = stage->curStageNum;
        auto brushReady = [book] {
            pb::GameObject* b = book->CurrentBrush();
            auto* c = b ? b->GetComponent<BrushController>() : nullptr;
            return c && c->IsActiveAndEnabled();
        };
        co_await WaitUntil(brushReady, 10);

        // Strokes in the middle of the screen, where the page is; a brush change between them.
        int strokes = 0, changes = 0;
        for (int i = 0; i < 3; ++i) {
            glm::vec2 from = screen * glm::vec2(pb::Random::Range(0.3f, 0.7f), pb::Random::Range(0.4f, 0.7f));
            glm::vec2 to =
                from + screen * glm::vec2(pb::Random::Range(-0.2f, 0.2f), pb::Random::Range(-0.15f, 0.15f));
            co_await Stroke(from, to, 1.4f);
            ++strokes;
            glm::vec2 button;
            if (i == 1 && ScreenCentreOf("BtnChangeBrush", button)) {
                co_await Tap(button);
                ++changes;
                co_await WaitUntil(brushReady, 5);
            }
        }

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
        if (!claim || !gallery) {
            co_await WaitUntil([book] { return book->transform()->LocalPosition().x > -0.01f; }, 5);
            co_await pb::WaitSeconds(1.2);
            ++played;
            char line[160];
            std::snprintf(line, sizeof line,
                          "autoplay: stage %d: %d strokes, %d brush change, done, 3 taps, printed", stageNum + 1,
                          strokes, changes);
            Report(line);
            if (played < stages)
                co_await WaitUntil([book] { return book->transform()->LocalPosition().x < -1; }, 10);
            continue;
        }
        co_await WaitUntil([claim] { return claim->IsOpen(); }, 15);
        glm::vec2 noThanks;
        co_await WaitUntil([&] { return ScreenCentreOf("BtnNoThanks", noThanks); }, 5);
        if (!claim->IsOpen() || !ScreenCentreOf("BtnNoThanks", noThanks)) {
            pb::Log::Error("autoplay: the claim panel did not open");
            co_return;
        }
        int earned = claim->getDollor;
        co_await pb::WaitSeconds(0.5);  // a player reads the panel first
        co_await Tap(noThanks);
        ++played;
        char line[200];
        std::snprintf(line, sizeof line,
                      "autoplay: stage %d: %d strokes, %d brush change, done, 3 taps, printed, earned %d, wallet %d",
                      stageNum + 1, strokes, changes, earned,
                      UserDollor::instance ? UserDollor::instance->dollorCount : 0);
        Report(line);
        if (played >= stages) {
            co_await pb::WaitSeconds(1);  // the last frame shows the gallery with its buttons
            break;
        }

        // The gallery buttons come up after the claim; they take clicks once they have settled.
        glm::vec2 newStage;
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
        co_await WaitUntil([stage, stageNum] { return stage->curStageNum > stageNum; }, 5);
    }
    if (quitWhenDone) pb::Engine::Get().RequestQuit();
}
