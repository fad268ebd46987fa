/*
 * Builds and registers the splash scene, and adds the game scene's PushManager object. The
 * registration has two steps: one reads the picture from disk, the other builds the scene from it,
 * with a camera, the scene transfer, the publisher's coordinator and the picture on a canvas. The
 * next scene's name goes along into the transfer object.
 */
#include "scene/SplashScene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Camera.h"
#include "platform/render/Png.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "publisher/AsyncSceneTransfer.h"
#include "publisher/NortvaleSplash.h"
#include "publisher/PushManager.h"
#include "scene/PublisherBuild.h"

namespace {
// The background the picture fades in on and out to: the cream of its hills.
const pb::Color kSplashBackground = pb::Color::Hex(0xFBF6EC);
// Canvas units; the canvas keeps the whole reference rectangle (1242 x 2208) on screen, so the
// square picture stays whole and centred at any shape.
constexpr float kPictureSide = 900;
}  // namespace

void BuildSplashScene(pb::Scene& s, pb::TexturePtr picture, const std::string& nextScene) {
    auto* camera = s.CreateObject("Main Camera")->AddComponent<pb::Camera>();
    camera->backgroundColor = kSplashBackground;

    s.CreateObject("SceneTransfer")->AddComponent<AsyncSceneTransfer>()->sceneName = nextScene;
    BuildPublisher(s);

    pb::GameObject* canvas = s.CreateUiObject("Canvas");
    canvas->AddComponent<pb::Canvas>();
    pb::GameObject* splash = s.CreateUiObject("Splash", canvas->transform());
    auto* rect = static_cast<pb::RectTransform*>(splash->transform());
    rect->sizeDelta = {kPictureSide, kPictureSide};
    auto* image = splash->AddComponent<pb::Image>();
    // Without a picture the image keeps no sprite, but the object and its NortvaleSplash are built
    // all the same.
    if (picture) image->sprite = pb::Sprite::FromTexture(std::move(picture));
    image->preserveAspect = true;
    image->raycastTarget = false;
    splash->AddComponent<NortvaleSplash>();
}

void RegisterSplashScene(const std::string& assetsDir, const std::string& nextScene) {
    std::string path = assetsDir + "/splash/nortvale.png";
    // Both functions capture their strings by value, as they are kept after this call returns.
    pb::Engine::Get().Scenes().Register(
        {"Splash",
         [path] {
             auto picture = pb::ReadPngFile(path);
             if (!picture) pb::Log::Warning("splash: cannot read " + path + "; the splash shows nothing");
             // The texture pointer is wrapped in a second one, so even a failed read hands over
             // something the build step can dereference. The cast there must name this same type.
             return std::static_pointer_cast<void>(std::make_shared<pb::TexturePtr>(picture));
         },
         [nextScene](pb::Scene& s, std::shared_ptr<void> assets) {
             BuildSplashScene(s, *static_cast<pb::TexturePtr*>(assets.get()), nextScene);
         }});
}

void BuildShell(pb::Scene& s) {
    s.CreateObject("PushManager")->AddComponent<PushManager>();
}
