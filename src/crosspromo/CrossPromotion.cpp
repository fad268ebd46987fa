#include "crosspromo/CrossPromotion.h"

#include "platform/engine/Handle.h"

void CrossPromotion::PlayCP(pb::RawImage* icon) {
    // An empty list has nothing to show: the icon stays hidden.
    if (CPList.empty()) {
        if (icon) icon->gameObject()->SetActive(false);
        return;
    }
    SetCPInfo();
    StartRoutine(PlayVideo(icon));
}

void CrossPromotion::SetCPInfo() {
    // A start below -1 would index outside the list: it counts as -1.
    if (showIdx < -1) showIdx = -1;
    if (showIdx < int(CPList.size()) - 1)
        ++showIdx;
    else
        showIdx = 0;
    videoPlayer->SetClip(CPList[size_t(showIdx)].clip);
}

const cpStruct* CrossPromotion::Current() const {
    return showIdx >= 0 && showIdx < int(CPList.size()) ? &CPList[size_t(showIdx)] : nullptr;
}

pb::Routine CrossPromotion::PlayVideo(pb::RawImage* cpIcon) {
    pb::Ref<pb::RawImage> icon(cpIcon);
    videoPlayer->Prepare();
    if (!videoPlayer->IsPrepared()) co_await pb::WaitSeconds(1);
    if (!icon) co_return;
    const cpStruct& entry = CPList[size_t(showIdx)];
    // A clip that cannot be played shows the game's still picture instead of an empty texture.
    if (videoPlayer->PrepareFailed() && entry.still) {
        icon->texture = entry.still;
        co_return;
    }
    icon->texture = videoPlayer->Texture();
    videoPlayer->Play();
}
