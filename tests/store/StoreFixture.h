/*
 * Drives the game scene for store and palette tests as a player would, with fingers put down and
 * lifted at screen points. Each press is aimed at the middle of an element where the UI system
 * places it at that moment, and frames are run so the game can respond. The helpers reach the
 * palette and the stage through static instances, so they need a launched scene; reading the brush
 * colour also needs a brush to exist.
 */
#pragma once
#include <gtest/gtest.h>

#include "game/GameSceneFixture.h"
#include "painting/BrushController.h"
#include "painting/BrushSelecter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/UiSystem.h"
#include "rewards/UserDollor.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"
#include "store/ColorSelector.h"
#include "store/Pallete.h"
#include "store/Store.h"

namespace pbtest {

// The game scene with the palette, the store and the hints; touches go to UI elements by object.
class StoreSceneTest : public GameSceneTest {
  protected:
    // A second launch on what the first one stored.
    void Restart() {
        pb::Engine::Get().Reset();
        Launch();
    }
    void WaitForBrush() {
        // A timeout after the frames of 3 seconds fails the test but leaves only this helper, as
        // ASSERT does, so the caller's next lines still run.
        ASSERT_TRUE(pb::Engine::Get().RunUntil(
            [] {
                ReflectPrinter* book = StageManager::instance->mainObj;
                return book->IsBrushInHand() &&
                       book->CurrentBrush()->GetComponent<BrushController>()->IsActiveAndEnabled();
            },
            FramesFor(3)));
    }
    static glm::vec2 Centre(pb::Transform* t) {
        // t must belong to a UI element, since the cast to RectTransform is unchecked.
        pb::UiPlacement place;
        EXPECT_TRUE(pb::UiSystem::Get().Placement(static_cast<pb::RectTransform*>(t), place))
            << t->gameObject()->name;
        glm::vec2 centre = place.RectMin() + place.size * 0.5f;
        return glm::vec2(place.toScreen * glm::vec4(centre, 0, 1));
    }
    static void Press(pb::Transform* t, int finger = 3) {
        // The point is taken once, so the finger lifts where it went down even if the element
        // moves during the press.
        glm::vec2 at = Centre(t);
        pb::Input::PushFingerDown(finger, at);
        Frames(1);
        pb::Input::PushFingerUp(finger, at);
        Frames(1);
    }
    void Press(const std::string& name) { Press(Object(name)->transform()); }

    static std::vector<ColorSelector*>& Row() { return Pallete::instance->colorList; }
    static const std::vector<pb::Transform*>& RowChildren() {
        return Pallete::instance->contentTrans->Children();
    }
    static bool AddButtonIsLast() {
        const auto& kids = RowChildren();
        return !kids.empty() && kids.back()->gameObject()->name == "BtnPlus" &&
               kids.back()->gameObject()->ActiveSelf();
    }
    static pb::Color BrushColor() {
        return StageManager::instance->mainObj->CurrentBrush()
            ->GetComponent<BrushController>()
            ->brushMesh->GetMaterial()
            ->color;
    }
};

inline void ExpectColor(pb::Color got, pb::Color want, const char* what = "") {
    EXPECT_NEAR(got.r, want.r, 1e-5) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5) << what;
}

}  // namespace pbtest
