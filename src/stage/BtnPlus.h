#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Signal.h"
#include "platform/tween/Tween.h"

class Store;

// The add button at the end of the palette: opens the store; can spin a highlight.
class BtnPlus : public pb::Component {
  public:
    Store* store = nullptr;
    pb::RectTransform* effect = nullptr;  // the button's first child
    pb::Tween rotTween;

    // Makes a click open the store.
    void SetStore();
    void TutorialStart();

  protected:
    void Awake() override;

  private:
    pb::Connection storeClick;
};
