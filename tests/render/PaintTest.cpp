#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/paint/PaintHit.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"

namespace {

using pb::Color32;

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kRed{255, 0, 0, 255};

// Distance from p to the segment a-b.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
}

// A 2 x 2 page of 256 x 256 texels at the origin, facing a brush that looks along +z.
class PaintFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = pb::Engine::Get().Scenes().CreateScene("paint");
        page = scene->CreateObject("page");
        surface = page->AddComponent<pb::PaintableSurface>();
        surface->size = {2, 2};
        surface->texture = std::make_shared<pb::RenderTexture>(256, 256, kWhite);
        surface->texture->TakeChangedRect();

        brush = scene->CreateObject("brush");
        hit = brush->AddComponent<pb::PaintHit>();
        sphere = brush->AddComponent<pb::PaintSphere>();
        sphere->radius = 0.05f;  // 6.4 texels
        sphere->hardness = 1;
        sphere->color = {1, 0, 0, 1};
        hit->connectHits = true;
    }
    void TearDown() override { pb::Engine::Get().Reset(); }

    // Moves the brush over a page point (world x, y) and runs one frame.
    void BrushAt(float x, float y) {
        brush->transform()->SetPosition({x, y, -1});
        pb::Engine::Get().RunFrames(1);
    }
    // World (x, y) on the identity page -> texel coordinates.
    static glm::vec2 Texel(glm::vec2 world) { return {(world.x + 1) * 128, (1 - world.y) * 128}; }
    Color32 At(glm::vec2 texel) { return surface->texture->GetPixel(int(texel.x), int(texel.y)); }

    pb::Scene* scene = nullptr;
    pb::GameObject* page = nullptr;
    pb::GameObject* brush = nullptr;
    pb::PaintableSurface* surface = nullptr;
    pb::PaintHit* hit = nullptr;
    pb::PaintSphere* sphere = nullptr;
};

TEST_F(PaintFixture, FastStrokesAreContinuousRedAndConfined) {
    // Hits about 70 texels apart, each ten times the radius: a diagonal, a vertical and a
    // horizontal line, and a zigzag whose segments meet at sharp angles.
    struct Case {
        const char* name;
        std::vector<glm::vec2> path;
    };
    const Case cases[] = {
        {"diagonal", {{-0.8f, -0.8f}, {-0.25f, -0.25f}, {0.3f, 0.3f}, {0.8f, 0.8f}}},
        {"up", {{0.1f, -0.8f}, {0.1f, -0.2f}, {0.1f, 0.5f}}},
        {"down", {{-0.3f, 0.7f}, {-0.3f, 0.1f}, {-0.3f, -0.6f}}},
        {"across", {{0.7f, 0.2f}, {0.1f, 0.2f}, {-0.7f, 0.2f}}},
        {"zigzag", {{-0.8f, 0.0f}, {-0.4f, 0.6f}, {0.0f, -0.6f}, {0.4f, 0.6f}, {0.8f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface->texture->Fill(kWhite);
        surface->texture->TakeChangedRect();
        hit->BreakStroke();
        for (glm::vec2 p : c.path) {
            BrushAt(p.x, p.y);
            pb::TexRect r = surface->texture->TakeChangedRect();
            EXPECT_FALSE(r.Empty());
            EXPECT_LT(r.width * r.height, 110 * 110) << "marks only the segment, not the page";
        }
        for (size_t k = 0; k + 1 < c.path.size(); ++k) {
            glm::vec2 a = Texel(c.path[k]), b = Texel(c.path[k + 1]);
            glm::vec2 along = glm::normalize(b - a), normal{-along.y, along.x};
            // Round caps: full paint just beyond both ends.
            ASSERT_EQ(At(a - 4.0f * along), kRed);
            ASSERT_EQ(At(b + 4.0f * along), kRed);
            for (float s = 0; s <= 1; s += 1.0f / 256) {
                glm::vec2 p = glm::mix(a, b, s);
                ASSERT_EQ(At(p), kRed) << "gap at " << p.x << "," << p.y;
                // The core across the line is full paint too.
                ASSERT_EQ(At(p + 4.0f * normal), kRed);
                ASSERT_EQ(At(p - 4.0f * normal), kRed);
            }
        }
        // Nothing farther than the radius (6.4 texels) from the path.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                float d = 1e9f;
                for (size_t k = 0; k + 1 < c.path.size(); ++k)
                    d = std::min(d, SegmentDistance({x + 0.5f, y + 0.5f}, Texel(c.path[k]), Texel(c.path[k + 1])));
                if (d > 6.41f) {
                    ASSERT_EQ(surface->texture->GetPixel(x, y), kWhite) << x << "," << y;
                }
            }
    }
}

TEST_F(PaintFixture, BreakStrokeLeavesAGap) {
    BrushAt(-0.5f, 0);
    hit->BreakStroke();
    BrushAt(0.5f, 0);
    EXPECT_EQ(At(Texel({-0.5f, 0})), kRed);
    EXPECT_EQ(At(Texel({0.5f, 0})), kRed);
    EXPECT_EQ(At(Texel({0, 0})), kWhite);
    // Without connect, hits stay dots too.
    hit->connectHits = false;
    BrushAt(-0.5f, 0.5f);
    BrushAt(0.5f, 0.5f);
    EXPECT_EQ(At(Texel({0, 0.5f})), kWhite);
}

TEST_F(PaintFixture, StrokesOffThePageAreClippedAndComeBack) {
    struct Case {
        const char* name;
        glm::vec2 from, to;
    };
    // Every edge and corner, and strokes that leave and come back across the right edge.
    const Case cases[] = {
        {"right edge", {0.9f, -0.2f}, {1.6f, 0.3f}},
        {"left edge", {-0.9f, 0.2f}, {-1.7f, -0.3f}},
        {"top edge", {0.2f, 0.95f}, {0.4f, 1.5f}},
        {"bottom edge", {-0.2f, -0.95f}, {-0.4f, -1.5f}},
        {"corner", {0.96f, 0.96f}, {3.0f, 3.0f}},
        {"far away", {0.0f, 0.0f}, {1e6f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface->texture->Fill(kWhite);
        hit->BreakStroke();
        BrushAt(c.from.x, c.from.y);
        BrushAt(c.to.x, c.to.y);
        // Paint reaches the edge along the line; the opposite edge's texels (where a row overrun
        // would land) stay clean.
        glm::vec2 a = Texel(c.from), b = Texel(c.to);
        for (float s = 0; s <= 1; s += 1.0f / 2048) {
            glm::vec2 p = glm::mix(a, b, s);
            if (p.x < 0 || p.y < 0 || p.x >= 256 || p.y >= 256) break;
            ASSERT_EQ(At(p), kRed) << p.x << "," << p.y;
        }
        pb::TexRect r = surface->texture->ChangedRect();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, 256);
        EXPECT_LE(r.y + r.height, 256);
    }
    // A stroke that goes off the right edge runs on along the page's plane: coming back, it
    // paints in from the edge instead of starting over as a dot.
    surface->texture->Fill(kWhite);
    hit->BreakStroke();
    BrushAt(0.9f, -0.5f);
    BrushAt(1.5f, 0.0f);
    BrushAt(0.9f, 0.5f);
    for (float x = 0.9f; x < 1.0f; x += 0.005f)
        EXPECT_EQ(At(Texel({x, 0.5f - (x - 0.9f) * (0.5f / 0.6f)})), kRed) << x;
    for (int y = 0; y < 256; ++y) EXPECT_EQ(surface->texture->GetPixel(0, y), kWhite) << "row overrun at " << y;
}

TEST_F(PaintFixture, HalfStrengthStrokeNeverDarkensItselfButANewStrokeDoes) {
    sphere->color = {0, 0, 0, 0.5f};
    // Back and forth over the same line with joints in between.
    for (float x : {-0.6f, 0.0f, 0.6f, -0.3f, 0.6f, 0.6f}) BrushAt(x, 0);
    Color32 joint = At(Texel({0.0f, 0})), middle = At(Texel({0.3f, 0})), end = At(Texel({0.6f, 0}));
    EXPECT_EQ(joint, (Color32{127, 127, 127, 255}));  // strength 128 / 255
    EXPECT_EQ(middle, joint);
    EXPECT_EQ(end, joint);
    hit->BreakStroke();
    BrushAt(0.3f, 0);
    EXPECT_EQ(At(Texel({0.3f, 0})), (Color32{63, 63, 63, 255}));
}

TEST_F(PaintFixture, RadiusIsInWorldUnitsOnScaledAndNonSquarePages) {
    // Page scaled to 4 x 4 world units with 256 x 128 texels: a texel is 1/64 wide and 1/32 high.
    page->transform()->SetLocalScale({2, 2, 1});
    surface->texture = std::make_shared<pb::RenderTexture>(256, 128, kWhite);
    surface->texture->TakeChangedRect();
    sphere->radius = 0.5f;  // 32 texels across, 16 down
    BrushAt(0, 0);
    auto& tex = *surface->texture;
    int across = 0, down = 0;
    for (int x = 0; x < 256; ++x) across += tex.GetPixel(x, 64) != kWhite;
    for (int y = 0; y < 128; ++y) down += tex.GetPixel(128, y) != kWhite;
    EXPECT_NEAR(across, 64, 2);
    EXPECT_NEAR(down, 32, 2);
    // The marked rectangle is the disc's box.
    pb::TexRect r = tex.ChangedRect();
    EXPECT_NEAR(r.width, 64, 2);
    EXPECT_NEAR(r.height, 32, 2);
}

TEST_F(PaintFixture, SoftEdgeFadesOutwards) {
    sphere->hardness = 0;
    sphere->radius = 0.2f;  // 25.6 texels
    BrushAt(0, 0);
    int last = -1;
    for (int x = 128; x < 160; ++x) {
        int red = 255 - surface->texture->GetPixel(x, 128).g;  // how much paint
        EXPECT_TRUE(last < 0 || red <= last) << x;
        last = red;
    }
    EXPECT_GT(255 - surface->texture->GetPixel(128, 128).g, 250);
    EXPECT_EQ(surface->texture->GetPixel(156, 128), kWhite);
}

// Rays straight along +z from (x, y, -10) on transformed pages.
TEST_F(PaintFixture, HitFindsUvOnTransformedPages) {
    struct Case {
        const char* name;
        glm::vec3 position, euler, scale;
        glm::vec2 worldXY;
        glm::vec2 uv;
    };
    // The page is 2 x 1 local units (u = (x + 1) / 2, v = y + 0.5 locally).
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.25f}, {0.75f, 0.75f}},
        {"moved", {3, -1, 2}, {0, 0, 0}, {1, 1, 1}, {3.5f, -0.75f}, {0.75f, 0.75f}},
        {"mirrored x", {0, 0, 0}, {0, 0, 0}, {-1, 1, 1}, {0.5f, 0.25f}, {0.25f, 0.75f}},
        {"mirrored y, scaled", {0, 0, 0}, {0, 0, 0}, {2, -2, 1}, {1.0f, 0.5f}, {0.75f, 0.25f}},
        {"turned round y", {0, 0, 0}, {0, 180, 0}, {1, 1, 1}, {0.5f, 0.25f}, {0.25f, 0.75f}},
        {"turned and mirrored", {0, 0, 1}, {0, 180, 0}, {-1, 1, 1}, {0.5f, 0.25f}, {0.75f, 0.75f}},
        {"flipped round x", {0, 0, 0}, {180, 0, 0}, {1, 1, 1}, {0.5f, 0.25f}, {0.75f, 0.25f}},
    };
    surface->size = {2, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->transform()->SetPosition(c.position);
        page->transform()->SetLocalEulerAngles(c.euler);
        page->transform()->SetLocalScale(c.scale);
        auto h = pb::PaintHit::Cast({c.worldXY, -10}, {0, 0, 1});
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->surface, surface);
        EXPECT_NEAR(h->uv.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(h->uv.y, c.uv.y, 1e-5f);
        EXPECT_NEAR(h->point.z, c.position.z, 1e-5f);
        EXPECT_NEAR(h->distance, c.position.z + 10, 1e-4f);
        EXPECT_NEAR(h->texel.x, c.uv.x * 256, 1e-3f);
        EXPECT_NEAR(h->texel.y, (1 - c.uv.y) * 256, 1e-3f);
    }
}

TEST_F(PaintFixture, HitRoundTripsThroughArbitraryTransformsAndParents) {
    // A mirrored, scaled, turned parent under a turned child: the hit at the world point of a uv
    // gives that uv back, whichever side the line comes from.
    pb::GameObject* holder = scene->CreateObject("holder");
    holder->transform()->SetPosition({0.3f, -0.2f, 4});
    holder->transform()->SetLocalEulerAngles({20, 35, 10});
    holder->transform()->SetLocalScale({-1.5f, 0.8f, 1.2f});
    page->transform()->SetParent(holder->transform(), false);
    page->transform()->SetLocalEulerAngles({-15, 0, 40});
    surface->SetCorners({1, 0.5f}, {-0.6f, -0.9f});
    const glm::vec2 uvs[] = {{0.5f, 0.5f}, {0.1f, 0.9f}, {0.95f, 0.05f}, {0.3f, 0.7f}};
    for (glm::vec2 uv : uvs)
        for (glm::vec3 from : {glm::vec3(0, 0, -5), glm::vec3(2, 9, 14)}) {
            glm::vec3 target = surface->UvToWorld(uv);
            auto h = pb::PaintHit::Cast(from, target - from);
            ASSERT_TRUE(h.has_value());
            EXPECT_NEAR(h->uv.x, uv.x, 1e-4f);
            EXPECT_NEAR(h->uv.y, uv.y, 1e-4f);
            EXPECT_NEAR(glm::length(h->point - target), 0, 1e-4f);
        }
}

TEST_F(PaintFixture, NearestActivePageWinsAndMissesPaintNothing) {
    pb::GameObject* front = scene->CreateObject("front");
    auto* frontSurface = front->AddComponent<pb::PaintableSurface>();
    frontSurface->size = {2, 2};
    frontSurface->texture = std::make_shared<pb::RenderTexture>(64, 64, kWhite);
    front->transform()->SetPosition({0, 0, -0.5f});

    EXPECT_EQ(pb::PaintHit::Cast({0, 0, -10}, {0, 0, 1})->surface, frontSurface);
    front->SetActive(false);
    EXPECT_EQ(pb::PaintHit::Cast({0, 0, -10}, {0, 0, 1})->surface, surface);
    frontSurface->SetEnabled(true);
    EXPECT_FALSE(pb::PaintHit::Cast({0, 0, -10}, {0, 0, -1}).has_value()) << "behind the line";
    EXPECT_FALSE(pb::PaintHit::Cast({0, 0, -10}, {1, 0, 0}).has_value()) << "parallel";
    EXPECT_FALSE(pb::PaintHit::Cast({0, 0, -10}, {0, 0, 1}, 5.0f).has_value()) << "too far";
    EXPECT_FALSE(pb::PaintHit::Cast({5, 0, -10}, {0, 0, 1}).has_value()) << "beside the page";

    // A disabled hit component paints nothing; a brush beside the page neither.
    hit->SetEnabled(false);
    BrushAt(0, 0);
    hit->SetEnabled(true);
    BrushAt(5, 0);
    EXPECT_TRUE(surface->texture->ChangedRect().Empty());
    EXPECT_FALSE(sphere->InStroke());
}

}  // namespace
