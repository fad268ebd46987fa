/*
 * Feeds the game scene a JSON settings file through the remote-settings service and checks what
 * one finger press then does to the brush in hand. Each case restarts the fixture, starts the
 * service before the launch and waits for the brush. When the brush jumps it lands at the finger
 * plus a vertical offset and fills in 0.1; otherwise it stays where it was and keeps 0.7.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ads/RemoteSetter.h"
#include "game/GameSceneFixture.h"
#include "painting/BrushController.h"
#include "painting/BrushSelecter.h"
#include "platform/remote/RemoteSettingsService.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"
#include "storage/TempDir.h"

namespace {

// The brush's tuning values as the remote-settings service delivers them to the game scene.
class RemoteTuning : public pbtest::GameSceneTest {
  protected:
    BrushController* InHand() {
        return BrushSelecter::instance->GetBrush(StageManager::instance->mainObj->CurrentBrushIdx());
    }
    static constexpr glm::vec2 kOnPage{540, 1150};
    pbtest::TempDir dir;
};

TEST_F(RemoteTuning, OnlyControlVariantOneJumpsAndTheOffsetMayBeNegative) {
    struct Case {
        const char* json;  // nullptr: no source set
        bool jumps;
        float offset;
    } cases[] = {
        {R"({"ZR_Control_Test": 1, "ZR_Brush_Point": 0.85})", true, 0.85f},
        {R"({"ZR_Control_Test": 2, "ZR_Brush_Point": 0.85})", false, 0},
        {R"({"ZR_Control_Test": 0, "ZR_Brush_Point": 0.85})", false, 0},
        {R"({"ZR_Control_Test": 1, "ZR_Brush_Point": -0.5})", true, -0.5f},
        {R"({"ZR_Control_Test": 1, "ZR_Brush_Point": 2})", true, 2},
        // Wrong types count as missing keys: the designer's fallbacks 1 and 0.85.
        {R"({"ZR_Control_Test": "2", "ZR_Brush_Point": "0.1"})", true, 0.85f},
        {R"({"ZR_Control_Test": 1.5, "ZR_Brush_Point": true})", true, 0.85f},
        {R"({"ZR_Control_Test": 4294967297})", true, 0.85f},
        {R"([1, 2])", true, 0.85f},  // not an object
        {nullptr, true, 0.85f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json ? c.json : "no source");
        // The framework has already run SetUp once, so each case tears down first; the last SetUp
        // is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        std::string source;
        if (c.json) {
            source = "file://" + (dir / "remote.json");
            // The unnamed stream closes at the end of this statement, so the file is complete
            // before the service is started on it.
            std::ofstream(dir / "remote.json", std::ios::trunc) << c.json;
        }
        pb::RemoteSettingsService::Get().Start(source);
        Launch();
        ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return InHand()->IsActiveAndEnabled(); }, 120));
        ASSERT_TRUE(pb::RemoteSettingsService::Get().Completed());
        glm::vec3 start = InHand()->transform()->Position();
        pb::Input::PushFingerDown(0, kOnPage);
        Frames(1);
        glm::vec3 p = InHand()->transform()->Position();
        if (c.jumps) {
            // The offset touches y alone: -0.5 puts the brush below the finger, 2 puts it above.
            glm::vec3 finger = pb::Camera::Main()->ScreenToWorldPoint({kOnPage, 10});
            EXPECT_NEAR(p.x, finger.x, 1e-3);
            EXPECT_NEAR(p.y, finger.y + c.offset, 1e-3);
            EXPECT_FLOAT_EQ(InHand()->FillTime(), 0.1f);
        } else {
            EXPECT_LT(glm::distance(p, start), 1e-5f);
            EXPECT_FLOAT_EQ(InHand()->FillTime(), 0.7f);
        }
        pb::Input::PushFingerUp(0, kOnPage);
        Frames(1);
    }
}

}  // namespace
