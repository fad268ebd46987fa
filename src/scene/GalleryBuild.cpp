#include "scene/GalleryBuild.h"

#include "gallery/DisplayFrame.h"
#include "gallery/DisplayFrameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "rewards/ClaimPannel.h"
#include "rewards/UserDollor.h"

using pb::Color;
using pb::GameObject;
using pb::Transform;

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

pb::RectTransform* Rect(GameObject* o) {
    return static_cast<pb::RectTransform*>(o->transform());
}

GameObject* UiObject(pb::Scene& s, const char* name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                     glm::vec2 anchor = {0.5f, 0.5f}) {
    GameObject* o = s.CreateUiObject(name, parent);
    pb::RectTransform* r = Rect(o);
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
}

pb::Image* AddImage(GameObject* o, Color color, float cornerRadius = 0) {
    auto* image = o->AddComponent<pb::Image>();
    image->color = color;
    image->cornerRadius = cornerRadius;
    return image;
}

pb::Text* AddText(pb::Scene& s, Transform* parent, const char* name, const std::string& text, int size,
                  Color color, glm::vec2 pos = {0, 0}, glm::vec2 box = {0, 0}) {
    GameObject* o = s.CreateUiObject(name, parent);
    pb::RectTransform* r = Rect(o);
    if (box == glm::vec2(0)) {
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
    } else {
        r->sizeDelta = box;
    }
    r->anchoredPosition = pos;
    auto* t = o->AddComponent<pb::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

pb::Button* TextButton(pb::Scene& s, const char* name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                       Color color, const std::string& label, int fontSize, glm::vec2 anchor = {0.5f, 0}) {
    GameObject* o = UiObject(s, name, parent, pos, size, anchor);
    AddImage(o, color, size.y * 0.35f);
    auto* button = o->AddComponent<pb::Button>();
    AddText(s, o->transform(), "Text", label, fontSize, Color::White());
    return button;
}

pb::Template FrameTemplate() {
    return {"DisplayFrame", [](GameObject& root) {
                pb::Scene& s = *root.GetScene();
                GameObject* border = s.CreateObject("Border", root.transform());
                border->transform()->SetLocalScale({2 * kHalfW + 2 * kBorder, kHalfH + 2 * kBorder, 0.2f});
                auto* wood = border->AddComponent<pb::MeshRenderer>();
                wood->SetMesh(pb::Mesh::Box());
                wood->SetSharedMaterial(pb::Material::Lit(kFrameWood));

                auto* frame = root.AddComponent<DisplayFrame>();
                frame->colorMat = pb::Material::Lit(kBlankPaper);
                frame->mobileDiffuseMat = pb::Material::Unlit(Color::White());
                auto half = [&](const char* name, float x) {
                    GameObject* o = s.CreateObject(name, root.transform());
                    o->transform()->SetLocalPosition({x, 0, -0.12f});
                    o->transform()->SetLocalScale({kHalfW, kHalfH, 1});
                    auto* r = o->AddComponent<pb::MeshRenderer>();
                    r->SetMesh(pb::Mesh::Quad());
                    r->SetSharedMaterial(frame->colorMat);
                    return r;
                };
                frame->bgRenderL = half("BgL", -kHalfW / 2);
                frame->bgRenderR = half("BgR", kHalfW / 2);
            }};
}

void BuildWallet(pb::Scene& s, Transform* canvas) {
    GameObject* wallet = UiObject(s, "UserDollor", canvas, {-40, -60}, {420, 130}, {1, 1});
    Rect(wallet)->pivot = {1, 1};
    AddImage(wallet, Color(0, 0, 0, 0.28f), 65)->raycastTarget = false;
    auto* dollor = wallet->AddComponent<UserDollor>();
    GameObject* icon = UiObject(s, "DollorIcon", wallet->transform(), {75, 0}, {100, 100}, {0, 0.5f});
    AddImage(icon, kGold, 50)->raycastTarget = false;
    AddText(s, icon->transform(), "Mark", "$", 70, Color::Hex(0x8A5A00));
    dollor->dollorIcon = Rect(icon);
    dollor->dollorText = AddText(s, wallet->transform(), "DollorText", "0", 80, Color::White(), {55, 0}, {280, 110});
    dollor->dollorText->alignment = pb::TextAnchor::MiddleRight;
}

void BuildClaimPanel(pb::Scene& s, Transform* canvas) {
    GameObject* panel = UiObject(s, "ClaimPannel", canvas, {0, -1000}, {1000, 820}, {0.5f, 0});
    Rect(panel)->pivot = {0.5f, 0};
    auto* claim = panel->AddComponent<ClaimPannel>();
    Transform* p = panel->transform();

    // Behind everything: the rays that spin behind the reward.
    GameObject* d2 = UiObject(s, "d2", p, {0, 600}, {760, 760});
    AddImage(d2, Color::Hex(0xFFE08A, 0.55f), 380)->raycastTarget = false;
    claim->d2 = d2;

    GameObject* bg = UiObject(s, "pannelBg", p, {0, 360}, {1000, 700});
    AddImage(bg, kPanelPaper, 60);
    claim->pannelBg = bg;

    GameObject* d1 = UiObject(s, "d1", p, {0, 700}, {640, 140});
    AddImage(d1, Color::Hex(0xD9534F), 40)->raycastTarget = false;
    AddText(s, d1->transform(), "Label", "REWARD", 76, Color::White());
    claim->d1 = d1;

    GameObject* reward = UiObject(s, "Reward", p, {0, 480}, {700, 200});
    GameObject* coin = UiObject(s, "Coin", reward->transform(), {-170, 0}, {150, 150});
    AddImage(coin, kGold, 75)->raycastTarget = false;
    AddText(s, coin->transform(), "Mark", "$", 100, Color::Hex(0x8A5A00));
    claim->rewardText = AddText(s, reward->transform(), "RewardText", "0", 150, kInk, {90, 0}, {380, 200});
    claim->rewardTrans = Rect(reward);

    GameObject* d3 = UiObject(s, "d3", p, {0, 350}, {800, 8});
    AddImage(d3, Color::Hex(0xE7D8BF))->raycastTarget = false;
    claim->d3 = d3;

    pb::Button* dbl = TextButton(s, "BtnClaim", p, {0, 130}, {720, 190}, kGreen, "", 84);
    GameObject* video = UiObject(s, "VideoMark", dbl->transform(), {-250, 0}, {120, 90});
    AddImage(video, Color::White(), 20)->raycastTarget = false;
    AddText(s, video->transform(), "Play", ">", 64, kGreen);
    claim->claimText = AddText(s, dbl->transform(), "ClaimText", "0", 96, Color::White(), {60, 0}, {420, 190});
    claim->btn_claim = dbl;
    pb::Ref<ClaimPannel> ref(claim);
    dbl->AddListener([ref] {
        if (ref) ref->OnClickDouble();
    });

    pb::Button* noThx = TextButton(s, "BtnNoThanks", p, {0, -120}, {460, 120}, Color(0, 0, 0, 0.35f),
                                   "No, thanks", 64);
    noThx->AddListener([ref] {
        if (ref) ref->OnClickNoThx();
    });
    claim->btn_no_thanks = noThx;

    // Places of the cross-promotion icon, filled by its own objects when they exist.
    claim->cpBg = UiObject(s, "cpBg", p, {-380, 880}, {220, 220});
    claim->cp = UiObject(s, "cp", claim->cpBg->transform(), {0, 0}, {190, 190});
}

void BuildGalleryButtons(pb::Scene& s, Transform* canvas, DisplayFrameManager* gallery) {
    // The arrows stand level with the centre frame (61.5 % of the screen's height up).
    pb::Button* prev = TextButton(s, "BtnPrev", canvas, {120, 0}, {170, 170}, Color(0, 0, 0, 0.35f), "<", 110,
                                  {0, 0.615f});
    pb::Button* next = TextButton(s, "BtnNext", canvas, {-120, 0}, {170, 170}, Color(0, 0, 0, 0.35f), ">", 110,
                                  {1, 0.615f});
    pb::Button* newStage = TextButton(s, "BtnNewStage", canvas, {0, 560}, {640, 200}, kGreen, "NEW STAGE", 88);
    pb::Button* retry = TextButton(s, "BtnRetry", canvas, {-190, 330}, {340, 160}, kBlue, "RETRY", 70);
    gallery->btnList = {prev, next, newStage, retry};
    pb::Ref<DisplayFrameManager> ref(gallery);
    auto bind = [ref](pb::Button* b, void (DisplayFrameManager::*op)()) {
        b->AddListener([ref, op] {
            if (ref) (ref.Get()->*op)();
        });
    };
    bind(prev, &DisplayFrameManager::OnClickPrevBtn);
    bind(next, &DisplayFrameManager::OnClickNextBtn);
    bind(newStage, &DisplayFrameManager::OnClickNewStage);
    bind(retry, &DisplayFrameManager::OnClickRetryStage);
}

}  // namespace

void BuildGallery(pb::Scene& s, Transform* canvas, ReflectPrinter* book) {
    GameObject* galleryObj = s.CreateObject("DisplayFrameManager");
    auto* gallery = galleryObj->AddComponent<DisplayFrameManager>();
    gallery->framePrefab = FrameTemplate();
    gallery->mainObj = book;
    gallery->developerReset = pb::Settings::Get().GetBool("dev.reset");

    BuildGalleryButtons(s, canvas, gallery);
    BuildWallet(s, canvas);
    BuildClaimPanel(s, canvas);
}
