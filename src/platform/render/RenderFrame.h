#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Color.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace pb {

class Camera;

enum class DrawKind { Mesh, Sprite, Text, Particles, UiImage, UiRawImage, UiText };

// One thing to draw, as the renderer saw it in the last frame. The headless backend draws
// nothing, so tests read these to see what would be on screen.
struct DrawItem {
    DrawKind kind = DrawKind::Mesh;
    Ref<Component> source;  // the renderer or UI element
    glm::mat4 model{1};     // mesh space to world (3D), unit quad to screen pixels (UI)
    MeshPtr mesh;           // none: the unit quad, -0.5..0.5 in x and y
    TexturePtr texture;     // none: plain white
    Color color;
    glm::vec4 uvTransform{1, 1, 0, 0};  // uv * xy + zw
    bool lit = false;
    bool transparent = false;
    bool doubleSided = false;
    bool mirrored = false;  // negative determinant: faces wind the other way
    int sortingOrder = 0;
    bool onTop = false;        // drawn last, without the depth test
    float depth = 0;           // distance along the camera's view (3D)
    glm::vec2 rectSize{0};     // UI: the rectangle in canvas units, for rounded corners
    float cornerRadius = 0;    // UI: canvas units
    float softness = 0;        // UI: width of the rounded rectangle's edge fade, canvas units
    TexturePtr detailTexture;  // none: no detail
    glm::vec2 detailScale{1, 1};
    float specular = 0, shininess = 24;
    bool castShadows = false, receiveShadows = false;
    uint32_t firstVertex = 0;  // particles: range in RenderFrame::particleVertices
    uint32_t vertexCount = 0;
};

struct ParticleVertex {
    glm::vec3 position;
    glm::vec2 uv;
    Color color;
};

struct LightState {
    bool present = false;
    glm::vec3 direction{0, -1, 0};  // the way the light shines, world space
    Color color = Color::White();
    float intensity = 1;
    Color ambient;
    Color ground;  // ambient from below (surfaces facing down); defaults to ambient
    // A shadow map over a box around shadowCenter, shadowRadius in every direction.
    bool shadows = false;
    glm::vec3 shadowCenter{0};
    float shadowRadius = 10;
    float shadowStrength = 0.6f;  // share of the light a shadow takes away
    float shadowSoftness = 1.5f;  // blur, shadow-map texels
    int shadowResolution = 1024;
};

enum class CameraClear { SolidColor, DepthOnly, Nothing };

struct CameraPass {
    Ref<Camera> camera;
    glm::mat4 view{1};
    glm::mat4 projection{1};
    Color background;
    CameraClear clear = CameraClear::SolidColor;
    std::vector<DrawItem> items;  // opaque first, then transparent back to front, then on-top ones
};

struct RenderFrame {
    int width = 0, height = 0;
    LightState light;
    std::vector<CameraPass> passes;
    std::vector<DrawItem> overlay;  // UI in draw order, screen pixels, origin bottom left
    std::vector<ParticleVertex> particleVertices;

    void Clear() {
        passes.clear();
        overlay.clear();
        particleVertices.clear();
    }
    // The item drawn for a component (first camera pass, then the overlay), or nullptr.
    const DrawItem* Find(const Component* source) const {
        for (auto& p : passes)
            for (auto& i : p.items)
                if (i.source.Get() == source) return &i;
        for (auto& i : overlay)
            if (i.source.Get() == source) return &i;
        return nullptr;
    }
};

}  // namespace pb
