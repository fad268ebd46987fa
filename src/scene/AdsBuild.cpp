/*
 * Installs the house-ads SDK if none is present, then creates the ad manager, so an SDK exists
 * before its component does.
 */
#include "scene/AdsBuild.h"

#include "ads/AdsManager.h"
#include "platform/ads/HouseAdsSdk.h"
#include "platform/engine/GameObject.h"
#include "scene/GameData.h"

void BuildAds(pb::Scene& s, const GameData& data) {
    if (!pb::AdsSdk::IsInstalled())
        pb::AdsSdk::Install(std::make_unique<pb::HouseAdsSdk>(pb::HouseAdsSdk::InventoryIn(data.assetsDir)));
    s.CreateObject("AdsManager")->AddComponent<AdsManager>();
}
