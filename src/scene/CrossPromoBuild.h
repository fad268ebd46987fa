#pragma once
#include "platform/engine/Scene.h"

struct GameAssets;

// The promoted games' icon on the claim panel's cp / cpBg places, with its turning ring and label.
void BuildCrossPromotion(pb::Scene& s, const GameAssets& a);
