#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Sprite.h"

namespace pb {

// What a renderer needs to know about the camera it is drawn for.
struct ViewInfo {
    glm::mat4 view{1};
    glm::vec3 position{0};
    glm::vec3 right{1, 0, 0};
    glm::vec3 up{0, 1, 0};
    glm::vec3 forward{0, 0, 1};
};

// Base of everything drawn in the scene. Drawn while enabled and active.
class Renderer : public Component {
public:
    // This renderer's own material. The first call copies the shared material, so a change
    // touches this renderer only (unless the instance was handed to another renderer).
    MaterialPtr GetMaterial();
    // Makes m this renderer's material instance. Handing one renderer's instance to another
    // (b->SetMaterial(a->GetMaterial())) makes both show the very same material and texture.
    void SetMaterial(MaterialPtr m);
    // The material as assigned, without copying.
    const MaterialPtr& SharedMaterial() const { return material; }
    // Assigns a material that others share; the next GetMaterial() copies it.
    void SetSharedMaterial(MaterialPtr m);

    // Transparent things with a higher order draw later (on top).
    int sortingOrder = 0;
    // Drawn after everything else its camera sees, through whatever stands in front: feedback
    // that scenery must never cut.
    bool drawOnTop = false;

    // Adds this renderer's draw items for one camera.
    virtual void Collect(std::vector<DrawItem>& out, RenderFrame& frame, const ViewInfo& view) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    DrawItem BaseItem(DrawKind kind) const;

    MaterialPtr material;
    bool ownsInstance = false;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer();
    MeshRenderer* SetMesh(MeshPtr m) {
        mesh = std::move(m);
        return this;
    }
    const MeshPtr& GetMesh() const { return mesh; }

    void Collect(std::vector<DrawItem>& out, RenderFrame& frame, const ViewInfo& view) override;

private:
    MeshPtr mesh;
};

// A flat picture in the x-y plane, facing -z, seen from both sides; always blended.
class SpriteRenderer : public Renderer {
public:
    SpritePtr sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    SpriteRenderer();
    void Collect(std::vector<DrawItem>& out, RenderFrame& frame, const ViewInfo& view) override;
};

}  // namespace pb
