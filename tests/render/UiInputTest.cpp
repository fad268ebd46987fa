// Canvas layout, the over-UI hit test, the click rule and finger events, headless.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "RenderTestSupport.h"

using namespace pb;

namespace {

// Each construction resets the engine through FreshScene, so a fixture serves one test or one
// table row, and objects from an earlier one must not be used afterwards. The canvas keeps its
// default scale mode, which at 1080 x 1920 gives the 1080/1242 factor ScreenOf relies on.
struct UiFixture {
    Scene& scene;
    Transform* canvas;
    explicit UiFixture(int w = 1080, int h = 1920) : scene(pbtest::FreshScene(w, h)) {
        GameObject* c = scene.CreateUiObject("Canvas");
        c->AddComponent<Canvas>();
        canvas = c->transform();
    }
    // Parents to the canvas when no parent is given. The one anchor serves as both min and max, so
    // the anchor span is zero and size is the element's full size. A stretched element has to be
    // set up by hand, like the Bar below.
    GameObject* Element(const char* name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size,
                        Transform* parent = nullptr) {
        GameObject* go = scene.CreateUiObject(name, parent ? parent : canvas);
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->anchorMin = rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return go;
    }
    // A button with an image, centred at pos (canvas units from the canvas centre).
    Button* MakeButton(const char* name, glm::vec2 pos, int* clicks) {
        // Buttons at x = -300 and x = 300 cover -450..-150 and 150..450, so no point hits both.
        GameObject* go = Element(name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {300, 200});
        go->AddComponent<Image>();
        auto* b = go->AddComponent<Button>();
        // The listener keeps the raw pointer, so the counter must live for as long as a click can
        // arrive.
        b->AddListener([clicks] { ++*clicks; });
        return b;
    }
};

// Screen point of a canvas point (canvas units from the centre) on a 1080 x 1920 screen.
glm::vec2 ScreenOf(glm::vec2 canvasPoint) { return glm::vec2(540, 960) + canvasPoint * (1080.0f / 1242.0f); }


}  // namespace

TEST(Canvas, ScaleKeepsTheReferenceRectangleOnScreen) {
    struct Case {
        int w, h;
        CanvasScaleMode mode;
        float match;
        float scale;
    };
    // The factors come from a 1242 x 2208 reference. Expand takes the smaller ratio: 1080 x 2340
    // gives 0.870 across and 1.060 up, so 0.870. Match 1 takes the height ratio alone. Match 0.5
    // blends the ratios 1 and 0.5 as powers, giving sqrt(0.5) = 0.707, where a plain average would
    // give 0.75.
    const Case cases[] = {
        {1242, 2208, CanvasScaleMode::Expand, 0, 1},
        {1080, 1920, CanvasScaleMode::Expand, 0, 1080.0f / 1242},
        {1080, 2340, CanvasScaleMode::Expand, 0, 1080.0f / 1242},  // tall phone: width decides
        {1536, 2048, CanvasScaleMode::Expand, 0, 2048.0f / 2208},  // tablet: height decides
        {1080, 2340, CanvasScaleMode::MatchWidthOrHeight, 1, 2340.0f / 2208},
        {1242, 1104, CanvasScaleMode::MatchWidthOrHeight, 0.5f, std::sqrt(0.5f)},
        {1080, 1920, CanvasScaleMode::ConstantPixelSize, 0, 1},
    };
    for (const Case& c : cases) {
        UiFixture ui(c.w, c.h);
        auto* canvas = ui.canvas->gameObject()->GetComponent<Canvas>();
        // No frame runs between these writes and the reads below, so the factor must follow the
        // fields directly.
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        // Size is in canvas units, so times the factor it must return the pixel width: the tablet
        // row is 1656 units wide, and 1656 * 0.9275 is 1536.
        EXPECT_NEAR(canvas->Size().x * canvas->ScaleFactor(), float(c.w), 1e-2f);
    }
}

TEST(Canvas, AnchorsPivotsScalesAndLaterSiblingsOnTop) {
    UiFixture ui(1080, 1920);
    // 1080 x 1920 has the same shape as the reference, so both axes share this factor, about
    // 0.8696.
    const float k = 1080.0f / 1242.0f;
    // Top-right corner, pivot at its own top right, 48 units in from both edges.
    GameObject* badge = ui.Element("Badge", {1, 1}, {1, 1}, {-48, -48}, {150, 150});
    badge->AddComponent<Image>();
    UiPlacement p;
    ASSERT_TRUE(UiSystem::Get().Placement(static_cast<RectTransform*>(badge->transform()), p));
    // toScreen maps points of the element's own rectangle to screen pixels, with y counted up from
    // the bottom edge. The w of 1 lets its translation apply.
    glm::vec4 topRight = p.toScreen * glm::vec4(p.RectMin() + p.size, 0, 1);
    glm::vec4 bottomLeft = p.toScreen * glm::vec4(p.RectMin(), 0, 1);
    EXPECT_NEAR(topRight.x, 1080 - 48 * k, 0.01f);
    EXPECT_NEAR(topRight.y, 1920 - 48 * k, 0.01f);
    // 198 is the 48 inset plus the 150 size: 1080 - 198 * 0.8696 is about 907.8.
    EXPECT_NEAR(bottomLeft.x, 1080 - 198 * k, 0.01f);
    EXPECT_NEAR(bottomLeft.y, 1920 - 198 * k, 0.01f);

    // A stretched bar along the bottom with margins, and a child scaled about its pivot.
    GameObject* bar = ui.scene.CreateUiObject("Bar", ui.canvas);
    auto* rt = static_cast<RectTransform*>(bar->transform());
    // Anchors at both ends of the bottom edge tie the width to the canvas: 1242 - 200 = 1042
    // units, with 100 left free on each side because the pivot is in the middle. The y anchors are
    // equal, so 300 is the height itself.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    rt->pivot = {0.5f, 0};
    rt->anchoredPosition = {0, 100};
    rt->sizeDelta = {-200, 300};
    bar->AddComponent<Image>();
    GameObject* icon = ui.Element("Icon", {0, 0.5f}, {0, 0.5f}, {0, 0}, {100, 100}, bar->transform());
    // The pivot is the middle of the icon's left edge, so that edge stays on the bar's while the
    // square grows to 200 units rightwards and 100 each up and down.
    icon->transform()->SetLocalScale({2, 2, 1});
    icon->AddComponent<Image>();
    ASSERT_TRUE(UiSystem::Get().Placement(rt, p));
    EXPECT_NEAR((p.toScreen * glm::vec4(p.RectMin(), 0, 1)).x, 100 * k, 0.01f);
    EXPECT_NEAR(p.size.x, 1042, 0.01f);
    ASSERT_TRUE(UiSystem::Get().Placement(static_cast<RectTransform*>(icon->transform()), p));
    glm::vec4 iconMax = p.toScreen * glm::vec4(p.RectMin() + p.size, 0, 1);
    // The bar's left margin of 100 plus the scaled width of 200. The height below adds the bar's
    // bottom at 100, half its height (150) and half the scaled icon (100), so 350 units.
    EXPECT_NEAR(iconMax.x, (100 + 200) * k, 0.01f);
    EXPECT_NEAR(iconMax.y, (100 + 150 + 100) * k, 0.01f);

    // Builds the draw list without running an engine frame. The overlay is in paint order, where a
    // later entry covers an earlier one: siblings as created, and a child after its parent.
    RenderSystem::Get().BuildFrame();
    std::vector<const Component*> order;
    for (auto& item : RenderSystem::Get().LastFrame().overlay) order.push_back(item.source.Get());
    std::vector<const Component*> expected = {badge->GetComponent<Image>(), bar->GetComponent<Image>(),
                                              icon->GetComponent<Image>()};
    EXPECT_EQ(order, expected);
}

TEST(Ui, OverUiHitTestFindsTopmostRaycastTargetOnly) {
    UiFixture ui;
    GameObject* panel = ui.Element("Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
    auto* panelImage = panel->AddComponent<Image>();
    GameObject* child = ui.Element("Child", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, panel->transform());
    auto* childImage = child->AddComponent<Image>();
    GameObject* label = ui.Element("Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 400}, {300, 100});
    // Label and Hidden both lie clear of the panel, which ends 300 units from the centre, so a
    // null result there shows that they were skipped and nothing else was hit.
    label->AddComponent<Image>()->raycastTarget = false;
    GameObject* hidden = ui.Element("Hidden", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {300, 100});
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    // A rotated element: its corner region is outside after a 45 degree turn.
    GameObject* turned = ui.Element("Turned", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 700}, {200, 200});
    turned->AddComponent<Image>();
    turned->transform()->SetLocalEulerAngles({0, 0, 45});

    struct Case {
        const char* what;
        glm::vec2 canvasPoint;
        const Graphic* hit;
    };
    // The turned square's half diagonal is 141.4. A point 130 above its centre is inside, though
    // the unturned edge would be at 100. At an offset of (95, 95) the sum 190 exceeds 141.4, so
    // the point is outside, though the unturned square would contain it.
    const Case cases[] = {
        {"panel", {250, 250}, panelImage},
        {"child over its parent", {0, 0}, childImage},
        {"outside everything", {0, -800}, nullptr},
        {"not a raycast target", {0, 400}, nullptr},
        {"inactive object", {0, -500}, nullptr},
        {"inside the turned square", {0, 700 + 130}, turned->GetComponent<Image>()},
        {"turned away corner", {95, 700 + 95}, nullptr},
    };
    for (const Case& c : cases) {
        glm::vec2 screen = ScreenOf(c.canvasPoint);
        // Hits are compared by pointer, so at the centre only the child's own image passes, not
        // the panel under it. IsOverUi has to agree with the ray cast at each point.
        EXPECT_EQ(UiSystem::Get().Raycast(screen), c.hit) << c.what;
        EXPECT_EQ(Input::IsOverUi(screen), c.hit != nullptr) << c.what;
    }
}

TEST(Button, ClickIsPressAndReleaseOnTheSameActiveEnabledInteractableButton) {
    // setup runs before the press and the other hook after the press frame. A null function leaves
    // the buttons as they are.
    struct Case {
        const char* what;
        std::function<void(Button* a, Button* b)> setup;
        bool releaseOnB;
        std::function<void(Button* a)> betweenPressAndRelease;
        int clicksA, clicksB;
    };
    // The button's state counts at both ends: one that could not take the press gets no click by
    // becoming interactable later, and one that loses its state while pressed loses the click.
    const Case cases[] = {
        {"press and release on A", nullptr, false, nullptr, 1, 0},
        {"press on A, release on B", nullptr, true, nullptr, 0, 0},
        {"A not interactable", [](Button* a, Button*) { a->interactable = false; }, false, nullptr, 0, 0},
        {"A disabled", [](Button* a, Button*) { a->SetEnabled(false); }, false, nullptr, 0, 0},
        {"A inactive", [](Button* a, Button*) { a->gameObject()->SetActive(false); }, false, nullptr, 0, 0},
        {"A made non-interactable while pressed", nullptr, false, [](Button* a) { a->interactable = false; }, 0, 0},
        {"A made interactable while pressed", [](Button* a, Button*) { a->interactable = false; }, false,
         [](Button* a) { a->interactable = true; }, 0, 0},
        {"A disabled while pressed", nullptr, false, [](Button* a) { a->SetEnabled(false); }, 0, 0},
    };
    for (const Case& c : cases) {
        UiFixture ui;
        int clicksA = 0, clicksB = 0;
        Button* a = ui.MakeButton("A", {-300, 0}, &clicksA);
        Button* b = ui.MakeButton("B", {300, 0}, &clicksB);
        if (c.setup) c.setup(a, b);
        glm::vec2 onA = ScreenOf({-300, 0}), onB = ScreenOf({300, 0});
        // Pushed events wait for the next frame, so running one after each push keeps press, hook,
        // move and release apart.
        Input::PushFingerDown(1, onA);
        Engine::Get().RunFrames(1);
        if (c.betweenPressAndRelease) c.betweenPressAndRelease(a);
        glm::vec2 up = c.releaseOnB ? onB : onA;
        Input::PushFingerMove(1, up);
        Engine::Get().RunFrames(1);
        Input::PushFingerUp(1, up);
        Engine::Get().RunFrames(1);
        EXPECT_EQ(clicksA, c.clicksA) << c.what;
        EXPECT_EQ(clicksB, c.clicksB) << c.what;
    }
}

TEST(Button, TouchOnAChildGraphicPressesTheButtonAndPressTintsIt) {
    UiFixture ui;
    int clicks = 0;
    Button* b = ui.MakeButton("Start", {0, 0}, &clicks);
    GameObject* label = ui.Element("Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 60}, b->transform());
    // The label's image covers the button's centre and takes the hit, so the press has to climb
    // from it to the Button on the parent.
    label->AddComponent<Image>();
    Input::PushFingerDown(3, ScreenOf({0, 0}));
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(b->IsPressed());
    const DrawItem* drawn = RenderSystem::Get().LastFrame().Find(b->gameObject()->GetComponent<Image>());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->color, b->pressedColor);
    // (100, 50) is off the 100 x 60 label but inside the 300 x 200 button, so the release is
    // matched by button and not by the graphic first touched.
    Input::PushFingerUp(3, ScreenOf({100, 50}));
    Engine::Get().RunFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->IsPressed());
    // Two fingers: the second releases elsewhere and clicks nothing, the first clicks.
    Input::PushFingerDown(1, ScreenOf({0, 0}));
    Input::PushFingerDown(2, ScreenOf({10, 0}));
    Engine::Get().RunFrames(1);
    Input::PushFingerUp(2, ScreenOf({0, -700}));
    // Both fingers lift in one frame with the miss handled first. It must not cancel finger 1's
    // press, so the count goes from 1 to 2.
    Input::PushFingerUp(1, ScreenOf({0, 0}));
    Engine::Get().RunFrames(1);
    EXPECT_EQ(clicks, 2);
}

TEST(Input, FingerEventsInOrderWithPositionsDeltasAndOverUi) {
    UiFixture ui;
    // Covers the full width and the bottom 300 units, about 261 pixels, so (540, 50) is on it and
    // (540, 960) is not.
    ui.Element("Palette", {0.5f, 0}, {0.5f, 0}, {0, 0}, {1242, 300})->AddComponent<Image>();
    auto* cam = ui.scene.CreateObject("Camera")->AddComponent<Camera>();
    // Ten units back from the z = 0 plane, so the screen centre at distance 10 lands on the world
    // origin.
    cam->transform()->SetLocalPosition({0, 0, -10});

    std::vector<std::string> log;
    // Holds copies, so seen[i] keeps the finger as it was at log[i] even after it moves on.
    std::vector<Finger> seen;
    Connection c1 = Input::OnFingerDown.Connect([&](const Finger& f) {
        log.push_back("down" + std::to_string(f.index));
        seen.push_back(f);
    });
    Connection c2 = Input::OnFingerUpdate.Connect([&](const Finger& f) {
        log.push_back("held" + std::to_string(f.index));
        seen.push_back(f);
    });
    Connection c3 = Input::OnFingerUp.Connect([&](const Finger& f) {
        log.push_back("up" + std::to_string(f.index));
        seen.push_back(f);
    });

    Input::PushFingerDown(7, {540, 960});
    Engine::Get().RunFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"down7", "held7"}));
    EXPECT_FALSE(seen[0].startedOverGui);
    glm::vec3 world = seen[0].GetWorldPosition(10);
    EXPECT_NEAR(world.x, 0, 1e-4f);
    EXPECT_NEAR(world.y, 0, 1e-4f);
    EXPECT_NEAR(world.z, 0, 1e-4f);

    log.clear();
    seen.clear();
    Input::PushFingerMove(7, {600, 1000});
    Input::PushFingerDown(8, {540, 50});  // on the palette
    Engine::Get().RunFrames(1);
    // Downs are reported before updates although the move was pushed first. A move raises no event
    // of its own and shows only as the delta in held7.
    EXPECT_EQ(log, (std::vector<std::string>{"down8", "held7", "held8"}));
    EXPECT_TRUE(seen[0].startedOverGui);
    EXPECT_EQ(seen[1].ScreenDelta(), glm::vec2(60, 40));
    EXPECT_EQ(seen[1].SwipeScreenDelta(), glm::vec2(60, 40));

    log.clear();
    seen.clear();
    Engine::Get().RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"held7", "held8", "held7", "held8"})) << "held every frame while down";
    // seen[2] is finger 7 in the second still frame. ScreenDelta covers one frame and falls back
    // to zero, while SwipeScreenDelta is measured from the touch point and stays.
    EXPECT_EQ(seen[2].ScreenDelta(), glm::vec2(0, 0));
    EXPECT_EQ(seen[2].SwipeScreenDelta(), glm::vec2(60, 40));
    // The down frame has age 0 and three frames of 1/60 s have followed it.
    EXPECT_NEAR(seen[2].age, 3.0f / 60, 1e-5f);

    log.clear();
    seen.clear();
    Input::PushFingerUp(7, {610, 1000});
    Engine::Get().RunFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"up7", "held8"}));
    // The release position counts too: 610 - 540 = 70. In its last frame a finger gets an up in
    // place of an update.
    EXPECT_EQ(seen[0].SwipeScreenDelta(), glm::vec2(70, 40));
    EXPECT_EQ(Input::Fingers().size(), 1u);

    // A tap within one frame still goes down and up.
    log.clear();
    Input::PushFingerDown(9, {100, 1500});
    Input::PushFingerUp(9, {100, 1500});
    Engine::Get().RunFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"down9", "up9", "held8"}));
}

TEST(Input, KeyDownHoldsForOneFrameOnly) {
    pbtest::FreshScene();
    Input::PushKeyDown(KeyCode::D);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::D)) << "takes effect in the next frame";
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
    EXPECT_TRUE(Input::GetKey(KeyCode::D));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    // With no new event the key-down edge lapses, while GetKey stays true until the queued key-up
    // is processed.
    Engine::Get().RunFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
    EXPECT_TRUE(Input::GetKey(KeyCode::D));
    Input::PushKeyUp(KeyCode::D);
    Engine::Get().RunFrames(1);
    EXPECT_FALSE(Input::GetKey(KeyCode::D));
}

TEST(Input, EngineResetForgetsFingersAndKeys) {
    pbtest::FreshScene();
    Input::PushFingerDown(1, {10, 10});
    Input::PushKeyDown(KeyCode::Space);
    Engine::Get().RunFrames(1);
    ASSERT_EQ(Input::Fingers().size(), 1u);
    pbtest::FreshScene();
    // No frame has run since the reset, so the reset itself must have cleared the input state.
    EXPECT_TRUE(Input::Fingers().empty());
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}
