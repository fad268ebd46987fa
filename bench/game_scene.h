#pragma once
// The real game scene for the benchmarks: its assets loaded once per process, the scene registered
// under `name` (load it with the engine's scene manager).
#include <memory>

#include "platform/engine/Engine.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"

namespace pbbench {

inline void RegisterGameScene(const char* name) {
    static auto assets = LoadGameAssets(GameData::FindAssetsDir());
    pb::Engine::Get().Scenes().Register(
        {name, nullptr, [](pb::Scene& s, std::shared_ptr<void>) { BuildGameScene(s, *assets); }});
}

}  // namespace pbbench
