#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace pb {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;  // (0, 0) is the bottom left of a picture as seen; texel row 0 is its top
};

// Triangles with normals and texture coordinates. A face is front when its corners run
// counter-clockwise as seen from outside. The built-in shapes are shared and must not be changed.
class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    // Call after changing vertices or indices so the renderer uploads them again.
    void MarkChanged() { ++version; }
    uint32_t Version() const { return version; }
    // Corrects each triangle's winding to face away from its vertices' normals' side.
    void OrientToNormals();
    // Kept from the last call until MarkChanged(): the renderer asks every frame.
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;

    // 1 x 1 in the x-y plane, facing -z (towards a camera that looks along +z).
    static std::shared_ptr<Mesh> Quad();
    // 1 x 1 x 1, every face showing the whole texture upright as seen from outside.
    static std::shared_ptr<Mesh> Box();
    // Diameter 1 and height 2 along y.
    static std::shared_ptr<Mesh> Cylinder();
    // Diameter 1.
    static std::shared_ptr<Mesh> Sphere();
    // Diameter 1 and height 2 along y.
    static std::shared_ptr<Mesh> Capsule();
    // A turned shape around y from (radius, y) points listed bottom to top, smooth shaded, closed
    // by flat caps where an end's radius is not 0. A new mesh each call.
    static std::shared_ptr<Mesh> Lathe(const std::vector<glm::vec2>& profile, int segments = 24);

    // Renderer-private upload slot.
    uint32_t gpuHandle = 0;
    uint32_t gpuVersion = 0;
    static inline void (*gpuRelease)(Mesh*) = nullptr;

private:
    void UpdateBounds() const;

    uint32_t version = 1;
    mutable uint32_t boundsVersion = 0;
    mutable glm::vec3 boundsMin{0}, boundsMax{0};
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace pb
