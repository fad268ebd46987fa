#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Texture.h"

// A drawing page of the catalogue: its line art, and a fresh paintable copy of it per attempt.
// The copy becomes the main texture of the page's material and the painter's surface.
class DrawingPage : public pb::Component {
  public:
    pb::TexturePtr lineArt;  // decoded page picture; none: a plain white page
    int width = 512;
    int height = 792;

    void ResetCanvas();
    const std::shared_ptr<pb::RenderTexture>& Canvas() const { return canvas; }

  private:
    std::shared_ptr<pb::RenderTexture> canvas;
};
