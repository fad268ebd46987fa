#pragma once
#include "platform/engine/Scene.h"
#include "scene/GameScene.h"

// Dresses the built game scene: materials, textures, turned brush parts, warm light and shadows.
// Only looks: no object is moved, resized or added to the game's logic.
void DressGameScene(pb::Scene& scene, const GameAssets& assets);
