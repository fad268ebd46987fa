#include "scene/GameScene.h"

#include <cmath>
#include <fstream>
#include <future>
#include <iterator>

#include "ads/RemoteSetter.h"
#include "painting/BrushController.h"
#include "painting/BrushEffecter.h"
#include "painting/BrushSelecter.h"
#include "painting/FingerEffecter.h"
#include "painting/HapticManager.h"
#include "painting/ParticleKiller.h"
#include "painting/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/codec/Png.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/paint/PaintHit.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Png.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "scene/AdsBuild.h"
#include "scene/CrossPromoBuild.h"
#include "scene/RewardsBuild.h"
#include "scene/GalleryBuild.h"
#include "scene/Look.h"
#include "scene/LookBuild.h"
#include "scene/PublisherBuild.h"
#include "scene/SplashScene.h"
#include "scene/StoreBuild.h"
#include "stage/CameraEffecter.h"
#include "stage/DrawingPage.h"
#include "stage/FrameTitle.h"
#include "stage/InGamePannel.h"
#include "stage/InGameScaler.h"
#include "stage/PageKeeper.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"
#include "stage/devotherpic.h"

using pb::Color;
using pb::GameObject;
using pb::Transform;

namespace {

// Layout of the stage, in world units. The camera looks along +z from far enough back that the
// open, printed book (11.5 wide) fits a 9 : 16 screen at the pull-back's field of view of 80.
constexpr glm::vec3 kCameraPos{0, -0.5f, -11.9f};
constexpr float kFitAspect = 9.0f / 16;  // narrower screens keep this shape's width in view
constexpr glm::vec3 kBookRest{-2.8f, 0.3f, 0.7f};   // the spine
constexpr glm::vec3 kCaseInView{4.5f, 8.5f, 1.1f};  // lying on its back: local z points down
// The case hangs from a rig that stretches its travel: from in view (local y 8.5) to away
// (local y 22) it rises this many times as far, out of sight at every screen shape and from
// the celebration's raised camera too. The case undoes the stretch for the brushes it holds.
constexpr float kCaseTravel = 3;
constexpr float kPageWidth = 5.5f, kPageHeight = 8.5f, kPageThickness = 0.2f;
constexpr float kWallZ = 34.5f;

const Color kPaper = Color::Hex(0xFBF8F1);
const Color kCover = Color::Hex(0x8E2F3C);
const Color kWood = Color::Hex(0x9A6B43);
const Color kWall = Color::Hex(0xE9DCC6);

Color Shade(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

GameObject* Make(pb::Scene& s, const char* name, Transform* parent = nullptr) {
    return s.CreateObject(name, parent);
}

pb::MeshRenderer* AddMesh(GameObject* o, pb::MeshPtr mesh, Color color, bool lit = true) {
    auto* r = o->AddComponent<pb::MeshRenderer>();
    r->SetMesh(std::move(mesh));
    r->SetSharedMaterial(lit ? pb::Material::Lit(color) : pb::Material::Unlit(color));
    return r;
}

// A box part placed in world units, whatever its parent's pose.
GameObject* WorldBox(pb::Scene& s, const char* name, Transform* parent, glm::vec3 pos, glm::vec3 size,
                     Color color) {
    GameObject* o = Make(s, name, parent);
    o->transform()->SetPosition(pos);
    o->transform()->SetRotation(glm::quat(1, 0, 0, 0));
    glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1);
    o->transform()->SetLocalScale(size / ps);
    AddMesh(o, pb::Mesh::Box(), color);
    return o;
}

void BuildEasel(pb::Scene& s, CameraEffecter* cam) {
    GameObject* easel = Make(s, "Easel");
    easel->transform()->SetLocalPosition({0, -9.5f, 1.6f});
    Transform* t = easel->transform();
    // The table stays: the book waits below the view behind its front and rises from behind
    // its top, never through it; the table lies nearer to the camera than the book's front
    // (z 0.6). The easel is the low stand behind the book (farther than its back, z 1.2): no
    // empty easel shows while the book comes up, and it closes the view down past the table's
    // back edge, where the gallery's floor would show.
    WorldBox(s, "TableTop", nullptr, {0, -4.17f, -0.25f}, {40, 0.34f, 1.5f}, kWood);
    WorldBox(s, "TableFront", nullptr, {0, -12.3f, -0.9f}, {40, 16, 0.2f}, Shade(kWood, 0.85f));
    WorldBox(s, "Stand", t, {0, -3.6f, 1.45f}, {40, 1.9f, 0.35f}, Shade(kWood, 0.9f));
    cam->easelTrans = t;
}

// One drawing page of the catalogue, lying right of the spine: a thin box whose face towards the
// camera shows the paintable texture, with the painter's surface on that face.
GameObject* BuildDrawingPage(pb::Scene& s, Transform* pages, int index, const GameAssets& a) {
    GameObject* page = Make(s, ("Page" + std::to_string(index)).c_str(), pages);
    page->transform()->SetLocalPosition({kPageThickness, 0, -kPageWidth / 2});
    page->transform()->SetLocalScale({kPageThickness, kPageHeight, kPageWidth});
    AddMesh(page, pb::Mesh::Box(), Color::White(), false);
    auto* drawing = page->AddComponent<DrawingPage>();
    drawing->lineArt = a.pages[size_t(index)];
    drawing->width = a.data.pageWidth;
    drawing->height = a.data.pageHeight;

    GameObject* surface = Make(s, "Surface", page->transform());
    surface->transform()->SetLocalPosition({-0.5f, 0, 0});
    surface->transform()->SetLocalEulerAngles({0, 90, 0});  // local +x runs along the page to the right
    surface->AddComponent<pb::PaintableSurface>();
    page->SetActive(false);
    return page;
}

ReflectPrinter* BuildBook(pb::Scene& s, const GameAssets& a) {
    GameObject* book = Make(s, "Book");
    book->transform()->SetLocalPosition(kBookRest);
    auto* printer = book->AddComponent<ReflectPrinter>();
    auto* catalogue = book->AddComponent<devotherpic>();
    book->AddComponent<PageKeeper>()->book = printer;  // after the book: restores onto its first page

    // Turned so that local z runs to the left and local x away from the camera: the hinge turns
    // about y, and the print page folds over the drawing page towards the camera.
    GameObject* pages = Make(s, "Pages", book->transform());
    pages->transform()->SetLocalEulerAngles({0, -90, 0});

    WorldBox(s, "Cover", pages->transform(), kBookRest + glm::vec3(0, 0, 0.45f),
             {2 * kPageWidth + 0.5f, kPageHeight + 0.5f, 0.12f}, kCover);
    WorldBox(s, "Spine", pages->transform(), kBookRest + glm::vec3(0, 0, 0.35f),
             {0.35f, kPageHeight + 0.5f, 0.2f}, Shade(kCover, 0.8f));

    for (size_t i = 0; i < a.data.stages.size(); ++i) {
        catalogue->freeDrawTestList.push_back(BuildDrawingPage(s, pages->transform(), int(i), a));
        catalogue->freeDrawTestName.push_back(a.data.stages[i].title);
    }
    if (catalogue->freeDrawTestList.empty()) {  // no designer data: one white page keeps the game playable
        GameAssets blank = a;
        blank.pages = {nullptr};
        catalogue->freeDrawTestList.push_back(BuildDrawingPage(s, pages->transform(), 0, blank));
        catalogue->freeDrawTestName.push_back("Free drawing");
    }

    GameObject* hinge = Make(s, "PrintHinge", pages->transform());
    GameObject* print = Make(s, "PrintPage", hinge->transform());
    print->transform()->SetLocalPosition({0, 0, kPageWidth / 2});
    print->transform()->SetLocalScale({kPageThickness, kPageHeight, kPageWidth});
    printer->printMat = pb::Material::Unlit(kPaper);
    auto* printRenderer = AddMesh(print, pb::Mesh::Box(), kPaper, false);
    printRenderer->SetSharedMaterial(printer->printMat);
    printer->printPageTrans = hinge->transform();
    return printer;
}

// A paint brush: the object sits at the tip; the model leans up and to the right.
BrushController* BuildBrush(pb::Scene& s, Transform* caseTrans, int index, const GameAssets& a,
                            glm::vec3 slotWorld, const pb::Template& particle) {
    const BrushTemplateData& d = a.data.brushes[index];
    GameObject* brush = Make(s, ("Brush" + std::to_string(index)).c_str(), caseTrans);
    brush->transform()->SetPosition(slotWorld);
    brush->transform()->SetRotation(glm::quat(1, 0, 0, 0));

    GameObject* model = Make(s, "Model", brush->transform());
    GameObject* lean = Make(s, "Lean", model->transform());
    lean->transform()->SetLocalEulerAngles({-25, 0, -28});
    float tip = d.paintRadius * 1.6f + 0.1f;  // bristle width follows the paint it lays
    GameObject* bristles = Make(s, "Tip", lean->transform());
    bristles->transform()->SetLocalPosition({0, tip * 0.6f, 0});
    bristles->transform()->SetLocalScale({tip * 0.75f, tip * 0.62f, tip * 0.75f});
    auto* tipMesh = AddMesh(bristles, pb::Mesh::Capsule(), a.data.startColor);
    GameObject* ferrule = Make(s, "Ferrule", lean->transform());
    ferrule->transform()->SetLocalPosition({0, tip * 1.2f + 0.2f, 0});
    ferrule->transform()->SetLocalScale({tip * 0.6f, 0.24f, tip * 0.6f});
    AddMesh(ferrule, pb::Mesh::Cylinder(), Color::Hex(0xC9CCD3));
    GameObject* handle = Make(s, "Handle", lean->transform());
    handle->transform()->SetLocalPosition({0, tip * 1.2f + 1.55f, 0});
    handle->transform()->SetLocalScale({0.2f, 1.12f, 0.2f});
    AddMesh(handle, pb::Mesh::Cylinder(), d.handleColor);

    // Effect around the tip, drawn just in front of the page.
    GameObject* effect = Make(s, "Effect", brush->transform());
    effect->transform()->SetLocalPosition({0, 0, -0.02f});
    auto* outline = effect->AddComponent<pb::SpriteRenderer>();
    outline->sprite = pb::Sprite::Ring();
    GameObject* inner = Make(s, "Inner", effect->transform());
    auto* innerSprite = inner->AddComponent<pb::SpriteRenderer>();
    innerSprite->sprite = pb::Sprite::Circle();
    innerSprite->sortingOrder = 1;
    float rad = d.effectRadius;
    // The bar sits just above the ring. Its inner bar fills the background from its left inset
    // to its right inset: its sprite is a 1 / 18 of the background's width, the stretch of a fill.
    float barY = 0.5f + 0.4f / rad;
    constexpr float kBarWidth = 1.8f, kBarInset = 0.06f;
    GameObject* barBg = Make(s, "BarBg", effect->transform());
    barBg->transform()->SetLocalPosition({0, barY, -0.01f});
    auto* bg = barBg->AddComponent<pb::SpriteRenderer>();
    bg->sprite = pb::Sprite::FromTexture(pb::Sprite::RoundedRect(180, 26, 13)->texture, 100);
    bg->color = Color(0, 0, 0, 0.35f);
    bg->sortingOrder = 2;
    GameObject* barIn = Make(s, "BarIn", effect->transform());
    barIn->transform()->SetLocalPosition({(-kBarWidth / 4 + kBarInset / 2) / rad, barY, -0.02f});
    auto* in = barIn->AddComponent<pb::SpriteRenderer>();
    // 4 x 8 texels: as tall as the background's rounded ends leave room for.
    in->sprite = pb::Sprite::FromTexture(std::make_shared<pb::Texture2D>(4, 8),
                                         4 / ((kBarWidth - 2 * kBarInset) / 18));
    in->sprite->pivot = {0, 0.5f};
    in->color = Color::White();
    in->sortingOrder = 3;
    // The ring and bar reach below the table top when the brush is low: drawn over it.
    for (pb::SpriteRenderer* r : {outline, innerSprite, bg, in}) r->drawOnTop = true;
    auto* effecter = effect->AddComponent<BrushEffecter>();
    effecter->brushRad = rad;
    effecter->barBg = barBg->transform();
    effecter->barIn = barIn->transform();
    effecter->spParticle = particle;
    effecter->selColor = a.data.startColor;
    outline->color = effecter->selColor;
    effect->SetActive(false);

    auto* hit = brush->AddComponent<pb::PaintHit>();
    hit->origin = {0, 0, -1};  // from in front of the tip, through the page
    hit->direction = {0, 0, 1};
    hit->maxDistance = 3;
    hit->SetEnabled(false);
    auto* sphere = brush->AddComponent<pb::PaintSphere>();
    sphere->radius = d.paintRadius;
    sphere->hardness = d.hardness;
    sphere->color = {a.data.startColor.r, a.data.startColor.g, a.data.startColor.b, a.data.startColor.a};

    auto* controller = brush->AddComponent<BrushController>();
    controller->brushEffecter = effecter;
    controller->brushTrans = model->transform();
    controller->brushMesh = tipMesh;
    controller->SetEnabled(false);
    return controller;
}

pb::Template PaintParticleTemplate() {
    return {"PaintParticle", [](GameObject& root) {
                auto* ps = root.AddComponent<pb::ParticleSystem>();
                ps->duration = 0.1f;
                ps->bursts = {{0, 14}};
                ps->startLifetime = {0.35f, 0.6f};
                ps->startSpeed = {2.5f, 4.5f};
                ps->startSize = {0.12f, 0.28f};
                ps->gravityModifier = 0.6f;
                ps->drag = 1.5f;
                ps->shrink = true;
                ps->direction = {0, 0, -1};
                ps->spreadAngle = 180;
                root.AddComponent<ParticleKiller>();
            }};
}

pb::Template TapPromptTemplate() {
    return {"TapPrompt", [](GameObject& root) {
                pb::Scene& s = *root.GetScene();
                // The prompt's spots (x -2..2, y -1..4 at z -1) span nearly the closed book's
                // width and sit high on it: the ring is kept small enough, and the group is
                // shifted down and back towards the book, for every spot to stay on its page.
                GameObject* spot = Make(s, "Spot", root.transform());
                spot->transform()->SetLocalPosition({0, -1.67f, 0.6f});
                constexpr float kRingDiameter = 0.96f;  // at the pulse's widest, scale 3.5
                constexpr float kLabelSize = 0.26f;
                GameObject* circle = Make(s, "Circle", spot->transform());
                // The label bobs between y 0.3 and 0.5; its capitals stand a little above its middle.
                circle->transform()->SetLocalPosition({0, 0.4f + 0.08f * kLabelSize, 0});
                circle->transform()->SetLocalScale(glm::vec3(3));
                auto* ring = circle->AddComponent<pb::SpriteRenderer>();
                ring->sprite = pb::Sprite::FromTexture(pb::Sprite::Ring()->texture,
                                                       float(pb::Sprite::Ring()->texture->Width()) * 3.5f /
                                                           kRingDiameter);
                ring->color = Color::Hex(0x2F7DE1, 0.8f);
                ring->sortingOrder = 10;
                GameObject* label = Make(s, "Label", spot->transform());
                label->transform()->SetLocalPosition({0, 0.3f, -0.05f});
                auto* text = label->AddComponent<pb::TextMesh>();
                text->text = "TAP!";
                text->characterSize = kLabelSize;
                text->color = Color::Hex(0x1F4E9A);
                text->sortingOrder = 11;
                auto* prompt = root.AddComponent<FingerEffecter>();
                prompt->circleTrans = circle->transform();
                prompt->textTrans = label->transform();
            }};
}

pb::RectTransform* Rect(GameObject* o) {
    return static_cast<pb::RectTransform*>(o->transform());
}

pb::Button* MakeButton(pb::Scene& s, const char* name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                       Color color, const char* label) {
    look::ButtonStyle style;
    style.color = color;
    style.hasIcon = true;
    style.icon = std::string(name) == "BtnDone" ? look::Icon::Check : look::Icon::Brush;
    return look::MakeRoundButton(s, name, parent, pos, size, label, style);
}

InGamePannel* BuildInGamePanel(pb::Scene& s, Transform* canvas, ReflectPrinter* book) {
    GameObject* panel = s.CreateUiObject("InGamePannel", canvas);
    pb::RectTransform* r = Rect(panel);
    r->anchorMin = r->anchorMax = {0.5f, 0};
    r->anchoredPosition = {0, 300};
    r->sizeDelta = {1242, 400};
    auto* ui = panel->AddComponent<InGamePannel>();
    panel->AddComponent<InGameScaler>();
    ui->mainObj = book;
    pb::Button* done =
        MakeButton(s, "BtnDone", panel->transform(), {300, 0}, {460, 190}, Color::Hex(0x3DBB6B), "DONE");
    pb::Button* change = MakeButton(s, "BtnChangeBrush", panel->transform(), {-330, 0}, {400, 190},
                                    Color::Hex(0x4C7BD9), "BRUSH");
    ui->btnDone = done;
    done->AddListener([ui] { ui->OnClickFinish(); });
    change->AddListener([ui] { ui->OnClickChangeBrush(); });
    return ui;
}

void BuildWallAndTitle(pb::Scene& s, FrameTitle* title) {
    WorldBox(s, "GalleryWall", nullptr, {0, 10, kWallZ + 0.6f}, {160, 110, 1}, kWall);
    WorldBox(s, "Wainscot", nullptr, {0, -14, kWallZ + 0.05f}, {160, 16, 0.2f}, Color::Hex(0xB8895E));
    WorldBox(s, "Floor", nullptr, {0, -22, 20}, {160, 1, 60}, Color::Hex(0x7A5237));

    GameObject* titleObj = Make(s, "StageTitle");
    titleObj->transform()->SetPosition({0, 27.2f, 34});
    auto* titleText = titleObj->AddComponent<pb::TextMesh>();
    titleText->characterSize = 2.6f;
    titleText->color = Color::Hex(0x4A3424);
    title->titleText = titleText;

    GameObject* plate = Make(s, "StageNumPlate");
    // Over the frame's top edge (about y 23), under the title: never over the picture.
    plate->transform()->SetPosition({0, 24.6f, 35});
    GameObject* num = Make(s, "StageNum", plate->transform());
    auto* numText = num->AddComponent<pb::TextMesh>();
    numText->characterSize = 1.7f;
    numText->color = Color::Hex(0x6B4E37);
    title->stageNumText = numText;
}

}  // namespace

std::shared_ptr<GameAssets> LoadGameAssets(const std::string& assetsDir) {
    auto a = std::make_shared<GameAssets>();
    a->data = GameData::Load(assetsDir);
    a->galleryArt = LoadGalleryArt(a->data.assetsDir);
    for (const PromoEntry& e : a->data.promos)
        a->promoStills.push_back(e.still.empty() ? nullptr : pb::ReadPngFile(a->data.AssetPath(e.still)));
    // The pages decode side by side; each is independent of the others.
    std::vector<std::future<pb::TexturePtr>> decoding;
    for (const StageEntry& e : a->data.stages)
        decoding.push_back(std::async(std::launch::async, pb::ReadPngFile, a->data.AssetPath(e.page)));
    for (size_t i = 0; i < decoding.size(); ++i) {
        pb::TexturePtr tex = decoding[i].get();
        if (!tex)
            pb::Log::Error("game data: cannot read page " + a->data.stages[i].page + "; using a white page");
        a->pages.push_back(tex);
    }
    a->celebration = LoadCelebrationArt(a->data);
    return a;
}

void BuildGameScene(pb::Scene& s, const GameAssets& a) {
    BuildAnalytics(s);
    // Managers first: the stage number is read before anything else asks for it.
    auto* stageManager = Make(s, "StageManager")->AddComponent<StageManager>();
    auto* frameTitle = Make(s, "FrameTitle")->AddComponent<FrameTitle>();

    GameObject* camObj = Make(s, "Main Camera");
    camObj->transform()->SetLocalPosition(kCameraPos);
    auto* camera = camObj->AddComponent<pb::Camera>();
    camera->fieldOfView = 70;
    camera->fitAspect = kFitAspect;
    camera->backgroundColor = kWall;
    camera->farClipPlane = 200;
    auto* cameraEffecter = camObj->AddComponent<CameraEffecter>();

    GameObject* light = Make(s, "Directional Light");
    light->transform()->SetLocalEulerAngles({50, -30, 0});
    light->AddComponent<pb::Light>();

    auto* rack = Make(s, "BrushSelecter")->AddComponent<BrushSelecter>();
    auto* sounds = Make(s, "SoundManager");
    sounds->AddComponent<pb::AudioSource>();
    auto* soundManager = sounds->AddComponent<SoundManager>();
    auto clip = [&](const char* name) -> std::shared_ptr<pb::AudioClip> {
        auto it = a.data.sounds.find(name);
        return it == a.data.sounds.end() ? nullptr : pb::AudioClip::Load(a.data.AssetPath(it->second));
    };
    soundManager->soundBrush = clip("brush");
    soundManager->soundClear = clip("clear");
    soundManager->soundClap = clip("clap");
    soundManager->soundBtn = clip("btn");
    soundManager->soundBook = clip("book");
    Make(s, "HapticManager")->AddComponent<HapticManager>();
    auto* remote = Make(s, "RemoteSetter")->AddComponent<RemoteSetter>();
    remote->defaultControlVar = a.data.defaultControlVar;
    remote->defalutBrushPos = a.data.defalutBrushPos;
    BuildPublisher(s);

    BuildEasel(s, cameraEffecter);
    ReflectPrinter* book = BuildBook(s, a);
    stageManager->mainObj = book;
    frameTitle->mainObj = book->gameObject()->GetComponent<devotherpic>();
    book->fingerEffecter = TapPromptTemplate();

    GameObject* caseRig = Make(s, "BrushCaseRig");
    caseRig->transform()->SetLocalPosition({0, kCaseInView.y * (1 - kCaseTravel), 0});
    caseRig->transform()->SetLocalScale({1, kCaseTravel, 1});
    GameObject* caseObj = Make(s, "BrushCase", caseRig->transform());
    caseObj->transform()->SetLocalPosition(kCaseInView);
    caseObj->transform()->SetLocalEulerAngles({90, 0, 0});
    caseObj->transform()->SetLocalScale({1, 1, 1 / kCaseTravel});  // local z is the rig's y
    // A small tray the resting brushes stand in, in front of the page's lower right corner.
    WorldBox(s, "Tray", caseObj->transform(), {2.4f, -2.78f, 0.5f}, {2.5f, 0.42f, 0.45f},
             Color::Hex(0x5E6E8C));
    WorldBox(s, "TrayLip", caseObj->transform(), {2.4f, -2.55f, 0.26f}, {2.5f, 0.1f, 0.06f},
             Color::Hex(0x8C9BB5));
    book->caseTrans = caseObj->transform();
    pb::Template particle = PaintParticleTemplate();
    for (int i = 0; i < 2; ++i)
        rack->brushList.push_back(
            BuildBrush(s, caseObj->transform(), i, a, rack->GetBrushCasePos(i), particle));

    BuildWallAndTitle(s, frameTitle);

    GameObject* canvas = s.CreateUiObject("Canvas");
    canvas->AddComponent<pb::Canvas>();
    InGamePannel* inGameUI = BuildInGamePanel(s, canvas->transform(), book);
    BuildGallery(s, canvas->transform(), book, a.galleryArt);
    BuildAds(s, a.data);
    BuildCrossPromotion(s, a);
    BuildStoreAndHints(s, canvas->transform(), book, inGameUI, a.data);
    BuildCelebration(s, a, light->transform(), inGameUI);
    BuildProgressAndGift(s, canvas->transform(), a.galleryArt);

    BuildShell(s);
    DressGameScene(s, a);  // last: looks only
}

void RegisterGameScene(const std::string& assetsDir) {
    pb::Engine::Get().Scenes().Register(
        {"Game", [assetsDir] { return std::static_pointer_cast<void>(LoadGameAssets(assetsDir)); },
         [](pb::Scene& s, std::shared_ptr<void> assets) {
             BuildGameScene(s, *static_cast<GameAssets*>(assets.get()));
         }});
}
