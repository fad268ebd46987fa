#pragma once
#include <string>

#include "platform/engine/Scene.h"
#include "platform/render/Texture.h"

// The publisher's splash: its picture centred on a plain background, and the object
// "SceneTransfer" that loads `nextScene` meanwhile.
void BuildSplashScene(pb::Scene& scene, pb::TexturePtr picture, const std::string& nextScene);

// Registers the scene "Splash", which hands over to `nextScene`.
void RegisterSplashScene(const std::string& assetsDir, const std::string& nextScene);

// The objects of the app shell in the game scene (PushManager).
void BuildShell(pb::Scene& scene);
