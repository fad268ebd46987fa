#pragma once
#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Screen.h"

namespace pbtest {

// A fresh engine with an empty active scene and a screen of the given size.
inline pb::Scene& FreshScene(int width = 1080, int height = 1920) {
    pb::Log::SetQuiet(true);
    pb::Engine::Get().Reset();
    pb::Screen::SetSize(width, height);
    return *pb::Engine::Get().Scenes().CreateScene("test");
}

// Offscreen GL never opens a window on a desktop either.
inline void UseOffscreenVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

}  // namespace pbtest
