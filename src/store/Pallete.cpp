/*
 * Builds the added part of the palette row, stores bought colors and keeps track of the selected
 * one. Start reads the stored colors and appends each through AddPallete; BuyColor stores a new
 * one and uses the same path. ColorSelector reports a tap back through DeselectColor and FindIdx.
 */
#include "store/Pallete.h"

#include <algorithm>

#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "stage/BtnPlus.h"
#include "stage/TutorialManager.h"
#include "store/ColorSelector.h"

void Pallete::Awake() {
    if (!instance) instance = this;
}

void Pallete::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Pallete::Start() {
    LoadUserColorData();
}

void Pallete::LoadUserColorData() {
    colorCount = pb::SecurePrefs::GetInt("BUY_COLOR_COUNT", 0);
    // AddPallete neither stores nor counts, so loading leaves the saved data as it was. A second
    // load would append the same colors again.
    for (int i = 0; i < colorCount; ++i)
        AddPallete(BexoUtil::DeserializeColor(pb::SecurePrefs::GetString(ColorKey(i), ""), ColorKey(i)));
}

void Pallete::AddPallete(pb::Color addColor) {
    pb::Pool& pool = pb::Pool::Get();
    const auto& row = contentTrans->Children();
    // The last child has to be the add button: it is removed here and spawned again below, so that
    // it stays behind the new color.
    if (!row.empty()) pool.Despawn(row.back()->gameObject());

    pb::GameObject* spawned = pool.Spawn(colorPrefab, contentTrans);
    auto* selector = spawned->GetComponent<ColorSelector>();
    selector->thisColor = addColor;
    selector->brush = mainObj;
    selector->SetBtn();
    colorList.push_back(selector);

    auto* plus = pool.Spawn(addColorPrefab, contentTrans)->GetComponent<BtnPlus>();
    plus->store = store;
    plus->SetStore();
    if (TutorialManager::instance) TutorialManager::instance->btnPlus = plus;
}

void Pallete::BuyColor(pb::Color buyColor) {
    // The old count is the next free index: with 2 stored colors the new one goes under BUY_COLOR2
    // and the count becomes 3.
    pb::SecurePrefs::SetString(ColorKey(colorCount), BexoUtil::SerializeColor(buyColor));
    AddPallete(buyColor);
    ++colorCount;
    pb::SecurePrefs::SetInt("BUY_COLOR_COUNT", colorCount);
}

void Pallete::DeselectColor() {
    for (ColorSelector* c : colorList) c->DeselectColor();
}

void Pallete::FindIdx(ColorSelector* tmp) {
    auto it = std::find(colorList.begin(), colorList.end(), tmp);
    // A selector that is not in the list leaves the current selection unchanged.
    if (it != colorList.end()) currentColorId = int(it - colorList.begin());
}

void Pallete::SelectColorAtBrushChange() {
    // Replays a full tap, so the index must lie within colorList.
    colorList[size_t(currentColorId)]->OnClickBtn();
}
