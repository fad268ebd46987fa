#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/Texture.h"

namespace pb {

// A picture for sprite renderers and UI images. In the scene it is texture size / pixelsPerUnit
// units large, placed so that `pivot` (fractions of its size) sits at the object's origin.
struct Sprite {
    std::string name;
    TexturePtr texture;
    float pixelsPerUnit = 100;
    glm::vec2 pivot{0.5f, 0.5f};

    glm::vec2 Size() const {
        return texture ? glm::vec2(texture->Width(), texture->Height()) / pixelsPerUnit : glm::vec2(0);
    }

    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, float pixelsPerUnit = 100);

    // Generated white shapes (tint them with a color), one unit across; shared, do not change.
    static std::shared_ptr<Sprite> Circle();      // filled, crisp edge
    static std::shared_ptr<Sprite> Disc();        // filled, soft edge fading out (glows, particles)
    static std::shared_ptr<Sprite> Ring();        // outline, a tenth of the diameter thick
    static std::shared_ptr<Sprite> Square();      // plain
    // Rounded rectangle; radius in pixels of a texture of width x height.
    static std::shared_ptr<Sprite> RoundedRect(int width, int height, int radius);
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace pb
