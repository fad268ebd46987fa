#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/render/Texture.h"
#include "scene/CelebrationBuild.h"
#include "scene/GalleryBuild.h"
#include "scene/GameData.h"

// What the game scene needs decoded before it is built: done off the main thread.
struct GameAssets {
    GameData data;
    std::vector<pb::TexturePtr> pages;  // line art per catalogue entry (none: a white page)
    CelebrationArt celebration;
    GalleryArt galleryArt;
    std::vector<pb::TexturePtr> promoStills;  // per promoted game (none: no still)
};

std::shared_ptr<GameAssets> LoadGameAssets(const std::string& assetsDir);
// Builds every object of the game scene; the scene activates them afterwards.
void BuildGameScene(pb::Scene& scene, const GameAssets& assets);

// Registers the scene "Game" with the scene manager.
void RegisterGameScene(const std::string& assetsDir);
