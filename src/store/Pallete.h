#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/pool/Pool.h"
#include "platform/render/Color.h"

class ReflectPrinter;
class ColorSelector;
class Store;

// The row of paint colors under the page: the designer's colors, then every color bought or won
// (stored, and appended again at each launch), then the add button that opens the store.
class Pallete : public pb::Component {
  public:
    static inline Pallete* instance = nullptr;

    ReflectPrinter* mainObj = nullptr;
    pb::RectTransform* contentTrans = nullptr;  // the selectors, then the add button as last child
    pb::Template colorPrefab;                   // a ColorSelector
    pb::Template addColorPrefab;                // a button with a BtnPlus
    Store* store = nullptr;
    std::vector<ColorSelector*> colorList;  // designer's colors first
    int colorCount = 0;                     // stored added colors
    int currentColorId = 0;

    void LoadUserColorData();
    // Appends a selector of the color, without storing it.
    void AddPallete(pb::Color addColor);
    // Stores the color as the next added one and appends it.
    void BuyColor(pb::Color buyColor);
    void DeselectColor();
    void FindIdx(ColorSelector* tmp);
    // The brush that just became active takes the selected color.
    void SelectColorAtBrushChange();

    static std::string ColorKey(int idx) { return "BUY_COLOR" + std::to_string(idx); }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
