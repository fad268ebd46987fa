#pragma once
#include "platform/engine/Scene.h"
#include "scene/GalleryBuild.h"

// The progress bar over the claim panel, its barrier, and the gift panel on top of everything so far.
void BuildProgressAndGift(pb::Scene& s, pb::Transform* canvas, const GalleryArt& art);
