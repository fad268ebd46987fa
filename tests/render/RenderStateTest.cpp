// Renderer state as the headless backend keeps it: materials, mirroring, sorting, meshes,
// camera projection.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "RenderTestSupport.h"

using namespace pb;

namespace {

// Position and scale are set as local values, so a test can hang the object under a parent
// afterwards. SetMesh returns the renderer, which makes the chained call the result.
MeshRenderer* Quad(Scene& s, const char* name, glm::vec3 pos, glm::vec3 scale = glm::vec3(1)) {
    GameObject* go = s.CreateObject(name);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalScale(scale);
    return go->AddComponent<MeshRenderer>()->SetMesh(Mesh::Quad());
}

// The default spot, 10 units in front of the z = 0 plane, leaves quads at z = 0 and beyond ahead
// of the unrotated camera, which looks along +z.
Camera* AddCamera(Scene& s, glm::vec3 pos = {0, 0, -10}) {
    GameObject* go = s.CreateObject("Camera");
    go->transform()->SetLocalPosition(pos);
    return go->AddComponent<Camera>();
}

}  // namespace

TEST(Material, InstanceIsCopiedOnceAndCanBeHandedToAnotherRenderer) {
    Scene& s = pbtest::FreshScene();
    auto shared = Material::Lit(Color::White());
    MeshRenderer* drawing = Quad(s, "Drawing", {0, 0, 0});
    MeshRenderer* print = Quad(s, "Print", {1, 0, 0});
    MeshRenderer* other = Quad(s, "Other", {2, 0, 0});
    drawing->SetSharedMaterial(shared);
    other->SetSharedMaterial(shared);

    // The shared material has to be assigned before this call, since the first GetMaterial copies
    // whatever the renderer holds at that moment.
    MaterialPtr instance = drawing->GetMaterial();
    EXPECT_NE(instance, shared) << "the first access copies the shared material";
    EXPECT_EQ(drawing->GetMaterial(), instance) << "later accesses keep the copy";
    instance->mainTexture = std::make_shared<Texture2D>(4, 4);
    EXPECT_EQ(shared->mainTexture, nullptr) << "the shared material is untouched";

    // SetMaterial stores the instance as the renderer's own, so the GetMaterial below returns the
    // same pointer. Drawing and print now share one object, and a later change through either
    // shows on both.
    print->SetMaterial(drawing->GetMaterial());
    EXPECT_EQ(print->GetMaterial(), instance) << "a handed-over instance is not copied again";
    EXPECT_EQ(other->SharedMaterial(), shared);

    AddCamera(s);
    const RenderFrame& f = RenderSystem::Get().BuildFrame();
    // Find returns null for a renderer that is not drawn, so these assertions stop the test before
    // the pointers are dereferenced.
    ASSERT_NE(f.Find(drawing), nullptr);
    ASSERT_NE(f.Find(print), nullptr);
    EXPECT_EQ(f.Find(print)->texture, f.Find(drawing)->texture) << "both draw the very same texture object";
    EXPECT_EQ(f.Find(other)->texture, nullptr);
}

// The expected flag is the sign of the product of all six scale factors. For {-1, 1, 1} under {1,
// 1, -1} the two negatives cancel to +1 and nothing is mirrored, while {1, 1, 1} under {1, -2, 1}
// gives -2 and is mirrored.
TEST(Renderer, NegativeScalesMirrorByTheSignOfTheDeterminant) {
    struct Case {
        glm::vec3 scale;
        glm::vec3 parentScale;
        bool mirrored;
    };
    const Case cases[] = {
        {{1, 1, 1}, {1, 1, 1}, false},
        {{-1, 1, 1}, {1, 1, 1}, true},
        {{-0.2f, 8.5f, 5.5f}, {1, 1, 1}, true},
        {{-1, -1, 1}, {1, 1, 1}, false},
        {{-1, 1, 1}, {1, 1, -1}, false},
        {{1, 1, 1}, {1, -2, 1}, true},
    };
    for (const Case& c : cases) {
        Scene& s = pbtest::FreshScene();
        AddCamera(s);
        GameObject* parent = s.CreateObject("Parent");
        parent->transform()->SetLocalScale(c.parentScale);
        MeshRenderer* r = Quad(s, "Page", {0, 0, 0}, c.scale);
        // Passing false keeps the quad's local scale as it is, so the parent's scale multiplies
        // into it. Preserving the world transform instead would cancel the parent's sign and
        // defeat the last two cases.
        r->transform()->SetParent(parent->transform(), false);
        const DrawItem* item = RenderSystem::Get().BuildFrame().Find(r);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->mirrored, c.mirrored) << c.scale.x << "," << c.scale.y << "," << c.scale.z << " under "
                                              << c.parentScale.x << "," << c.parentScale.y << "," << c.parentScale.z;
    }
}

TEST(Renderer, OpaqueFirstThenBlendedBackToFrontWithSortingOrderFirst) {
    Scene& s = pbtest::FreshScene();
    AddCamera(s);
    auto blended = [&](const char* name, float z, int order) {
        MeshRenderer* r = Quad(s, name, {0, 0, z});
        // GetMaterial gives this renderer its own copy, so turning on transparency here leaves the
        // opaque quad's material alone.
        r->GetMaterial()->transparent = true;
        r->sortingOrder = order;
        return r;
    };
    MeshRenderer* nearGlass = blended("near", 1, 0);
    MeshRenderer* opaque = Quad(s, "opaque", {0, 0, 5});
    MeshRenderer* farGlass = blended("far", 9, 0);
    MeshRenderer* onTop = blended("onTop", 20, 1);
    auto* spriteObj = s.CreateObject("sprite");
    spriteObj->transform()->SetLocalPosition({0, 0, 4});
    auto* sprite = spriteObj->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::Circle();

    const RenderFrame& f = RenderSystem::Get().BuildFrame();
    // One camera gives one pass, and the order below is read from that pass alone.
    ASSERT_EQ(f.passes.size(), 1u);
    std::vector<const Component*> order;
    for (auto& item : f.passes[0].items) order.push_back(item.source.Get());
    // From the camera at z = -10 the blended distances are 19 for far, 14 for the sprite and 11
    // for near. The sprite counts as blended without any flag being set here. onTop is farthest at
    // 30 but still comes last, because its sortingOrder of 1 outranks distance.
    std::vector<const Component*> expected = {opaque, farGlass, sprite, nearGlass, onTop};
    EXPECT_EQ(order, expected);
}

TEST(Renderer, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    Scene& s = pbtest::FreshScene();
    AddCamera(s);
    MeshRenderer* a = Quad(s, "a", {0, 0, 0});
    MeshRenderer* b = Quad(s, "b", {0, 0, 0});
    a->SetEnabled(false);
    b->gameObject()->SetActive(false);
    // The camera still produces its pass when there is nothing to draw, so indexing passes[0] is
    // valid with an empty item list.
    EXPECT_EQ(RenderSystem::Get().BuildFrame().passes[0].items.size(), 0u);
    a->SetEnabled(true);
    b->gameObject()->SetActive(true);
    EXPECT_EQ(RenderSystem::Get().BuildFrame().passes[0].items.size(), 2u);
}

TEST(Mesh, EveryBuiltInShapeFacesOutwardAndSpansItsSize) {
    struct Case {
        MeshPtr mesh;
        glm::vec3 extent;
    };
    const Case cases[] = {{Mesh::Quad(), {1, 1, 0}},     {Mesh::Box(), {1, 1, 1}},    {Mesh::Cylinder(), {1, 2, 1}},
                          {Mesh::Sphere(), {1, 1, 1}},   {Mesh::Capsule(), {1, 2, 1}}};
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        SCOPED_TRACE(m.name);
        // The loop reads indices in threes, so a count that is not a multiple of three would run
        // past the end.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        int faces = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
            glm::vec3 n = glm::cross(b.position - a.position, d.position - a.position);
            // The cross product's length is twice the triangle's area. A collapsed triangle has no
            // direction, and its dot product near zero would fail the strict comparison below.
            if (glm::length(n) < 1e-7f) continue;  // degenerate at a pole
            ++faces;
            // Counter-clockwise seen from outside: in this left-handed frame the edge cross
            // product points inwards.
            ASSERT_LT(glm::dot(n, a.normal + b.normal + d.normal), 0) << "triangle " << i / 3;
        }
        // Without this, a mesh with no usable triangles would pass the winding check untested.
        EXPECT_GT(faces, 0);
        glm::vec3 size = m.BoundsMax() - m.BoundsMin();
        EXPECT_NEAR(size.x, c.extent.x, 1e-4f);
        EXPECT_NEAR(size.y, c.extent.y, 1e-4f);
        EXPECT_NEAR(size.z, c.extent.z, 1e-4f);
    }
}

TEST(Mesh, BoxFacesShowTheTextureUprightFromOutside) {
    // For each face seen from outside, u grows to the viewer's right and v upwards.
    const Mesh& box = *Mesh::Box();
    // Each face owns four consecutive vertices with one normal, so the first vertex of a group
    // speaks for the whole face.
    for (size_t i = 0; i < box.vertices.size(); i += 4) {
        glm::vec3 n = box.vertices[i].normal;
        // World up cannot serve for the top and bottom faces, as it is parallel to their normals.
        // There the texture's up is +z on the top and -z on the bottom.
        glm::vec3 up = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, n.y) : glm::vec3(0, 1, 0);
        // The viewer looks along -n. For the face with n = (0, 0, -1), up (0, 1, 0) crossed with
        // (0, 0, 1) gives (1, 0, 0), so right is +x.
        glm::vec3 right = glm::cross(up, -n);
        for (size_t k = i; k < i + 4; ++k) {
            // Removing the normal part leaves an offset from the face centre between -0.5 and 0.5,
            // and adding 0.5 turns it into a uv. Corner (0.5, 0.5, -0.5) of the -z face gives uv
            // (1, 1).
            glm::vec3 p = box.vertices[k].position - n * 0.5f;
            EXPECT_NEAR(box.vertices[k].uv.x, glm::dot(p, right) + 0.5f, 1e-5f);
            EXPECT_NEAR(box.vertices[k].uv.y, glm::dot(p, up) + 0.5f, 1e-5f);
        }
    }
}

TEST(Camera, LeftHandedProjectionAndScreenToWorldRoundTrip) {
    Scene& s = pbtest::FreshScene(1080, 1920);
    Camera* cam = AddCamera(s, {0, 1, -10});
    EXPECT_EQ(Camera::Main(), cam);
    // The point lies straight ahead of the camera, so it lands at half of 1080 x 1920. The z
    // result is the distance along the view: 0 - (-10) = 10.
    glm::vec3 center = cam->WorldToScreenPoint({0, 1, 0});
    EXPECT_NEAR(center.x, 540, 1e-3f);
    EXPECT_NEAR(center.y, 960, 1e-3f);
    EXPECT_NEAR(center.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 1, 0}).x, 540) << "+x is right";
    EXPECT_GT(cam->WorldToScreenPoint({0, 2, 0}).y, 960) << "+y is up";
    // The top edge of the view at distance 10 with a 60 degree vertical field of view.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 1 + 10 * std::tan(glm::radians(30.0f)), 0}).y, 1920, 0.05f);

    // Here z is the depth at which the pixel is placed in the world, so each sample needs one in
    // front of the camera. Two samples are opposite screen corners, the third lies inside.
    for (glm::vec3 screen : {glm::vec3(0, 0, 10), glm::vec3(1080, 1920, 3), glm::vec3(200, 1500, 25)}) {
        glm::vec3 world = cam->ScreenToWorldPoint(screen);
        glm::vec3 back = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, screen.x, 0.01f);
        EXPECT_NEAR(back.y, screen.y, 0.01f);
        EXPECT_NEAR(back.z, screen.z, 1e-4f);
    }
    // A turned camera: looking along world +x (yaw 90), screen right is world -z.
    cam->transform()->SetLocalEulerAngles({0, 90, 0});
    glm::vec3 ahead = cam->ScreenToWorldPoint({540, 960, 5});
    EXPECT_NEAR(ahead.x, 5, 1e-4f);
    // Pixel 1000 is right of the centre at 540, so the point must lie below the camera's own z of
    // -10.
    EXPECT_LT(cam->ScreenToWorldPoint({1000, 960, 5}).z, -10);
}

TEST(Camera, MainIsTheEnabledCameraOfLeastDepth) {
    Scene& s = pbtest::FreshScene();
    Camera* a = AddCamera(s);
    Camera* b = AddCamera(s);
    b->depth = -1;
    EXPECT_EQ(Camera::Main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), a);
    // Disabling the component and deactivating its object both take a camera out of the choice.
    // With none left, Main returns null.
    a->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(TextMesh, SizeFollowsCharacterSizeAndAnchorPlacesTheBox) {
    Scene& s = pbtest::FreshScene();
    AddCamera(s);
    auto* go = s.CreateObject("Label");
    auto* t = go->AddComponent<TextMesh>();
    t->text = "Hello";
    t->characterSize = 0.5f;
    glm::vec2 one = t->Size();
    ASSERT_GT(one.x, 0);
    EXPECT_NEAR(one.y, 0.5f, 0.05f) << "one line is characterSize high";
    t->text = "Hello\nHello";
    // Two lines at 0.5 each make a height of 1.0, while the width is that of the widest line and
    // so stays the same.
    EXPECT_NEAR(t->Size().y, 1.0f, 0.1f);
    EXPECT_NEAR(t->Size().x, one.x, 1e-4f);

    t->anchor = TextAnchor::LowerLeft;
    const DrawItem* item = RenderSystem::Get().BuildFrame().Find(t);
    ASSERT_NE(item, nullptr);
    // The model matrix maps a unit quad centred on the origin onto the text box, so (-0.5, -0.5)
    // is the box's lower left corner. With that anchor it must sit on the object's position, here
    // the origin.
    glm::vec3 minCorner = item->model * glm::vec4(-0.5f, -0.5f, 0, 1);
    EXPECT_NEAR(minCorner.x, 0, 1e-4f);
    EXPECT_NEAR(minCorner.y, 0, 1e-4f);
    t->text = "";
    EXPECT_EQ(RenderSystem::Get().BuildFrame().Find(t), nullptr) << "empty text draws nothing";
}
