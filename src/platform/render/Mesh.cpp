/*
 * Builds triangle meshes for simple solids and lathed profiles, and keeps a cached bounding box
 * for a mesh. The Add helpers append vertices and indices to a mesh that may already hold some,
 * without settling which way their triangles wind. Each builder that adds geometry therefore ends
 * with OrientToNormals, which needs the vertex normals in place. The basic shapes are built on
 * first use and then shared, while Lathe makes a new mesh on each call.
 */
#include "platform/render/Mesh.h"

#include <cmath>
#include <numbers>

namespace pb {

Mesh::~Mesh() {
    // Runs in the destructor body, so the callback still sees a mesh with all its members alive.
    if (gpuHandle && gpuRelease) gpuRelease(this);
}

// Makes each triangle's winding agree with its vertex normals by swapping its last two indices
// where needed. Leftover indices that don't fill a triangle are ignored, and a triangle without
// area is left as it is.
void Mesh::OrientToNormals() {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vertex& a = vertices[indices[i]];
        const Vertex& b = vertices[indices[i + 1]];
        const Vertex& c = vertices[indices[i + 2]];
        // In this left-handed frame a face seen counter-clockwise has its edge cross product
        // pointing away from the viewer, i.e. against the outward normal.
        glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        // For the quad facing -z, the edges (1,0,0) and (1,1,0) give n = (0,0,1); the dot product
        // with the normals is negative, so the order stays.
        if (glm::dot(n, a.normal + b.normal + c.normal) > 0) std::swap(indices[i + 1], indices[i + 2]);
    }
    MarkChanged();
}

// Recomputes the box only when version has moved on since the last call. Editing vertices without
// a new version keeps the old box.
void Mesh::UpdateBounds() const {
    if (boundsVersion == version) return;
    // Starting from a real vertex matters: from zero, a mesh lying between y = 2 and y = 3 would
    // get a box reaching down to 0. An empty mesh gets a zero box.
    boundsMin = boundsMax = vertices.empty() ? glm::vec3(0) : vertices[0].position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
    boundsVersion = version;
}

glm::vec3 Mesh::BoundsMin() const {
    UpdateBounds();
    return boundsMin;
}

glm::vec3 Mesh::BoundsMax() const {
    UpdateBounds();
    return boundsMax;
}

namespace {

// One rectangular face with outward normal n; "up" is the picture's up as seen from outside.
void AddFace(Mesh& m, glm::vec3 center, glm::vec3 n, glm::vec3 up, glm::vec2 size) {
    // The viewer looks along -n; its right is cross(up, forward).
    glm::vec3 right = glm::cross(up, -n);
    // Indices count from the vertices already present, so several parts can share one mesh.
    auto base = uint32_t(m.vertices.size());
    // Each corner serves as the uv and, less 0.5, as the offset from the center.
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (glm::vec2 c : corners) {
        glm::vec3 p = center + right * ((c.x - 0.5f) * size.x) + up * ((c.y - 0.5f) * size.y);
        m.vertices.push_back({p, n, c});
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshPtr MakeQuad() {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    AddFace(*m, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 1});
    m->OrientToNormals();
    return m;
}

// Faces share no vertices, which keeps the edges hard: 6 faces give 24 vertices and 36 indices.
MeshPtr MakeBox() {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    AddFace(*m, {0, 0, -0.5f}, {0, 0, -1}, {0, 1, 0}, {1, 1});
    AddFace(*m, {0, 0, 0.5f}, {0, 0, 1}, {0, 1, 0}, {1, 1});
    AddFace(*m, {-0.5f, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 1});
    AddFace(*m, {0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1});
    // Here up can't be y, because it must be square to the normal or the cross product in AddFace
    // collapses to zero.
    AddFace(*m, {0, 0.5f, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1});
    AddFace(*m, {0, -0.5f, 0}, {0, -1, 0}, {0, 0, -1}, {1, 1});
    m->OrientToNormals();
    return m;
}

constexpr float kPi = std::numbers::pi_v<float>;

// A surface of revolution around y from a profile of (radius, y, normal) rings.
struct Ring {
    float radius, y;
    glm::vec2 normal;  // (outward, up)
    float v;
};

// Joins neighbouring rings with two triangles per segment. segments must be above zero, as u is
// divided by it.
void AddRevolution(Mesh& m, const std::vector<Ring>& rings, int segments) {
    auto base = uint32_t(m.vertices.size());
    for (const Ring& r : rings) {
        // One vertex more than segments: the last repeats the first one's place with u = 1 instead
        // of 0, so the texture doesn't run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments);
            float a = u * 2 * kPi;
            glm::vec3 dir(std::sin(a), 0, -std::cos(a));  // starts facing the camera
            m.vertices.push_back({dir * r.radius + glm::vec3(0, r.y, 0),
                                  glm::normalize(dir * r.normal.x + glm::vec3(0, r.normal.y, 0)),
                                  {u, r.v}});
        }
    }
    auto stride = uint32_t(segments + 1);
    for (uint32_t i = 0; i + 1 < rings.size(); ++i)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            // With 32 segments the stride is 33, so c and d sit directly above a and b on the next
            // ring.
            uint32_t a = base + i * stride + s, b = a + 1, c = a + stride, d = c + 1;
            for (uint32_t k : {a, b, d, a, d, c}) m.indices.push_back(k);
        }
}

// The rim gets its own vertices, so the cap's flat normal doesn't blend with the side's. radius
// must not be zero, as the uv divides by it. Both caps are wound alike here; OrientToNormals turns
// the one facing down.
void AddDisc(Mesh& m, float y, float radius, float ny, int segments) {
    auto center = uint32_t(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = float(s) / float(segments) * 2 * kPi;
        glm::vec3 p(std::sin(a) * radius, y, -std::cos(a) * radius);
        m.vertices.push_back({p, {0, ny, 0}, {0.5f + p.x / (2 * radius), 0.5f + p.z / (2 * radius)}});
    }
    for (uint32_t s = 0; s < uint32_t(segments); ++s)
        for (uint32_t k : {center, center + 1 + s, center + 2 + s}) m.indices.push_back(k);
}

MeshPtr MakeCylinder() {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    AddRevolution(*m, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}}, 32);
    AddDisc(*m, 1, 0.5f, 1, 32);
    AddDisc(*m, -1, 0.5f, -1, 32);
    m->OrientToNormals();
    return m;
}

// Hemispheres of radius 0.5 joined by a straight part of length `straight`.
MeshPtr MakeRound(const char* name, float straight) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    const int stacks = 16;
    float half = straight / 2, total = straight + 1;
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        float t = float(i) / float(stacks);  // bottom pole to top pole
        float phi = -kPi / 2 + t * kPi;
        float r = 0.5f * std::cos(phi), y = 0.5f * std::sin(phi);
        glm::vec2 n(std::cos(phi), std::sin(phi));
        // The equator ring is doubled to span the straight part. For straight = 1 the two rings
        // lie at y = -0.5 and 0.5, with v = 0.25 and 0.75. A sphere keeps a single ring there.
        if (straight > 0 && i == stacks / 2) {
            rings.push_back({r, y - half, n, (y - half + total / 2) / total});
            rings.push_back({r, y + half, n, (y + half + total / 2) / total});
            continue;
        }
        float yy = y + (phi < 0 ? -half : half);
        // v follows height, not angle: on the sphere, the ring at -45 degrees has y = -0.354 and v
        // = 0.146.
        rings.push_back({r, yy, n, (yy + total / 2) / total});
    }
    AddRevolution(*m, rings, 32);
    m->OrientToNormals();
    return m;
}

}  // namespace

// Profile points are (radius, y) and should run from bottom to top: the normals then point
// outward, and the caps face down at the first point and up at the last. Fewer than two points
// give an empty mesh.
MeshPtr Mesh::Lathe(const std::vector<glm::vec2>& profile, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Lathe";
    if (profile.size() < 2) return m;
    float length = 0;
    std::vector<float> along(profile.size(), 0);
    // v is the share of the path covered, so uneven points don't stretch the texture: steps of 3
    // and 1 give v = 0, 0.75 and 1.
    for (size_t i = 1; i < profile.size(); ++i) along[i] = length += glm::length(profile[i] - profile[i - 1]);
    std::vector<Ring> rings;
    for (size_t i = 0; i < profile.size(); ++i) {
        // The normal is square to the profile's direction at this point (its neighbours' chord).
        glm::vec2 d = profile[std::min(i + 1, profile.size() - 1)] - profile[i ? i - 1 : 0];
        // A profile going straight up has d = (0, 1) and so n = (1, 0), outward. Coinciding
        // neighbours have no direction and fall back to that same normal.
        glm::vec2 n = glm::length(d) > 0 ? glm::normalize(glm::vec2(d.y, -d.x)) : glm::vec2(1, 0);
        rings.push_back({profile[i].x, profile[i].y, n, length > 0 ? along[i] / length : 0});
    }
    AddRevolution(*m, rings, segments);
    // An end that already meets the axis needs no cap.
    if (profile.front().x > 0) AddDisc(*m, profile.front().y, profile.front().x, -1, segments);
    if (profile.back().x > 0) AddDisc(*m, profile.back().y, profile.back().x, 1, segments);
    m->OrientToNormals();
    return m;
}

// All callers get the same object, so a change made through one pointer shows everywhere. The
// static pointer also keeps the mesh alive until the program exits.
MeshPtr Mesh::Quad() {
    static MeshPtr m = MakeQuad();
    return m;
}
MeshPtr Mesh::Box() {
    static MeshPtr m = MakeBox();
    return m;
}
MeshPtr Mesh::Cylinder() {
    static MeshPtr m = MakeCylinder();
    return m;
}
MeshPtr Mesh::Sphere() {
    static MeshPtr m = MakeRound("Sphere", 0);
    return m;
}
MeshPtr Mesh::Capsule() {
    static MeshPtr m = MakeRound("Capsule", 1);
    return m;
}

}  // namespace pb
