/*
 * Checks the row of colors the player paints with: its contents at launch, how bought colors are
 * stored and restored, what a selection does to the brush, and how a long row scrolls. The row is
 * built from the designer's colors, then the bought ones, then the add button, which must stay
 * last. Bought colors are kept as a count plus one string per index, so tests can prepare a
 * palette by writing those keys before Launch. Row() holds the colors alone, while RowChildren()
 * includes the add button.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "StoreFixture.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/input/Input.h"
#include "platform/paint/PaintSphere.h"
#include "platform/render/Screen.h"
#include "store/PaletteScroll.h"

namespace {

using pbtest::ExpectColor;

class Palette : public pbtest::StoreSceneTest {
  protected:
    const StoreData& Designer() { return Assets().data.store; }
    // Selection scales the sprite inside the entry, so the scale is read there and not from the
    // entry itself.
    float Scale(ColorSelector* c) { return c->thisSprite->transform()->LocalScale().x; }
    PaletteScroll* Scroll() { return Find<PaletteScroll>(); }
};

TEST_F(Palette, FreshInstallShowsTheDesignersColorsThenTheAddButton) {
    Launch();
    Frames(1);
    const auto& colors = Designer().paletteColors;
    ASSERT_GE(colors.size(), 6u);
    ASSERT_EQ(Row().size(), colors.size());
    for (size_t i = 0; i < colors.size(); ++i) ExpectColor(Row()[i]->thisSprite->color, colors[i]);
    EXPECT_EQ(RowChildren().size(), colors.size() + 1);
    EXPECT_TRUE(AddButtonIsLast());
    EXPECT_FALSE(pb::SecurePrefs::HasKey("BUY_COLOR_COUNT"));
    // colorCount counts bought colors only, so it is 0 although the row is full.
    EXPECT_EQ(Pallete::instance->colorCount, 0);
}

// At launch the add button lies whole inside the tray, drawn, on the phone and tablet screens.
TEST_F(Palette, TheAddButtonIsInTheTrayAtLaunch) {
    struct Shape {
        int w, h;
    };
    for (Shape shape : {Shape{1080, 1920}, Shape{1440, 2960}, Shape{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        // The old scene goes first and the new size is set before Launch, so each layout is built
        // for its own screen.
        pb::Engine::Get().Reset();
        pb::Screen::SetSize(shape.w, shape.h);
        Launch();
        Frames(1);
        ASSERT_EQ(RowChildren().size(), 9u) << "the 8 starting colors and the add button";
        ASSERT_TRUE(AddButtonIsLast());
        pb::Transform* plus = RowChildren().back();
        for (pb::Graphic* g : plus->gameObject()->GetComponentsInChildren<pb::Graphic>(true))
            EXPECT_TRUE(g->Enabled()) << g->gameObject()->name;
        // Screen edges: the button's (108 canvas units wide) within the tray's.
        auto edges = [](pb::Transform* t) {
            pb::UiPlacement place;
            EXPECT_TRUE(pb::UiSystem::Get().Placement(static_cast<pb::RectTransform*>(t), place));
            // Two opposite corners are taken to the screen and sorted, so the result is left and
            // right edge even if the transform mirrors the axis. The returned x and y are
            // therefore both horizontal positions.
            glm::vec2 a = glm::vec2(place.toScreen * glm::vec4(place.RectMin(), 0, 1));
            glm::vec2 b = glm::vec2(place.toScreen * glm::vec4(place.RectMin() + place.size, 0, 1));
            return glm::vec2(std::min(a.x, b.x), std::max(a.x, b.x));
        };
        // For both results x is the left edge and y the right edge, in screen pixels.
        glm::vec2 button = edges(plus), tray = edges(Scroll()->transform());
        EXPECT_GE(button.x, tray.x);
        EXPECT_LE(button.y, tray.y);
        EXPECT_GE(button.x, 0);
        EXPECT_LE(button.y, float(shape.w));
        EXPECT_GT(button.y - button.x, 50) << "a button, not a dot";
    }
}

TEST_F(Palette, BoughtColorsAreStoredInOrderAndComeBackAfterTheDesignersOnesAtEveryLaunch) {
    Launch();
    const pb::Color first{0.1f, 0.2f, 0.3f, 1}, second{0.9f, 0.8f, 0.7f, 1};
    Pallete::instance->BuyColor(first);
    EXPECT_TRUE(AddButtonIsLast()) << "right after a color is added";
    Pallete::instance->BuyColor(second);
    EXPECT_TRUE(AddButtonIsLast());
    // The count and the strings are checked before any restart: BuyColor stores each color when it
    // is called.
    EXPECT_EQ(pb::SecurePrefs::GetInt("BUY_COLOR_COUNT", -1), 2);
    ExpectColor(BexoUtil::DeserializeColor(pb::SecurePrefs::GetString("BUY_COLOR0")), first, "BUY_COLOR0");
    ExpectColor(BexoUtil::DeserializeColor(pb::SecurePrefs::GetString("BUY_COLOR1")), second, "BUY_COLOR1");

    // The second launch catches a load that stores the colors again: the row would then grow
    // beyond n + 2 entries.
    for (int launch = 0; launch < 2; ++launch) {
        Restart();
        Frames(1);
        size_t n = Designer().paletteColors.size();
        ASSERT_EQ(Row().size(), n + 2);
        for (size_t i = 0; i < n; ++i) ExpectColor(Row()[i]->thisSprite->color, Designer().paletteColors[i]);
        ExpectColor(Row()[n]->thisSprite->color, first);
        ExpectColor(Row()[n + 1]->thisSprite->color, second);
        EXPECT_TRUE(AddButtonIsLast());
        // n designer colors, two bought ones and one add button make n + 3.
        EXPECT_EQ(RowChildren().size(), n + 3) << "no add button left behind";
        EXPECT_EQ(Pallete::instance->colorCount, 2);
    }
}

TEST_F(Palette, AColorWithAlphaBelowOneShowsItUntilTheNextLaunchAndOpaqueAfter) {
    Launch();
    WaitForBrush();
    Pallete::instance->BuyColor({1, 0.5f, 0.25f, 0.3f});
    ColorSelector* added = Row().back();
    ExpectColor(added->thisSprite->color, {1, 0.5f, 0.25f, 0.3f});
    added->OnClickBtn();
    // The brush takes the color as it was given, with its alpha of 0.3, and not the opaque form
    // that comes back from storage.
    EXPECT_NEAR(BrushColor().a, 0.3f, 1e-6);

    Restart();
    Frames(1);
    ExpectColor(Row().back()->thisSprite->color, {1, 0.5f, 0.25f, 1});
}

TEST_F(Palette, ACountAboveTheStoredColorsShowsTheMissingOnesOpaqueBlack) {
    // The count promises two colors, but only index 0 has a string. The row still gets two
    // entries, so later colors keep their places.
    pb::SecurePrefs::SetInt("BUY_COLOR_COUNT", 2);
    pb::SecurePrefs::SetString("BUY_COLOR0", BexoUtil::SerializeColor({0, 1, 0, 1}));
    Launch();
    Frames(1);
    ExpectColor(Row()[Row().size() - 2]->thisSprite->color, {0, 1, 0, 1});
    ExpectColor(Row().back()->thisSprite->color, {0, 0, 0, 1});
    EXPECT_TRUE(AddButtonIsLast());
}

TEST_F(Palette, SelectingGrowsTheColorShrinksTheOthersPaintsInItAndSurvivesABrushChange) {
    Launch();
    WaitForBrush();
    // Lets the growth of the start color finish before its scale is measured.
    Frames(FramesFor(0.2));
    ASSERT_GE(Row().size(), 3u);
    EXPECT_NEAR(Scale(Row()[0]), 1.2f, 1e-4) << "the start color, taken by the first brush";
    // The first brush's own selection may have ticked already, so later checks count from here.
    int ticks = haptics->selections;

    Press(Row()[2]->transform());
    EXPECT_EQ(haptics->selections, ticks + 1);
    EXPECT_EQ(Pallete::instance->currentColorId, 2);
    Frames(FramesFor(0.1));
    EXPECT_NEAR(Scale(Row()[2]), 1.2f, 1e-4);
    EXPECT_NEAR(Scale(Row()[0]), 1.0f, 1e-4);
    pb::Color chosen = Designer().paletteColors[2];
    ExpectColor(BrushColor(), chosen, "brush in hand");

    StageManager::instance->mainObj->ChangeBrush();
    // The change takes some frames, so the test waits until brush 0 is both current and active. If
    // that takes more than 1 s, RunUntil returns false and the test stops.
    ASSERT_TRUE(pb::Engine::Get().RunUntil(
        [] {
            return StageManager::instance->mainObj->CurrentBrushIdx() == 0 &&
                   BrushSelecter::instance->GetBrush(0)->IsActiveAndEnabled();
        },
        FramesFor(1)));
    ExpectColor(BrushColor(), chosen, "the new brush");
    auto* sphere = BrushSelecter::instance->GetBrush(0)->gameObject()->GetComponent<pb::PaintSphere>();
    // The sphere that does the painting holds its own color as a vector, with red in x, so it is
    // checked apart from the brush.
    EXPECT_NEAR(sphere->color.x, chosen.r, 1e-6);
    EXPECT_EQ(haptics->selections, ticks + 2) << "the brush change selects the color again, with its tick";
}

// A long palette: the row scrolls, the add button stays last and a tap after a scroll still selects.
TEST_F(Palette, ALongRowScrollsByDragAndWheelAndTapsStillSelect) {
    // The colors are written straight to storage, which needs no money and makes the row long from
    // the first frame. Red runs from 0 to 29/30, so no two of them are the same.
    for (int i = 0; i < 30; ++i) {
        pb::SecurePrefs::SetString(Pallete::ColorKey(i),
                                   BexoUtil::SerializeColor({i / 30.0f, 0.5f, 0.5f, 1}));
    }
    pb::SecurePrefs::SetInt("BUY_COLOR_COUNT", 30);
    Launch();
    WaitForBrush();
    Frames(1);
    PaletteScroll* scroll = Scroll();
    ASSERT_TRUE(scroll->CanScroll());
    EXPECT_FLOAT_EQ(scroll->Offset(), 0) << "the row starts at its first color";
    EXPECT_TRUE(AddButtonIsLast());

    // A drag to the left scrolls; the color it started on is not selected.
    ColorSelector* under = Row()[3];
    glm::vec2 from = Centre(under->transform());
    pb::Input::PushFingerDown(4, from);
    Frames(1);
    // The finger moves 60 pixels a frame for ten frames, so the row sees a real drag of 600 pixels
    // and not one jump.
    for (int k = 1; k <= 10; ++k) {
        pb::Input::PushFingerMove(4, from - glm::vec2(60.0f * float(k), 0));
        Frames(1);
    }
    pb::Input::PushFingerUp(4, from - glm::vec2(600, 0));
    Frames(1);
    EXPECT_LT(scroll->Offset(), -400);
    EXPECT_EQ(Pallete::instance->currentColorId, 0) << "a drag selects nothing";
    // The drag must not reach the canvas behind the row either, where it would start a stroke.
    EXPECT_FALSE(
        StageManager::instance->mainObj->CurrentBrush()->GetComponent<BrushController>()->IsPainting());

    // The wheel scrolls on to the end and no further: the add button is then on screen, last.
    for (int k = 0; k < 80; ++k) pb::Input::PushScroll(Centre(scroll->transform()), {0, -1});
    Frames(2);
    // The offset runs from 0 at the first color down to the negative MinOffset at the end. Eighty
    // notches go well past it, so this checks the limit too.
    EXPECT_FLOAT_EQ(scroll->Offset(), scroll->MinOffset());
    glm::vec2 plus = Centre(RowChildren().back());
    EXPECT_GT(plus.x, 0);
    EXPECT_LT(plus.x, 1080);
    EXPECT_TRUE(AddButtonIsLast());

    // A tap on a color brought into view selects it and paints with it.
    ColorSelector* target = Row()[Row().size() - 2];
    Press(target->transform());
    // A color's id is its place in the row, so the last but one has the id size - 2.
    EXPECT_EQ(Pallete::instance->currentColorId, int(Row().size()) - 2);
    ExpectColor(BrushColor(), target->thisColor);

    // The wheel elsewhere does nothing; back over the row, it returns to the start.
    pb::Input::PushScroll({540, 1200}, {0, 1});
    // This notch points back to the start. Had the row taken it, the offset would have left
    // MinOffset.
    Frames(1);
    EXPECT_FLOAT_EQ(scroll->Offset(), scroll->MinOffset());
    // Again more notches than needed, to show that the row stops at 0.
    for (int k = 0; k < 80; ++k) pb::Input::PushScroll(Centre(scroll->transform()), {0, 1});
    Frames(1);
    EXPECT_FLOAT_EQ(scroll->Offset(), 0);
}

TEST_F(Palette, AColorAddedDuringPlayScrollsTheRowToItsEnd) {
    Launch();
    WaitForBrush();
    // Four more colors after the 8 starting ones make 12, enough to overflow the tray.
    for (int i = 0; i < 4; ++i) Pallete::instance->BuyColor({0.2f, 0.2f, 0.2f * float(i), 1});
    Frames(1);
    // A row that fits has nothing to scroll, and the offset check below would then prove little.
    ASSERT_TRUE(Scroll()->CanScroll());
    EXPECT_FLOAT_EQ(Scroll()->Offset(), Scroll()->MinOffset());
    glm::vec2 plus = Centre(RowChildren().back());
    EXPECT_LT(plus.x, 1080);
}

}  // namespace
