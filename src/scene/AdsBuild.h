#pragma once
#include "platform/engine/Scene.h"

struct GameData;

// The ad manager, on the house-ads SDK unless another SDK is installed already (tests).
void BuildAds(pb::Scene& s, const GameData& data);
