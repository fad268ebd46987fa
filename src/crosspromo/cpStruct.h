#pragma once
#include <string>

#include "platform/render/Texture.h"
#include "platform/video/VideoPlayer.h"

// One promoted game.
struct cpStruct {
    pb::VideoClip clip;
    std::string iOSurl;  // its store page
    // Shown instead of the video when the clip cannot be played.
    pb::TexturePtr still;
};
