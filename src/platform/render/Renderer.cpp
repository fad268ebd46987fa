/*
 * Keeps renderers registered with RenderSystem while they are enabled, and turns meshes and
 * sprites into draw items. Each Collect() starts from BaseItem(), then adds its matrix, material
 * values and a view depth for sorting. Values are copied into the item, but meshes and textures
 * are shared by pointer. A renderer with nothing to show adds no item.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/engine/Transform.h"
#include "platform/render/RenderSystem.h"

namespace pb {

// Copy on first access: a shared material is cloned once and later calls return that clone, so
// edits stay with this renderer.
MaterialPtr Renderer::GetMaterial() {
    if (!material) material = std::make_shared<Material>();
    if (!ownsInstance) {
        material = material->Clone();
        ownsInstance = true;
    }
    return material;
}

// Counts as owned, so GetMaterial() returns this very object. Two renderers given the same one
// both show its edits.
void Renderer::SetMaterial(MaterialPtr m) {
    material = std::move(m);
    ownsInstance = true;
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    material = std::move(m);
    ownsInstance = false;
}

void Renderer::OnEnable() {
    RenderSystem::Get().Add(this);
}
void Renderer::OnDisable() {
    RenderSystem::Get().Remove(this);
}

DrawItem Renderer::BaseItem(DrawKind kind) const {
    DrawItem item;
    item.kind = kind;
    item.source = this;
    item.sortingOrder = sortingOrder;
    item.onTop = drawOnTop;
    return item;
}

namespace {
float ViewDepth(const ViewInfo& view, glm::vec3 world) {
    return glm::dot(world - view.position, view.forward);
}

// One object for all mesh renderers; changing it directly shows on each that still uses it.
MaterialPtr DefaultLit() {
    static MaterialPtr m = [] {
        auto d = Material::Lit();
        d->name = "Default";
        return d;
    }();
    return m;
}
}  // namespace

MeshRenderer::MeshRenderer() {
    material = DefaultLit();
}

void MeshRenderer::Collect(std::vector<DrawItem>& out, RenderFrame&, const ViewInfo& view) {
    if (!mesh || !material) return;
    DrawItem item = BaseItem(DrawKind::Mesh);
    item.model = transform()->LocalToWorldMatrix();
    item.mesh = mesh;
    item.texture = material->mainTexture;
    item.color = material->color;
    item.uvTransform = {material->mainTextureScale, material->mainTextureOffset};
    item.lit = material->lit;
    item.transparent = material->transparent;
    item.doubleSided = material->doubleSided;
    item.detailTexture = material->detailTexture;
    item.detailScale = material->detailScale;
    item.specular = material->specular;
    item.shininess = material->shininess;
    item.castShadows = material->castShadows && material->lit && !material->transparent;
    item.receiveShadows = material->receiveShadows && (material->lit || material->unlitReceivesShadows);
    // An odd number of negative scale axes flips the winding: scale (-1, 1, 1) has determinant -1.
    item.mirrored = glm::determinant(glm::mat3(item.model)) < 0;
    // Sorting uses the middle of the bounds, as a mesh's origin may lie far from its visible part.
    glm::vec3 center = (mesh->BoundsMin() + mesh->BoundsMax()) * 0.5f;
    item.depth = ViewDepth(view, glm::vec3(item.model * glm::vec4(center, 1)));
    out.push_back(std::move(item));
}

SpriteRenderer::SpriteRenderer() {
    auto m = Material::Unlit();
    m->transparent = true;
    m->doubleSided = true;
    material = m;
}

void SpriteRenderer::Collect(std::vector<DrawItem>& out, RenderFrame&, const ViewInfo& view) {
    if (!sprite || !sprite->texture) return;
    glm::vec2 size = sprite->Size();
    // Moves the centred unit quad so that the pivot lands on the transform: size (2, 1) with pivot
    // (0, 0) gives (1, 0.5).
    glm::vec2 offset = (glm::vec2(0.5f) - sprite->pivot) * size;
    DrawItem item = BaseItem(DrawKind::Sprite);
    glm::mat4 local(1);
    // The flip acts before the offset, so the picture mirrors within its own rectangle, not around
    // the pivot.
    local[0][0] = size.x * (flipX ? -1.0f : 1.0f);
    local[1][1] = size.y * (flipY ? -1.0f : 1.0f);
    local[3] = glm::vec4(offset, 0, 1);
    item.model = transform()->LocalToWorldMatrix() * local;
    item.texture = sprite->texture;
    item.color = color * (material ? material->color : Color::White());
    item.transparent = true;
    item.doubleSided = true;
    item.mirrored = glm::determinant(glm::mat3(item.model)) < 0;
    // Column 3 already includes the pivot offset, so this is the depth of the quad's centre.
    item.depth = ViewDepth(view, glm::vec3(item.model[3]));
    out.push_back(std::move(item));
}

}  // namespace pb
