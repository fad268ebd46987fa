#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/Color.h"
#include "platform/render/Texture.h"

namespace pb {

// How a surface looks. Renderers hold materials through shared pointers: two renderers that hold
// the same pointer show the very same material (and texture object).
class Material {
public:
    std::string name;
    Color color = Color::White();
    TexturePtr mainTexture;            // none: plain color
    glm::vec2 mainTextureScale{1, 1};  // uv = mesh uv * scale + offset
    glm::vec2 mainTextureOffset{0, 0};
    bool lit = true;           // shaded by the directional light
    bool transparent = false;  // blended, drawn after opaque things, back to front
    bool doubleSided = false;  // no back-face culling
    // A grey texture (128 = no change) multiplied in at its own tiling: paper grain, weave.
    TexturePtr detailTexture;
    glm::vec2 detailScale{1, 1};
    float specular = 0;            // strength of the light's highlight (lit only): lacquer, metal
    float shininess = 24;          // tightness of that highlight
    bool castShadows = true;       // opaque lit meshes only
    bool receiveShadows = true;    // lit only
    bool unlitReceivesShadows = false;  // unlit, yet darkened in shadows (paper keeps its colours)

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    static std::shared_ptr<Material> Lit(Color c = Color::White(), TexturePtr tex = nullptr);
    static std::shared_ptr<Material> Unlit(Color c = Color::White(), TexturePtr tex = nullptr);
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr Material::Lit(Color c, TexturePtr tex) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->mainTexture = std::move(tex);
    return m;
}

inline MaterialPtr Material::Unlit(Color c, TexturePtr tex) {
    auto m = Lit(c, std::move(tex));
    m->lit = false;
    return m;
}

}  // namespace pb
