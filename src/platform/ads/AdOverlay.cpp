/*
 * Builds and runs the full-screen layer of one rewarded video. Open creates the object, stores the
 * clip path and builds the widgets; Update then polls the player to show the picture, keep its
 * shape, count down and note the reward. Closing only stops and hides the layer, so its owner can
 * still read the reward, click and closed state before destroying it. Modal input is taken on
 * waking and given back once, by Close or by destruction.
 */
#include "platform/ads/AdOverlay.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/video/VideoPlayer.h"

namespace pb {

namespace {

RectTransform* Rect(GameObject* o) {
    // The cast is unchecked, so pass only objects made by CreateUiObject.
    return static_cast<RectTransform*>(o->transform());
}

// Anchors on opposite corners with no size offset make the object exactly as large as its parent.
void Stretch(GameObject* o) {
    RectTransform* r = Rect(o);
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
}

}  // namespace

AdOverlay* AdOverlay::Open(const std::string& clipPath) {
    Scene& scene = Engine::Get().Scenes().PersistentScene();
    GameObject* root = scene.CreateUiObject("RewardedVideo");
    auto* overlay = root->AddComponent<AdOverlay>();
    // The path must be set before Build, which hands it to the video player.
    overlay->clipPath = clipPath;
    overlay->Build();
    return overlay;
}

void AdOverlay::Awake() {
    // Fingers already on the game are lifted for it; new ones reach only this layer.
    Input::BeginModal();
    // Remembers that a BeginModal is still open, so that Close followed by OnDestroy ends it only
    // once.
    modal = true;
}

void AdOverlay::OnDestroy() {
    if (modal) Input::EndModal();
    modal = false;
}

void AdOverlay::Build() {
    Scene& scene = *gameObject()->GetScene();
    auto* canvas = gameObject()->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    Transform* root = transform();

    // The backdrop takes every touch that the buttons do not.
    GameObject* back = scene.CreateUiObject("Backdrop", root);
    Stretch(back);
    back->AddComponent<Image>()->color = Color(0.02f, 0.02f, 0.03f, 1);

    GameObject* video = scene.CreateUiObject("Video", root);
    Stretch(video);
    auto* raw = video->AddComponent<RawImage>();
    auto* vp = video->AddComponent<VideoPlayer>();
    vp->SetClip({clipPath});
    vp->Play();
    player = vp;
    auto* tap = video->AddComponent<Button>();
    // A tap on the video counts as a click on the ad; the owner polls the count.
    tap->AddListener([this] { ++clickCount; });
    raw->color = Color(1, 1, 1, 0);  // shown once the first frame is there

    GameObject* countObj = scene.CreateUiObject("Countdown", root);
    RectTransform* cr = Rect(countObj);
    // Anchor and pivot share the top-left corner, so the position is a plain inset of 48 from both
    // edges.
    cr->anchorMin = cr->anchorMax = {0, 1};
    cr->pivot = {0, 1};
    cr->anchoredPosition = {48, -48};
    cr->sizeDelta = {620, 110};
    auto* pill = countObj->AddComponent<Image>();
    pill->color = Color(0, 0, 0, 0.55f);
    // Half the height of 110, which rounds the ends fully; the close button does the same with 65
    // of 130.
    pill->cornerRadius = 55;
    // The pill and its text let touches through, so a tap on them reaches what lies beneath.
    pill->raycastTarget = false;
    GameObject* countText = scene.CreateUiObject("Text", countObj->transform());
    Stretch(countText);
    auto* ct = countText->AddComponent<Text>();
    ct->fontSize = 54;
    ct->color = Color::White();
    ct->raycastTarget = false;
    countdown = ct;

    GameObject* closeObj = scene.CreateUiObject("Close", root);
    RectTransform* xr = Rect(closeObj);
    xr->anchorMin = xr->anchorMax = {1, 1};
    xr->pivot = {1, 1};
    xr->anchoredPosition = {-48, -48};
    xr->sizeDelta = {130, 130};
    auto* xi = closeObj->AddComponent<Image>();
    xi->color = Color(0, 0, 0, 0.55f);
    xi->cornerRadius = 65;
    auto* xb = closeObj->AddComponent<Button>();
    xb->AddListener([this] { Close(); });
    closeButton = xb;
    GameObject* xText = scene.CreateUiObject("Text", closeObj->transform());
    Stretch(xText);
    auto* xt = xText->AddComponent<Text>();
    xt->text = "\u00d7";  // multiplication sign
    xt->fontSize = 64;
    xt->color = Color(1, 1, 1, 0.8f);
    xt->raycastTarget = false;
    closeLabel = xt;
}

std::string AdOverlay::CountdownText() const {
    return countdown ? countdown->text : std::string();
}

void AdOverlay::Update() {
    VideoPlayer* vp = player.Get();
    if (!vp || closed) return;
    // Runs every frame, so the picture's size follows a change of the canvas size.
    if (auto* raw = vp->gameObject()->GetComponent<RawImage>()) {
        if (vp->FramesShown() > 0 && vp->Texture()) {
            raw->texture = vp->Texture();
            raw->color = Color::White();
            // Letterbox: keep the clip's shape inside the screen.
            auto* canvas = gameObject()->GetComponent<Canvas>();
            glm::vec2 screen = canvas->Size();
            float clipAspect = float(vp->Texture()->Width()) / float(vp->Texture()->Height());
            glm::vec2 size = screen;
            // The side with room to spare shrinks. On a 1080 x 1920 screen a 16:9 clip keeps the
            // width of 1080 and gets a height of 607.5; on 1920 x 1080 a 4:3 clip keeps the height
            // and gets a width of 1440.
            if (screen.x / screen.y > clipAspect)
                size.x = screen.y * clipAspect;
            else
                size.y = screen.x / clipAspect;
            RectTransform* r = Rect(vp->gameObject());
            // With both anchors at the centre, sizeDelta is the real size and no longer an offset
            // from the parent's size.
            r->anchorMin = r->anchorMax = {0.5f, 0.5f};
            r->sizeDelta = size;
        }
    }
    // Once set, the reward stays earned. Closing before the end leaves it false.
    if (!rewardEarned && vp->ReachedEnd()) rewardEarned = true;
    if (countdown) {
        if (rewardEarned) {
            countdown->text = "Reward earned!";
        } else {
            // Rounded up, so 4.2 seconds left reads 5 s. A length of 0 means the duration is not
            // known yet and shows the loading text.
            double left = vp->Length() > 0 ? std::max(0.0, vp->Length() - vp->CurrentTime()) : 0;
            countdown->text = vp->Length() > 0 ? "Reward in " + std::to_string(int(std::ceil(left))) + " s" : "Loading...";
        }
    }
    if (closeLabel) closeLabel->color = rewardEarned ? Color::White() : Color(1, 1, 1, 0.55f);
}

void AdOverlay::Close() {
    // A second call must not stop the player or end the modal input again.
    if (closed) return;
    closed = true;
    if (VideoPlayer* vp = player.Get()) vp->Stop();
    if (modal) Input::EndModal();
    modal = false;
    gameObject()->SetActive(false);
}

}  // namespace pb
