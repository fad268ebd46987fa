// The command line, and the showcase played through scripted fingers.
#include <gtest/gtest.h>

#include "app/App.h"
#include "app/Showcase.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "RenderTestSupport.h"

using namespace pb;

namespace {
// ParseOptions expects the program name in front, as in argv. The vector is taken by value, so the
// insertion leaves the caller's list alone, and its size is read after the insertion.
bool Parse(std::vector<const char*> args, AppOptions& out, std::string& error) {
    args.insert(args.begin(), "printbook");
    return App::ParseOptions(int(args.size()), args.data(), out, error);
}
}  // namespace

TEST(AppOptions, ParsesEveryOptionAndRejectsBadOnes) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--frames", "120", "--screenshot", "out.png", "--data-dir", "/tmp/pb", "--settings",
                       "s.toml", "--seed", "42", "--showcase", "--size", "1080x1920"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.dataDir, "/tmp/pb");
    EXPECT_EQ(o.settingsFile, "s.toml");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.scene, "Showcase");
    EXPECT_EQ(o.size, glm::ivec2(1080, 1920));
    // Parses into the same object, which still holds headless, 120 frames and seed 42, so these
    // checks also show that parsing starts again from the defaults.
    ASSERT_TRUE(Parse({}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, -1);
    EXPECT_FALSE(o.seed.has_value());

    // Missing values, text or a negative number where a count belongs, a size without a height or
    // with a zero width, and an unknown option.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--seed", "x1"}, {"--size", "1080"},
        {"--size", "0x10"}, {"--bogus"}, {"--screenshot"},
    };
    for (auto& args : bad) {
        // Cleared so that a message left by the previous bad line cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(Parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(Showcase, TappingTheButtonMakesEveryoneCheerForAWhile) {
    pbtest::FreshScene(1080, 1920);
    Engine::Get().Scenes().Register({"Showcase", nullptr, [](Scene& s, std::shared_ptr<void>) { BuildShowcase(s); }});
    Engine::Get().Scenes().LoadScene("Showcase");
    Engine::Get().RunFrames(2);
    auto* left = GameObject::Find("FigureLeft")->GetComponent<Animator>();
    auto* hint = GameObject::Find("HintText")->GetComponent<Text>();
    ASSERT_EQ(left->GetInteger("status"), 0);

    UiPlacement p;
    ASSERT_TRUE(UiSystem::Get().Placement(GameObject::Find("CheerButton")->GetComponent<Image>()->rectTransform(), p));
    // Maps the middle of the button's own rectangle to the screen, so the tap follows the layout
    // instead of relying on fixed pixels.
    glm::vec2 center(p.toScreen * glm::vec4(p.RectMin() + p.size * 0.5f, 0, 1));
    EXPECT_TRUE(Input::IsOverUi(center));
    EXPECT_FALSE(Input::IsOverUi(glm::vec2(Camera::Main()->WorldToScreenPoint({0, 1.45f, 0})))) << "the book";
    // Down and up are both queued before one frame runs, so a tap that short must still count as a
    // click.
    Input::PushFingerDown(1, center);
    Input::PushFingerUp(1, center);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(left->GetInteger("status"), 3);
    EXPECT_EQ(hint->text, "Hooray!");
    // With the tap's frame this makes 150 frames at 60 a second. The next two leave a small margin
    // for the routine to wake up and put things back.
    Engine::Get().RunFrames(149);  // 2.5 s after the tap the routine is still waiting
    EXPECT_EQ(left->GetInteger("status"), 3);
    Engine::Get().RunFrames(2);
    EXPECT_EQ(left->GetInteger("status"), 0);
    // This figure ends at 1 while the left one ends at 0, so the end of the cheer cannot simply
    // set every status to zero.
    EXPECT_EQ(GameObject::Find("FigureMiddle")->GetComponent<Animator>()->GetInteger("status"), 1);
    EXPECT_EQ(hint->text, "Tap the button to cheer");
}
