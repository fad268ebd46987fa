/*
 * Builds the gallery's screen side: the template for display frames, the navigation and stage
 * buttons, the wallet counter and the claim panel. LoadGalleryArt reads the icons, then
 * BuildGallery creates the DisplayFrameManager and passes it to the button builder, which binds
 * presses to its methods. The wallet and claim components receive pointers to the images, texts
 * and objects made for them. UI objects made later lie over earlier ones, so the order of the
 * build calls is also the layer order.
 */
#include "scene/GalleryBuild.h"

#include "gallery/DisplayFrame.h"
#include "gallery/DisplayFrameManager.h"
#include "gallery/PrintExport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Mesh.h"
#include "platform/engine/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "rewards/ClaimPannel.h"
#include "rewards/UserDollor.h"
#include "scene/UiParts.h"

using pb::Color;
using pb::GameObject;
using pb::Transform;
using namespace ui;

namespace {

// A frame at scale 1 holds the open book as it lands: two pages of 5.5 x 8.5 enlarged 2.23 times.
constexpr float kHalfW = 5.5f * 2.23f, kHalfH = 8.5f * 2.23f;
constexpr float kBorder = 0.9f;

const Color kFrameWood = Color::Hex(0x6E4A2E);
const Color kBlankPaper = Color::Hex(0xF4EFE4);
const Color kPanelPaper = Color::Hex(0xFFF8EC);
const Color kInk = Color::Hex(0x4A3424);
const Color kGreen = Color::Hex(0x3DBB6B);
const Color kBlue = Color::Hex(0x4C7BD9);
const Color kGold = Color::Hex(0xF2B632);
const Color kOrange = Color::Hex(0xE8883A);

pb::Template FrameTemplate() {
    return {"DisplayFrame", [](GameObject& root) {
                pb::Scene& s = *root.GetScene();
                GameObject* border = s.CreateObject("Border", root.transform());
                border->transform()->SetLocalScale({2 * kHalfW + 2 * kBorder, kHalfH + 2 * kBorder, 0.2f});
                auto* wood = border->AddComponent<pb::MeshRenderer>();
                wood->SetMesh(pb::Mesh::Box());
                wood->SetSharedMaterial(pb::Material::Lit(kFrameWood));

                auto* frame = root.AddComponent<DisplayFrame>();
                // These materials are made inside the builder, once per frame. Both halves start
                // on the blank paper one; the unlit one is only stored in the component here.
                frame->colorMat = pb::Material::Lit(kBlankPaper);
                frame->mobileDiffuseMat = pb::Material::Unlit(Color::White());
                auto half = [&](const char* name, float x) {
                    GameObject* o = s.CreateObject(name, root.transform());
                    // The wooden box is 0.2 deep, so its front is at z = -0.1; -0.12 lifts the
                    // halves just clear of it and keeps the surfaces from flickering through each
                    // other.
                    o->transform()->SetLocalPosition({x, 0, -0.12f});
                    o->transform()->SetLocalScale({kHalfW, kHalfH, 1});
                    auto* r = o->AddComponent<pb::MeshRenderer>();
                    r->SetMesh(pb::Mesh::Quad());
                    r->SetSharedMaterial(frame->colorMat);
                    return r;
                };
                // Each half is centred half its width from the middle, so the two inner edges meet
                // at x = 0.
                frame->bgRenderL = half("BgL", -kHalfW / 2);
                frame->bgRenderR = half("BgR", kHalfW / 2);
            }};
}

void BuildWallet(pb::Scene& s, Transform* canvas, const GalleryArt& art) {
    GameObject* wallet = UiObject(s, "UserDollor", canvas, {-40, -60}, {440, 136}, {1, 1});
    // Anchor and pivot are both the top right corner, so the offset is a true margin: 40 from the
    // right edge and 60 from the top.
    Rect(wallet)->pivot = {1, 1};
    AddImage(wallet, Color(0.16f, 0.11f, 0.07f, 0.55f), 68)->raycastTarget = false;
    auto* dollor = wallet->AddComponent<UserDollor>();
    pb::Image* icon = Icon(s, "DollorIcon", wallet->transform(), art.coin, {0, 0}, {118, 118});
    pb::RectTransform* iconRect = icon->rectTransform();
    // The anchor moves to the left edge's middle before the position is set again, since the
    // position is measured from the anchor. The icon then covers x from 11 to 129 inside the
    // wallet.
    iconRect->anchorMin = iconRect->anchorMax = {0, 0.5f};
    iconRect->anchoredPosition = {70, 0};
    // Without the picture the coin is a gold disc: the radius of 59 is half of 118.
    if (!art.coin) {
        icon->color = kGold;
        icon->cornerRadius = 59;
    }
    dollor->dollorIcon = iconRect;
    dollor->dollorText =
        AddText(s, wallet->transform(), "DollorText", "0", 84, Color::White(), {62, 0}, {270, 120});
    // Right alignment keeps the last digit in place, and longer amounts grow towards the coin.
    dollor->dollorText->alignment = pb::TextAnchor::MiddleRight;
    dollor->dollorText->font = pb::Font::Bold();
}

void BuildClaimPanel(pb::Scene& s, Transform* canvas, const GalleryArt& art) {
    // Shown: bottom edge at anchored y 300, below the centre frame. Parts are placed from its bottom.
    GameObject* panel = UiObject(s, "ClaimPannel", canvas, {0, -1000}, {1000, 760}, {0.5f, 0});
    // With the pivot at the bottom, y = -1000 hides everything below the screen. The highest part,
    // cpBg, reaches 820 + 110 = 930 above the panel's bottom, which is still 70 below the screen's
    // edge; a part placed more than 1000 up would show.
    Rect(panel)->pivot = {0.5f, 0};
    auto* claim = panel->AddComponent<ClaimPannel>();
    Transform* p = panel->transform();
    const glm::vec2 bottom{0.5f, 0};
    const Color gold = Color::Hex(0xF5C23C);

    GameObject* bg = UiObject(s, "pannelBg", p, {0, 310}, {960, 620}, bottom);
    // Unlike the paper on top of it, this image keeps its raycast target, so touches on the
    // panel's surface land here.
    AddImage(bg, Color::Hex(0x7A5237), 64);
    GameObject* fill = UiObject(s, "Paper", bg->transform(), {0, 0}, {930, 590});
    AddImage(fill, kPanelPaper, 50)->raycastTarget = false;
    claim->pannelBg = bg;

    // Rays spinning behind the reward; over the paper, under the coin.
    pb::Image* rays = Icon(s, "d2", p, art.rays, {-130, 390}, {440, 440}, Color(1, 1, 1, 0.85f), bottom);
    // Made transparent instead of being left out, because d2 must still point to an object.
    if (!art.rays) rays->color = Color(1, 1, 1, 0);
    claim->d2 = rays->gameObject();

    pb::Image* ribbon = Icon(s, "d1", p, art.ribbon, {0, 630}, {680, 170}, Color::White(), bottom);
    if (!art.ribbon) {
        ribbon->color = Color::Hex(0xD9534F);
        ribbon->cornerRadius = 30;
    }
    pb::Text* ribbonText =
        AddText(s, ribbon->transform(), "Label", "REWARD", 68, Color::White(), {0, 14}, {500, 110});
    ribbonText->font = pb::Font::Bold();
    claim->d1 = ribbon->gameObject();

    GameObject* reward = UiObject(s, "Reward", p, {0, 390}, {760, 210}, bottom);
    // The coin has the same centre as the rays, x = -130 and y = 390. Its right edge at -40 is
    // where the left-aligned amount begins, so the number grows away from it.
    Icon(s, "Coin", reward->transform(), art.coin, {-130, 0}, {180, 180});
    claim->rewardText = AddText(s, reward->transform(), "RewardText", "0", 170, kInk, {150, 0}, {380, 210});
    claim->rewardText->font = pb::Font::Bold();
    claim->rewardText->alignment = pb::TextAnchor::MiddleLeft;
    claim->rewardTrans = Rect(reward);

    GameObject* d3 = UiObject(s, "d3", p, {0, 390}, {900, 300}, bottom);
    Icon(s, "Sparkle1", d3->transform(), art.sparkle, {-360, 70}, {70, 70}, gold);
    Icon(s, "Sparkle2", d3->transform(), art.sparkle, {370, 90}, {56, 56}, gold);
    Icon(s, "Sparkle3", d3->transform(), art.sparkle, {-300, -70}, {40, 40}, gold);
    Icon(s, "Sparkle4", d3->transform(), art.sparkle, {400, -40}, {40, 40}, gold);
    claim->d3 = d3;

    // The double button: the video mark, the coin and twice the amount.
    pb::Button* dbl = TextButton(s, "BtnClaim", p, {0, 140}, {740, 190}, kGreen, "", 84, bottom);
    Icon(s, "VideoMark", dbl->transform(), art.video, {-240, 0}, {130, 98});
    Icon(s, "Coin", dbl->transform(), art.coin, {-85, 0}, {100, 100});
    claim->claimText = AddText(s, dbl->transform(), "ClaimText", "0", 104, Color::White(), {140, 0}, {330, 190});
    claim->claimText->font = pb::Font::Bold();
    claim->claimText->alignment = pb::TextAnchor::MiddleLeft;
    claim->btn_claim = dbl;
    // The listeners hold a Ref and test it before each call, so a press does nothing when the Ref
    // is empty.
    pb::Ref<ClaimPannel> ref(claim);
    dbl->AddListener([ref] {
        if (ref) ref->OnClickDouble();
    });

    pb::Button* noThx = TextButton(s, "BtnNoThanks", p, {0, -100}, {480, 124},
                                   Color(0.16f, 0.11f, 0.07f, 0.6f), "No, thanks", 64, bottom);
    noThx->AddListener([ref] {
        if (ref) ref->OnClickNoThx();
    });
    claim->btn_no_thanks = noThx;

    // Places of the cross-promotion icon, filled by its own objects when they exist.
    claim->cpBg = UiObject(s, "cpBg", p, {-380, 820}, {220, 220}, bottom);
    claim->cp = UiObject(s, "cp", claim->cpBg->transform(), {0, 0}, {190, 190});
}

void BuildGalleryButtons(pb::Scene& s, Transform* canvas, DisplayFrameManager* gallery, const GalleryArt& art) {
    const Color shade(0.16f, 0.11f, 0.07f, 0.5f);
    // The arrows stand level with the centre frame (61.5 % of the screen's height up).
    pb::Button* prev = IconButton(s, "BtnPrev", canvas, {115, 0}, {170, 170}, shade, art.arrowLeft, "", 0,
                                  {0, 0.615f});
    pb::Button* next = IconButton(s, "BtnNext", canvas, {-115, 0}, {170, 170}, shade, art.arrowRight, "", 0,
                                  {1, 0.615f});
    pb::Button* newStage =
        IconButton(s, "BtnNewStage", canvas, {0, 560}, {720, 210}, kGreen, art.play, "NEW STAGE", 80);
    pb::Button* retry = IconButton(s, "BtnRetry", canvas, {-190, 320}, {350, 160}, kBlue, art.retry, "RETRY", 58);
    pb::Button* print =
        IconButton(s, "BtnPrint", canvas, {190, 320}, {350, 160}, kOrange, art.exportIcon, "SAVE", 58);
    // Includes the two arrows, so the manager can treat all five buttons as one group; printBtn
    // repeats print for handling it alone.
    gallery->btnList = {prev, next, newStage, retry, print};
    gallery->printBtn = print;
    pb::Ref<DisplayFrameManager> ref(gallery);
    // Takes a pointer to a member function, so one helper serves the four manager actions. Print
    // isn't bound through it, because its press goes to PrintExport further down.
    auto bind = [ref](pb::Button* b, void (DisplayFrameManager::*op)()) {
        b->AddListener([ref, op] {
            if (ref) (ref.Get()->*op)();
        });
    };
    bind(prev, &DisplayFrameManager::OnClickPrevBtn);
    bind(next, &DisplayFrameManager::OnClickNextBtn);
    bind(newStage, &DisplayFrameManager::OnClickNewStage);
    bind(retry, &DisplayFrameManager::OnClickRetryStage);

    // Where the saved print went, above the buttons for a few seconds.
    GameObject* exporterObj = UiObject(s, "PrintExport", canvas, {0, 0}, {0, 0});
    // Stretched over the whole canvas with no size of its own, so the message box below can be
    // anchored to the bottom of the screen.
    Rect(exporterObj)->anchorMin = {0, 0};
    Rect(exporterObj)->anchorMax = {1, 1};
    auto* exporter = exporterObj->AddComponent<PrintExport>();
    GameObject* box = UiObject(s, "PrintMessage", exporterObj->transform(), {0, 780}, {1140, 150}, {0.5f, 0});
    AddImage(box, Color(0.16f, 0.11f, 0.07f, 0.75f), 40)->raycastTarget = false;
    exporter->messageBox = box;
    exporter->messageText = AddText(s, box->transform(), "Text", "", 40, Color::White(), {0, 0}, {1080, 140});
    exporter->messageText->wrap = true;
    // Only the box is hidden. The object that carries PrintExport stays active, so the component
    // isn't switched off along with its message.
    box->SetActive(false);
    pb::Ref<PrintExport> exportRef(exporter);
    print->AddListener([exportRef] {
        if (exportRef) exportRef->OnClickExport();
    });
}

}  // namespace

GalleryArt LoadGalleryArt(const std::string& assetsDir) {
    // The return type is written out because one path returns nullptr and the other a sprite,
    // which the compiler couldn't unify. A missing file costs one log line and a null icon; the
    // others still load.
    auto load = [&](const char* name) -> pb::SpritePtr {
        pb::TexturePtr tex = pb::ReadPngFile(assetsDir + "/ui/" + name + ".png");
        if (!tex) {
            pb::Log::Error(std::string("gallery: no icon ui/") + name + ".png; drawing its place plain");
            return nullptr;
        }
        return pb::Sprite::FromTexture(tex);
    };
    GalleryArt art;
    art.coin = load("coin");
    art.video = load("video");
    art.arrowLeft = load("arrow_left");
    art.arrowRight = load("arrow_right");
    art.retry = load("retry");
    art.play = load("play");
    art.exportIcon = load("export");
    art.rays = load("rays");
    art.sparkle = load("sparkle");
    art.ribbon = load("ribbon");
    return art;
}

void BuildGallery(pb::Scene& s, Transform* canvas, ReflectPrinter* book, const GalleryArt& art) {
    GameObject* galleryObj = s.CreateObject("DisplayFrameManager");
    auto* gallery = galleryObj->AddComponent<DisplayFrameManager>();
    // The manager gets its frame template, book and reset setting before the buttons that call it
    // exist.
    gallery->framePrefab = FrameTemplate();
    gallery->mainObj = book;
    gallery->developerReset = pb::Settings::Get().GetBool("dev.reset");

    BuildGalleryButtons(s, canvas, gallery, art);
    BuildWallet(s, canvas, art);
    // Comes last so that the claim panel covers the buttons and the wallet when it rises over
    // them.
    BuildClaimPanel(s, canvas, art);
}
