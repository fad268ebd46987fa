#include "app/App.h"
#include "app/Showcase.h"
#include "scene/GameScene.h"

void RegisterScenes(App& app) {
    RegisterGameScene(GameData::FindAssetsDir());
    app.SetDefaultScene("Game");
    app.RegisterScene("Showcase", BuildShowcase);
}
