/*
 * Opens and closes the store window and slides the store button out of and into place. SetStore
 * gives each sale button its index and sold state. Opening and closing share windowTween, so each
 * stops the other before it starts.
 */
#include "store/Store.h"

#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "store/BtnBuyColor.h"

using pb::Tweens;

void Store::Awake() {
    if (!instance) instance = this;
    gameObject()->SetActive(false);
}

void Store::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Store::Start() {
    SetStore();
}

void Store::SetStore() {
    for (size_t i = 0; i < colorSellList.size(); ++i) {
        BtnBuyColor* sale = colorSellList[i];
        sale->colorIdx = int(i);
        // Must be set before SetBtn, which reads it to show the sold mask. The flag is stored by
        // list position, so reordering colorSellList would mark other colors as sold.
        sale->isBuy = pb::SecurePrefs::GetBool(SoldKey(int(i)), false);
        sale->SetBtn();
    }
}

void Store::OnClickStore() {
    // Opening again while the window still shrinks shut: the closing must not hide it afterwards.
    windowTween.Kill();
    storeTrans->SetLocalScale({0.4f, 0.4f, 0.4f});
    gameObject()->SetActive(true);
    windowTween = Tweens::Scale(storeTrans, 0.8f, 0.15f);
    HideStoreBtn();
}

void Store::CloseStore() {
    windowTween.Kill();
    // The window is deactivated at the end of the tween, so that the shrinking can be seen.
    windowTween = Tweens::Scale(storeTrans, 0.4f, 0.15f).SetLink(this).OnComplete([this] {
        gameObject()->SetActive(false);
    });
    AppearStoreBtn();
}

void Store::AppearStoreBtn() {
    storeBtn->SetEnabled(true);
    Tweens::AnchorPosX(static_cast<pb::RectTransform*>(storeBtn->transform()), -145, 0.25f);
}

void Store::HideStoreBtn() {
    storeBtn->SetEnabled(false);
    Tweens::AnchorPosX(static_cast<pb::RectTransform*>(storeBtn->transform()), 180, 0.25f);
}
