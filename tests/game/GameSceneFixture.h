#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/analytics/Analytics.h"
#include "platform/audio/Audio.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/prefs/Storage.h"
#include "platform/remote/RemoteSettings.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "scene/AutoPlayer.h"
#include "scene/GameScene.h"

namespace pbtest {

// The real game scene, built headless on a fresh in-memory store, played through scripted fingers.
class GameSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pb::Log::SetQuiet(true);
        pb::Engine::Get().Reset();
        pb::Storage::OpenInMemory();
        pb::RemoteSettings::Get().Clear();
        pb::Screen::SetSize(1080, 1920);
        haptics = std::make_unique<pb::RecordingHaptics>();
        pb::Analytics::SetCurrent(&analytics);
        pb::Device::SetCurrent(&device);
        pb::Haptics::SetCurrent(haptics.get());
        played.clear();
        playedConnection =
            pb::Audio::Played().Connect([this](const pb::PlayedSound& p) { played.push_back(p.clip); });
    }
    void TearDown() override {
        pb::Engine::Get().Reset();
        pb::Haptics::SetCurrent(nullptr);
        pb::Analytics::SetCurrent(nullptr);
        pb::Device::SetCurrent(nullptr);
        pb::Storage::Close();
    }

    static const GameAssets& Assets() {
        static std::shared_ptr<GameAssets> assets = LoadGameAssets(GameData::FindAssetsDir());
        return *assets;
    }

    // Builds and activates the game scene, then runs its first frame.
    void Launch() {
        auto& scenes = pb::Engine::Get().Scenes();
        scenes.Register(
            {"GameTest", nullptr, [](pb::Scene& s, std::shared_ptr<void>) { BuildGameScene(s, Assets()); }});
        scene = scenes.LoadScene("GameTest");
        Frames(1);
    }

    static void Frames(int n) { pb::Engine::Get().RunFrames(n); }
    static int FramesFor(double seconds) { return int(seconds * 60 + 0.5); }

    template <class T>
    T* Find() const {
        return scene->FindComponent<T>(true);
    }
    pb::GameObject* Object(const std::string& name) const { return scene->FindObject(name); }

    // Presses and releases a UI button where it stands on screen: two frames.
    void Click(const std::string& button) {
        glm::vec2 at;
        ASSERT_TRUE(AutoPlayer::ScreenCentreOf(button, at)) << button;
        pb::Input::PushFingerDown(1, at);
        Frames(1);
        pb::Input::PushFingerUp(1, at);
        Frames(1);
    }

    // Screen point of a world point, for fingers.
    static glm::vec2 ScreenOf(glm::vec3 world) {
        return glm::vec2(pb::Camera::Main()->WorldToScreenPoint(world));
    }

    pb::Scene* scene = nullptr;
    std::unique_ptr<pb::RecordingHaptics> haptics;
    pb::ScriptedAnalytics analytics;  // records the events the game logs
    pb::ScriptedDevice device;
    std::vector<std::string> played;  // clip names of every one-shot asked for
    pb::Connection playedConnection;
};

}  // namespace pbtest
