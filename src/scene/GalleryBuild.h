#pragma once
#include <string>

#include "platform/engine/Scene.h"
#include "platform/render/Sprite.h"

class ReflectPrinter;

// Icons of the gallery, the wallet and the claim panel (assets/ui, drawn by tools/gen_ui_art.py).
// A missing icon leaves its place plain.
struct GalleryArt {
    pb::SpritePtr coin, video, arrowLeft, arrowRight, retry, play, exportIcon, rays, sparkle, ribbon;
};

// Reads the icons; safe off the main thread.
GalleryArt LoadGalleryArt(const std::string& assetsDir);

// The gallery wall's frames and buttons, the wallet counter and the claim panel.
// canvas: the game's UI canvas; the panels go on top of what it holds so far.
void BuildGallery(pb::Scene& s, pb::Transform* canvas, ReflectPrinter* book, const GalleryArt& art);
