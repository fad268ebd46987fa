#pragma once
#include "platform/engine/Scene.h"
#include "platform/render/Texture.h"

// A scene that shows every kind of thing the renderer and the UI draw: a lit box, a textured
// page and its mirrored print (one shared material), sprites, a 3D text, particles, animated
// figures, and a canvas with an image, texts and a button. Object names are stable, for tests.
void BuildShowcase(pb::Scene& scene);

// The page picture: ruled paper, a band along its top, and the left half of a heart whose
// middle lies on the right edge (the spine), so the mirrored print completes it.
pb::TexturePtr MakeShowcasePage(int width, int height);
