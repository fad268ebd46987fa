/*
 * Plays the color store from launch to purchase and checks what the player sees against what is
 * stored. A typical test puts a balance into storage, launches the scene, opens the window and
 * clicks a sale, then reads the effects back through the singletons, the palette row and
 * SecurePrefs. Animations advance with the frames a test runs, so the timing checks stop at chosen
 * moments, some of them a frame before and after a change.
 */
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/input/Input.h"
#include "stage/InGamePannel.h"
#include "store/BtnBuyColor.h"
#include "store/StoreFeedback.h"

namespace {

using pbtest::ExpectColor;

class ColorStore : public pbtest::StoreSceneTest {
  protected:
    // The balance must be in storage before Launch, because the scene takes its starting money
    // from there.
    void LaunchWithMoney(int money) {
        pb::SecurePrefs::SetInt("userdollor", money);
        Launch();
        WaitForBrush();
    }
    void OpenStore() {
        Press("StoreBtn");
        // The window takes 0.15 s to reach full size; clicks on sales come after that.
        Frames(FramesFor(0.15));
    }
    // The list is read from the current Store on each call, so the helper still works after a
    // restart. The index is not checked.
    BtnBuyColor* Sale(int i) { return Store::instance->colorSellList[size_t(i)]; }
    pb::Button* SaleButton(int i) { return Sale(i)->gameObject()->GetComponent<pb::Button>(); }
    int Money() { return UserDollor::instance->dollorCount; }
    std::string Message() { return StoreFeedback::instance->feedbackText->text; }
    bool MessageShown() { return StoreFeedback::instance->gameObject()->ActiveSelf(); }
    pb::RectTransform* StoreBtnRect() {
        return static_cast<pb::RectTransform*>(Object("StoreBtn")->transform());
    }
    float WindowScale() { return Store::instance->storeTrans->LocalScale().x; }
    // The sale with that price, or -1.
    int SaleAt(int price) {
        for (size_t i = 0; i < Store::instance->colorSellList.size(); ++i)
            if (Sale(int(i))->price == price) return int(i);
        return -1;
    }
};

TEST_F(ColorStore, TheWindowHoldsAtLeastTwelveColorsAtWholePricesWithTheirParts) {
    Launch();
    OpenStore();
    ASSERT_GE(Store::instance->colorSellList.size(), 12u);
    for (size_t i = 0; i < Store::instance->colorSellList.size(); ++i) {
        BtnBuyColor* s = Sale(int(i));
        // A sale's index in the list is also the index in its sold key, so the two must agree.
        EXPECT_EQ(s->colorIdx, int(i));
        EXPECT_GT(s->price, 0);
        EXPECT_EQ(s->thisPrice->text, std::to_string(s->price));
        ExpectColor(s->thisIcon->color, s->thisColor);
        EXPECT_GE(s->transform()->Children().size(), 4u);
        EXPECT_FALSE(s->buyMask->ActiveSelf());
        EXPECT_TRUE(SaleButton(int(i))->CanClick());
    }
}

TEST_F(ColorStore, APriceAboveTheBalanceBuysNothingAndTheExactBalanceBuysIt) {
    // Declared outside the block because the second half buys the same sale that was refused in
    // the first.
    int idx = -1;
    {
        LaunchWithMoney(99);
        idx = SaleAt(100);
        ASSERT_GE(idx, 0) << "a color at 100";
        OpenStore();
        size_t rowBefore = Row().size();
        Press(Sale(idx)->transform());
        EXPECT_EQ(Message(), "Need More Money");
        EXPECT_TRUE(MessageShown());
        EXPECT_EQ(Money(), 99);
        EXPECT_EQ(pb::SecurePrefs::GetInt("userdollor"), 99);
        EXPECT_EQ(Row().size(), rowBefore);
        // HasKey shows that a refused purchase writes nothing at all; reading the count with a
        // default could not tell a stored 0 from a missing key.
        EXPECT_FALSE(pb::SecurePrefs::HasKey("BUY_COLOR_COUNT"));
        EXPECT_FALSE(pb::SecurePrefs::HasKey(Store::SoldKey(idx)));
        EXPECT_TRUE(SaleButton(idx)->CanClick()) << "the button still works";
    }
    // SetDollor adds to the balance rather than replacing it: 99 + 1 meets the price of 100
    // exactly. The scene and its open window carry on from the refused click.
    UserDollor::instance->SetDollor(1);  // 100
    size_t rowBefore = Row().size();
    Press(Sale(idx)->transform());
    EXPECT_EQ(Message(), "Purchase Success");
    EXPECT_EQ(Money(), 0);
    // The default of -1 tells a stored balance of 0 from a missing key.
    EXPECT_EQ(pb::SecurePrefs::GetInt("userdollor", -1), 0);
    ASSERT_EQ(Row().size(), rowBefore + 1);
    ExpectColor(Row().back()->thisColor, Sale(idx)->thisColor, "the last palette entry");
    EXPECT_TRUE(AddButtonIsLast());
    EXPECT_EQ(pb::SecurePrefs::GetInt("BUY_COLOR_COUNT"), 1);
    // The first bought color has index 0, while the count beside it is already 1.
    ExpectColor(BexoUtil::DeserializeColor(pb::SecurePrefs::GetString("BUY_COLOR0")), Sale(idx)->thisColor);
    EXPECT_TRUE(pb::SecurePrefs::GetBool(Store::SoldKey(idx)));
    EXPECT_TRUE(Sale(idx)->buyMask->ActiveSelf());
    EXPECT_FALSE(SaleButton(idx)->CanClick());
}

TEST_F(ColorStore, TheMessageFloatsUpAndFadesInPointEightSeconds) {
    LaunchWithMoney(0);
    OpenStore();
    // Calling the handler directly leaves no frame between the click and the checks of the
    // starting position and color.
    Sale(0)->OnClickBuy();
    auto* text = StoreFeedback::instance->feedbackText;
    EXPECT_EQ(text->rectTransform()->anchoredPosition.y, 0);
    ExpectColor(text->color, {0, 0, 0, 1});
    Frames(FramesFor(0.2));
    // The text rises 100 units in 0.4 s, so it is at 50 after 0.2 s.
    EXPECT_NEAR(text->rectTransform()->anchoredPosition.y, 50, 1);  // linear
    Frames(FramesFor(0.2));
    EXPECT_NEAR(text->rectTransform()->anchoredPosition.y, 100, 1e-3);
    Frames(FramesFor(0.2));
    EXPECT_NEAR(text->color.a, 0.6f, 0.02f);
    // Stops one frame short of 0.8 s, where the message must still show; the two frames after it
    // step past the end.
    Frames(FramesFor(0.2) - 1);
    EXPECT_TRUE(MessageShown());
    Frames(2);
    EXPECT_FALSE(MessageShown());
}

TEST_F(ColorStore, TwoClicksOnASaleInOneFrameChargeOnce) {
    LaunchWithMoney(10000);
    OpenStore();
    glm::vec2 at = Centre(Sale(1)->transform());
    // Two different fingers land on the same button before a frame runs, so both clicks are
    // handled in one frame. The second must find the color already sold: one price is taken and
    // one color is counted.
    pb::Input::PushFingerDown(5, at);
    pb::Input::PushFingerDown(6, at);
    Frames(1);
    pb::Input::PushFingerUp(5, at);
    pb::Input::PushFingerUp(6, at);
    Frames(1);
    EXPECT_EQ(Money(), 10000 - Sale(1)->price);
    EXPECT_EQ(pb::SecurePrefs::GetInt("BUY_COLOR_COUNT"), 1);
}

TEST_F(ColorStore, ASoldColorShowsItsMaskAsSoonAsTheWindowFirstOpensAfterARestart) {
    LaunchWithMoney(1000);
    OpenStore();
    Press(Sale(2)->transform());
    // Without a completed purchase the checks after the restart would say nothing about sold
    // colors, so the test stops here.
    ASSERT_TRUE(pb::SecurePrefs::GetBool(Store::SoldKey(2)));

    Restart();
    WaitForBrush();
    OpenStore();
    EXPECT_TRUE(Sale(2)->isBuy);
    EXPECT_TRUE(Sale(2)->buyMask->ActiveSelf());
    EXPECT_FALSE(SaleButton(2)->CanClick());
    // The neighbor that was not bought shows that the mask belongs to the sold color alone.
    EXPECT_FALSE(Sale(3)->buyMask->ActiveSelf());
    int money = Money();
    Press(Sale(2)->transform());
    EXPECT_EQ(Money(), money) << "a sold color takes no click";
}

TEST_F(ColorStore, TheStoreButtonIsOutWhileTheWindowIsOpenAndBackAtOnceOnClose) {
    Launch();
    WaitForBrush();
    pb::Button* storeBtn = Store::instance->storeBtn;
    EXPECT_FLOAT_EQ(StoreBtnRect()->anchoredPosition.x, -145);
    EXPECT_TRUE(storeBtn->CanClick());

    Press("StoreBtn");
    EXPECT_TRUE(Store::instance->gameObject()->ActiveSelf());
    // The button is disabled at once, while it is still sliding out, so it can't be clicked during
    // the slide.
    EXPECT_FALSE(storeBtn->Enabled());
    Frames(FramesFor(0.15));
    EXPECT_NEAR(WindowScale(), 0.8f, 1e-4) << "the window opens to 0.8";
    // The window needs 0.15 s and the button's slide 0.25 s, so 0.1 s more completes the slide
    // from -145 to 180.
    Frames(FramesFor(0.1));
    EXPECT_NEAR(StoreBtnRect()->anchoredPosition.x, 180, 1e-3);

    Press("BtnClose");
    EXPECT_TRUE(storeBtn->Enabled()) << "back at once";
    EXPECT_TRUE(Store::instance->gameObject()->ActiveSelf()) << "the window still shrinks";
    Frames(FramesFor(0.15));
    EXPECT_FALSE(Store::instance->gameObject()->ActiveSelf());
    // The window shrinks to 0.4, not to zero, and is then switched off.
    EXPECT_NEAR(WindowScale(), 0.4f, 1e-4);
    Frames(FramesFor(0.1));
    EXPECT_NEAR(StoreBtnRect()->anchoredPosition.x, -145, 1e-3);
}

TEST_F(ColorStore, OpeningAgainWhileTheWindowShrinksKeepsItOpen) {
    Launch();
    WaitForBrush();
    OpenStore();
    Store::instance->CloseStore();
    // Three frames leave the shrinking under way, so its step that hides the window is still
    // pending when the button is pressed.
    Frames(3);
    Press("StoreBtn");
    // 0.3 s is twice the length of the shrinking. A hide left over from the close would have run
    // by now and the window would be gone.
    Frames(FramesFor(0.3));
    EXPECT_TRUE(Store::instance->gameObject()->ActiveSelf());
    EXPECT_NEAR(WindowScale(), 0.8f, 1e-4);
}

TEST_F(ColorStore, TheAddButtonOpensTheStoreWithOneListenerAlsoAfterColorsWereAdded) {
    LaunchWithMoney(0);
    // BuyColor adds to the palette without charging, so a balance of 0 is enough.
    for (int i = 0; i < 3; ++i) Pallete::instance->BuyColor({0.5f, 0.5f, 0.5f, 1});
    Frames(1);
    // The pool hands the same add button out each time: it must not gather one listener per color.
    auto* plus = RowChildren().back()->gameObject()->GetComponent<pb::Button>();
    EXPECT_EQ(plus->onClick.ListenerCount(), 1u);
    Press(RowChildren().back());
    EXPECT_TRUE(Store::instance->gameObject()->ActiveSelf());
    EXPECT_FALSE(Store::instance->storeBtn->Enabled());
}

TEST_F(ColorStore, DoneSlidesTheStoreButtonOutAndTheNextStageStartBringsItBack) {
    Launch();
    WaitForBrush();
    Press(Find<InGamePannel>()->btnDone->transform());
    Frames(FramesFor(0.25));
    EXPECT_NEAR(StoreBtnRect()->anchoredPosition.x, 180, 1e-3);
    EXPECT_FALSE(Store::instance->storeBtn->Enabled());
    // The stage start is called directly and the button is checked before any frame: it works
    // again at once, while its slide back takes 0.25 s.
    StageManager::instance->OnClickStart();
    EXPECT_TRUE(Store::instance->storeBtn->Enabled());
    Frames(FramesFor(0.25));
    EXPECT_NEAR(StoreBtnRect()->anchoredPosition.x, -145, 1e-3);
}

}  // namespace
