/*
 * Registers the splash, game and showcase scenes, with the splash as default and the game scene
 * following it.
 */
#include "app/App.h"
#include "app/Showcase.h"
#include "scene/GameScene.h"
#include "scene/SplashScene.h"

void RegisterScenes(App& app) {
    std::string assets = GameData::FindAssetsDir();
    RegisterGameScene(assets);
    RegisterSplashScene(assets, "Game");
    app.SetDefaultScene("Splash");
    app.SetSceneAfterSplash("Game");
    app.RegisterScene("Showcase", BuildShowcase);
}
