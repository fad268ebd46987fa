#include "store/BtnBuyColor.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "rewards/UserDollor.h"
#include "store/Pallete.h"
#include "store/Store.h"
#include "store/StoreFeedback.h"

void BtnBuyColor::Awake() {
    pb::Transform* t = transform();
    thisIcon = t->GetChild(0)->gameObject()->GetComponent<pb::Image>();
    thisPrice = t->GetChild(1)->gameObject()->GetComponent<pb::Text>();
    buyMask = t->GetChild(3)->gameObject();
}

void BtnBuyColor::SetBtn() {
    thisIcon->color = thisColor;
    thisPrice->text = std::to_string(price);
    if (isBuy) DeacitveBuy();
}

void BtnBuyColor::DeacitveBuy() {
    buyMask->SetActive(true);
    gameObject()->GetComponent<pb::Button>()->SetEnabled(false);
}

void BtnBuyColor::OnClickBuy() {
    UserDollor* wallet = UserDollor::instance;
    if (wallet->dollorCount < price) {
        StoreFeedback::instance->FeedbackTween(false);
        return;
    }
    StoreFeedback::instance->FeedbackTween(true);
    // The new palette color and count, the lower total and the sold flag are one change of the
    // store: a crash part way keeps all of them or none.
    pb::StoreBatch purchase;
    Pallete::instance->BuyColor(thisColor);
    wallet->SetDollor(-price);
    pb::SecurePrefs::SetBool(Store::SoldKey(colorIdx), true);
    purchase.Commit();
    DeacitveBuy();
}
