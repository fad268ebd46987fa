#pragma once
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/render/Texture.h"

struct GameAssets;
struct GameData;
class CelebEffecter;
class InGamePannel;

// The celebration's pictures (made by tools/gen_celeb_art.py); a missing one is drawn as a plain shape.
struct CelebrationArt {
    std::vector<pb::TexturePtr> emoji;  // five faces: 0, 1 great; 2 middle; 3, 4 weak
    pb::TexturePtr bubble, heart, coin, banner;
};

// Reads the pictures; safe off the main thread.
CelebrationArt LoadCelebrationArt(const GameData& data);

// The audience on its bench in front of the gallery wall, the emoji bubble, earnings pop-up and
// result banner templates, the confetti, and the celebration that drives them. The banner goes
// under the scene's object named "Canvas".
CelebEffecter* BuildCelebration(pb::Scene& s, const GameAssets& a, pb::Transform* light,
                                InGamePannel* inGameUI);
