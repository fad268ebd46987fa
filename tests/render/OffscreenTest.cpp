// Offscreen OpenGL ES: the showcase's screenshot is checked from its pixels, and texture uploads
// send only changed rectangles. Skipped where no GL context can be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RenderTestSupport.h"
#include "app/Showcase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Camera.h"
#include "platform/render/GlBackend.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

using namespace pb;

namespace {

GlBackend* gl = nullptr;

class Offscreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pbtest::UseOffscreenVideo();
        Log::SetQuiet(true);
        auto backend = GlBackend::CreateOffscreen();
        gl = backend.get();
        if (backend) RenderSystem::Get().SetBackend(std::move(backend));
    }
    static void TearDownTestSuite() {
        Engine::Get().Reset();
        RenderSystem::Get().SetBackend(nullptr);
        gl = nullptr;
    }
    void SetUp() override {
        if (!gl) GTEST_SKIP() << "no OpenGL ES 3 context here";
    }
};

struct Rgb {
    int r, g, b;
};

Rgb At(const Texture2D& img, glm::vec2 screen) {
    // Screen points have y up; picture rows run down.
    int x = std::clamp(int(std::floor(screen.x)), 0, img.Width() - 1);
    int y = std::clamp(img.Height() - 1 - int(std::floor(screen.y)), 0, img.Height() - 1);
    Color32 c = img.GetPixel(x, y);
    return {c.r, c.g, c.b};
}

bool Near(Rgb a, Color c, int tolerance = 6) {
    Color32 e = c.ToColor32();
    return std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance &&
           std::abs(a.b - e.b) <= tolerance;
}

std::string Str(Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Pixels near a color inside a screen rectangle (y up).
int Count(const Texture2D& img, glm::vec2 min, glm::vec2 max, Color c, int tolerance = 40) {
    int n = 0;
    for (int y = int(min.y); y < int(max.y); ++y)
        for (int x = int(min.x); x < int(max.x); ++x)
            if (x >= 0 && y >= 0 && x < img.Width() && y < img.Height() &&
                Near(At(img, {x + 0.5f, y + 0.5f}), c, tolerance))
                ++n;
    return n;
}

Color MaterialColor(const char* object) {
    return GameObject::Find(object)->GetComponent<MeshRenderer>()->GetMaterial()->color;
}

}  // namespace

TEST_F(Offscreen, ShowcaseScreenshotShowsEveryPieceWhereItBelongs) {
    const int W = 540, H = 960;
    pbtest::FreshScene(W, H);
    Engine::Get().Scenes().Register(
        {"Showcase", nullptr, [](Scene& s, std::shared_ptr<void>) { BuildShowcase(s); }});
    Engine::Get().Scenes().LoadScene("Showcase");
    Engine::Get().RunFrames(20);
    std::shared_ptr<Texture2D> shot = RenderSystem::Get().CaptureFrame();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Width(), W);
    ASSERT_EQ(shot->Height(), H);
    WritePngFile("showcase-test.png", *shot);  // in the test's working folder, for a look when it fails

    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    auto screenOf = [&](glm::vec3 world) { return glm::vec2(cam->WorldToScreenPoint(world)); };
    const Color sky = cam->backgroundColor;

    // The drawing page and its mirrored print share one texture: the heart's halves meet at
    // the spine, the band runs along the top of both, the outer edges are bare paper.
    Transform* drawing = GameObject::Find("DrawingPage")->transform();
    Transform* print = GameObject::Find("PrintPage")->transform();
    auto page = Color::FromColor32(GameObject::Find("DrawingPage")
                                       ->GetComponent<MeshRenderer>()
                                       ->GetMaterial()
                                       ->mainTexture->GetPixel(5, 200));
    const Color heart = Color::Hex(0xF25F5C), band = Color::Hex(0x3AAFA9);
    float halfW = std::abs(drawing->LocalScale().x) / 2, halfH = drawing->LocalScale().y / 2;
    struct Probe {
        const char* what;
        Transform* page;
        float dx, dy;  // world offsets from the page centre in half sizes
        Color expected;
    };
    const Probe probes[] = {
        {"drawing page, spine side", drawing, 0.9f, 0.0f, heart},
        {"drawing page, outer side", drawing, -0.9f, 0.0f, page},
        {"drawing page, top band", drawing, 0.0f, 0.95f, band},
        {"print page, spine side", print, -0.9f, 0.0f, heart},
        {"print page, outer side", print, 0.9f, 0.0f, page},
        {"print page, top band", print, 0.0f, 0.95f, band},
    };
    for (const Probe& p : probes) {
        glm::vec3 w = p.page->Position() + glm::vec3(p.dx * halfW, p.dy * halfH, 0);
        Rgb got = At(*shot, screenOf(w));
        EXPECT_TRUE(Near(got, p.expected, 8)) << p.what << ": " << Str(got);
    }

    // The lit box: each face seen from the camera shows its colour shaded by the light.
    Transform* box = GameObject::Find("LitBox")->transform();
    Light* light = Light::Main();
    ASSERT_NE(light, nullptr);
    Color orange = MaterialColor("LitBox");
    std::vector<int> brightness;
    for (glm::vec3 n : {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, -1, 0),
                        glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)}) {
        glm::vec3 center = box->TransformPoint(n * 0.5f);
        glm::vec3 normal = glm::normalize(box->Rotation() * n);
        glm::vec3 toCam = glm::normalize(cam->transform()->Position() - center);
        if (glm::dot(normal, toCam) < 0.3f) continue;  // hidden or seen too edge-on
        // Wrapped diffuse: a face turned a little away from the light still gets some of it.
        float d = std::clamp((glm::dot(normal, -light->Direction()) + 0.25f) / 1.25f, 0.0f, 1.0f);
        Color lit = orange * (Light::ambient + light->color * (light->intensity * d));
        Rgb got = At(*shot, screenOf(center));
        EXPECT_TRUE(Near(got, lit, 8)) << "box face " << n.x << n.y << n.z << ": " << Str(got);
        brightness.push_back(got.r + got.g + got.b);
    }
    ASSERT_GE(brightness.size(), 2u);
    EXPECT_GT(*std::max_element(brightness.begin(), brightness.end()) -
                  *std::min_element(brightness.begin(), brightness.end()),
              40)
        << "faces turned differently to the light are shaded differently";

    // The sun sprite: solid in the middle, sky far outside its glow.
    glm::vec3 sun = GameObject::Find("SunSprite")->transform()->Position();
    EXPECT_TRUE(Near(At(*shot, screenOf(sun)), Color::Hex(0xFFD166), 6)) << Str(At(*shot, screenOf(sun)));
    EXPECT_TRUE(Near(At(*shot, screenOf(sun + glm::vec3(0.9f, -0.9f, 0))), sky, 4)) << "outside the glow";

    // The 3D title: ink inside its box, none in a band around it.
    auto* title = GameObject::Find("Title")->GetComponent<TextMesh>();
    glm::vec2 half = title->Size() * 0.5f;
    glm::vec3 tc = title->transform()->Position();
    glm::vec2 tmin = screenOf(tc - glm::vec3(half, 0)), tmax = screenOf(tc + glm::vec3(half, 0));
    int area = int((tmax.x - tmin.x) * (tmax.y - tmin.y));
    EXPECT_GT(Count(*shot, tmin, tmax, title->color), area / 8) << "title ink";
    int around = Count(*shot, tmin - glm::vec2(12), glm::vec2(tmax.x + 12, tmin.y), title->color) +
                 Count(*shot, glm::vec2(tmin.x - 12, tmax.y), tmax + glm::vec2(12), title->color);
    EXPECT_EQ(around, 0) << "no title ink above or below its box";

    // The badge: anchored to the top-right corner, 48 canvas units in, 150 across.
    const float k = float(W) / 1242;
    glm::vec2 badgeMax(W - 48 * k, H - 48 * k), badgeMin = badgeMax - glm::vec2(150 * k);
    const Color badgeColor = GameObject::Find("Badge")->GetComponent<Image>()->color;
    EXPECT_TRUE(Near(At(*shot, badgeMin + glm::vec2(8, 30)), badgeColor, 4)) << "inside the badge";
    EXPECT_TRUE(Near(At(*shot, badgeMax - glm::vec2(8, 30)), badgeColor, 4)) << "inside the badge";
    EXPECT_TRUE(Near(At(*shot, badgeMin + glm::vec2(-3, 30)), sky, 4)) << "left of the badge";
    EXPECT_TRUE(Near(At(*shot, badgeMin + glm::vec2(30, -3)), sky, 4)) << "below the badge";
    EXPECT_TRUE(Near(At(*shot, badgeMax + glm::vec2(-30, 3)), sky, 4)) << "above the badge";

    // The hint text: ink centred on the screen inside its rectangle above the bottom edge.
    glm::vec2 hintMin(W / 2.0f - 550 * k, 300 * k), hintMax(W / 2.0f + 550 * k, 400 * k);
    int minX = W, maxX = 0, minY = H, maxY = 0;
    for (int y = int(hintMin.y); y < int(hintMax.y); ++y)
        for (int x = int(hintMin.x); x < int(hintMax.x); ++x)
            if (Near(At(*shot, {x + 0.5f, y + 0.5f}), Color::Hex(0x1F2A44), 40)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_GT(maxX - minX, 150) << "a line of text";
    EXPECT_NEAR((minX + maxX) / 2.0f, W / 2.0f, 4) << "centred across";
    EXPECT_NEAR((minY + maxY) / 2.0f, (hintMin.y + hintMax.y) / 2, 6) << "centred in its rectangle";

    // The button, orange under its white label.
    auto* button = GameObject::Find("CheerButton")->GetComponent<Image>();
    EXPECT_TRUE(Near(At(*shot, {W / 2.0f - 250 * k, 96 * k + 88 * k}), button->color, 4));
}

TEST_F(Offscreen, UploadsSendOnlyTheChangedRectangle) {
    Texture2D tex(512, 512);
    EXPECT_EQ(gl->Upload(tex), 512u * 512u * 4u) << "the first upload sends everything";
    EXPECT_EQ(gl->Upload(tex), 0u) << "nothing changed";
    tex.SetPixel(3, 4, {1, 2, 3, 255});
    EXPECT_EQ(gl->Upload(tex), 4u);
    tex.MarkChanged({100, 200, 32, 16});
    tex.MarkChanged({120, 210, 40, 4});
    EXPECT_EQ(gl->Upload(tex), 60u * 16u * 4u) << "the union of the marks";

    // What was sent is what is drawn: a changed texel shows up in a full-screen quad.
    Scene& s = pbtest::FreshScene(64, 64);
    GameObject* camObj = s.CreateObject("Camera");
    camObj->transform()->SetLocalPosition({0, 0, -1});
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 90;
    auto page = std::make_shared<Texture2D>(2, 2, Color32{0, 0, 255, 255});
    GameObject* quad = s.CreateObject("Quad");
    quad->transform()->SetLocalScale({2, 2, 1});
    quad->AddComponent<MeshRenderer>()
        ->SetMesh(Mesh::Quad())
        ->SetMaterial(Material::Unlit(Color::White(), page));
    auto first = RenderSystem::Get().CaptureFrame();
    EXPECT_EQ(first->GetPixel(10, 10), (Color32{0, 0, 255, 255}));
    page->SetPixel(0, 0, {255, 0, 0, 255});  // texel row 0 is the top of the picture
    auto second = RenderSystem::Get().CaptureFrame();
    EXPECT_EQ(second->GetPixel(2, 2), (Color32{255, 0, 0, 255})) << "top left";
    EXPECT_EQ(second->GetPixel(61, 61), (Color32{0, 0, 255, 255})) << "bottom right";
}

TEST_F(Offscreen, MirroredBoxShowsItsFacesAndCulledBackFacesStayHidden) {
    // A thin lit box scaled -1 in x still shows its lit front face; without the winding flip
    // the camera would see the inside of its far face, turned away from the light.
    Scene& s = pbtest::FreshScene(64, 64);
    GameObject* camObj = s.CreateObject("Camera");
    camObj->transform()->SetLocalPosition({0, 0, -3});
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = Color::Black();
    auto* light = s.CreateObject("Light")->AddComponent<Light>();  // shines along +z, into the scene
    light->intensity = 0.5f;
    Color ambient = Light::ambient;
    Light::ambient = Color(0.5f, 0.5f, 0.5f);
    for (float sx : {1.0f, -1.0f}) {
        GameObject* box = s.CreateObject("Page");
        box->transform()->SetLocalScale({sx * 4, 4, 0.2f});
        auto* r = box->AddComponent<MeshRenderer>()->SetMesh(Mesh::Box());
        r->SetMaterial(Material::Lit(Color(0, 1, 0)));
        auto shot = RenderSystem::Get().CaptureFrame();
        EXPECT_EQ(shot->GetPixel(32, 32), (Color32{0, 255, 0, 255})) << "x scale " << sx;
        Destroy(box);
        Engine::Get().RunFrames(1);
    }
    Light::ambient = ambient;
    light->SetEnabled(false);
    // A quad seen from behind is culled unless double-sided.
    GameObject* back = s.CreateObject("Back");
    back->transform()->SetLocalEulerAngles({0, 180, 0});
    back->transform()->SetLocalScale({4, 4, 1});
    auto* r = back->AddComponent<MeshRenderer>()->SetMesh(Mesh::Quad());
    r->SetMaterial(Material::Unlit(Color(0, 1, 0)));
    EXPECT_EQ(RenderSystem::Get().CaptureFrame()->GetPixel(32, 32), (Color32{0, 0, 0, 255}));
    r->GetMaterial()->doubleSided = true;
    EXPECT_EQ(RenderSystem::Get().CaptureFrame()->GetPixel(32, 32), (Color32{0, 255, 0, 255}));
}

// The look's renderer features, each against the same scene without it: a shadow map darkens the
// floor under a box and nowhere else; a detail texture multiplies in (128 = no change); a soft UI
// rectangle fades out over its softness instead of a hard rim.
TEST_F(Offscreen, ShadowsDetailAndSoftEdgesDrawWhereTheyBelong) {
    const int W = 200, H = 200;
    Scene& s = pbtest::FreshScene(W, H);
    GameObject* camObj = s.CreateObject("cam");
    camObj->transform()->SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 40;
    GameObject* lightObj = s.CreateObject("light");
    auto* light = lightObj->AddComponent<Light>();  // shines along +z, straight at the wall
    light->shadowCenter = {0, 0, 0};
    light->shadowRadius = 5;
    // A wall facing the camera, a box floating in front of its middle.
    GameObject* wall = s.CreateObject("wall");
    wall->transform()->SetPosition({0, 0, 1});
    wall->transform()->SetLocalScale({8, 8, 0.1f});
    auto* wallMesh = wall->AddComponent<MeshRenderer>();
    wallMesh->SetMesh(Mesh::Box())->SetSharedMaterial(Material::Lit(Color(0.4f, 0.4f, 0.4f)));
    light->intensity = 0.5f;
    GameObject* box = s.CreateObject("box");
    box->transform()->SetPosition({0, 0, -1});
    box->AddComponent<MeshRenderer>()->SetMesh(Mesh::Box())->SetSharedMaterial(Material::Lit(Color(0.2f, 0.4f, 0.9f)));
    Engine::Get().RunFrames(1);

    // The box hides the wall's middle from the camera too: probe just beside it, where a light a
    // little off the view axis throws the shadow.
    lightObj->transform()->SetLocalEulerAngles({0, -20, 0});
    const float side = light->Direction().x > 0 ? 1.0f : -1.0f;  // the shadow falls the light's way
    const glm::vec2 shadowed = glm::vec2(cam->WorldToScreenPoint({side * 0.9f, 0, 1}));
    const glm::vec2 open = glm::vec2(cam->WorldToScreenPoint({-2.5f, 2.5f, 1}));
    auto bright = [](Rgb c) { return c.r + c.g + c.b; };

    light->shadows = false;
    auto plain = RenderSystem::Get().CaptureFrame();
    light->shadows = true;
    auto shaded = RenderSystem::Get().CaptureFrame();
    EXPECT_LT(bright(At(*shaded, shadowed)), bright(At(*plain, shadowed)) - 60) << "no shadow beside the box";
    EXPECT_NEAR(bright(At(*shaded, open)), bright(At(*plain, open)), 6) << "shadow where nothing casts";
    light->shadows = false;

    // Detail: a grey of 64 halves the wall's colour.
    auto grey = std::make_shared<Texture2D>(4, 4, Color32{64, 64, 64, 255});
    wallMesh->GetMaterial()->detailTexture = grey;
    auto detailed = RenderSystem::Get().CaptureFrame();
    Rgb before = At(*plain, open), after = At(*detailed, open);
    EXPECT_NEAR(after.g, before.g * 64 / 128, 4) << Str(before) << " -> " << Str(after);
    wallMesh->GetMaterial()->detailTexture = nullptr;

    // A soft white rectangle on the canvas: solid inside its softness, fading over it, gone outside.
    GameObject* canvas = s.CreateUiObject("canvas");
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject* panel = s.CreateUiObject("soft", canvas->transform());
    auto* rect = static_cast<RectTransform*>(panel->transform());
    rect->sizeDelta = {100, 100};  // pixels: solid within 10 of the centre, fading out to 50
    auto* image = panel->AddComponent<Image>();
    image->color = Color::White();
    image->softness = 40;
    auto soft = RenderSystem::Get().CaptureFrame();
    const glm::vec2 mid(W / 2.0f, H / 2.0f), rimAt = mid + glm::vec2(30, 0), outAt = mid + glm::vec2(70, 0);
    Rgb centre = At(*soft, mid), rim = At(*soft, rimAt), outside = At(*soft, outAt);
    EXPECT_GE(centre.g, 250) << Str(centre);
    EXPECT_GT(rim.g, At(*plain, rimAt).g + 10) << Str(rim);
    EXPECT_LT(rim.g, 245) << "a hard edge: " << Str(rim);
    EXPECT_NEAR(outside.g, At(*plain, outAt).g, 3) << Str(outside);
}
