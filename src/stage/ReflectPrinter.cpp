/*
 * Drives the book through a stage as a chain of tweens whose callbacks start the next step. A
 * brush goes onto the page; done returns it and closes the book, which then shakes under a tap
 * prompt; opening it shows the print, and MergePic ends in the celebration. The current brush
 * pointer, together with the two brush tweens, decides which clicks count. StartStage resets what
 * the previous stage changed.
 */
#include "stage/ReflectPrinter.h"

#include "painting/BrushController.h"
#include "painting/BrushSelecter.h"
#include "painting/FingerEffecter.h"
#include "platform/engine/GameObject.h"
#include "celebration/CelebEffecter.h"
#include "stage/CameraEffecter.h"
#include "stage/HandOver.h"
#include "rewards/PannelNotify.h"
#include "stage/StageManager.h"
#include "stage/TutorialManager.h"
#include "store/Store.h"
#include "stage/devotherpic.h"

using pb::Tweens;

void ReflectPrinter::Awake() {
    thisTrans = transform();
    // The print page is the hinge's first child. StartStage and OpenBook use this renderer, so
    // Awake has to come before them.
    printPageRender = printPageTrans->GetChild(0)->gameObject()->GetComponent<pb::MeshRenderer>();
}

void ReflectPrinter::Start() {
    int stage = StageManager::instance->curStageNum;
    gameObject()->GetComponent<devotherpic>()->GetStage(stage);
    PickBrush(0);
    // Stages 3, 7, 11 and so on up to 43; 44 itself fails the remainder test.
    if (stage <= 44 && stage % 4 == 3 && PannelNotify::instance) PannelNotify::instance->StartTweenAnim(1);
}

void ReflectPrinter::StartStage(int stageNum) {
    thisTrans->SetLocalPosition({-2.8f, -12, 0.7f});
    thisTrans->SetLocalScale({1, 1, 1});
    printPageTrans->SetLocalPosition({0, 0, 0});
    // Restores a positive x after OpenBook's mirroring; otherwise the next print would be flipped
    // back.
    printPageRender->transform()->SetLocalScale({0.2f, 8.5f, 5.5f});
    printPageRender->SetSharedMaterial(printMat);
    isAppearFinger = false;
    // Sends the PickBrush call below into its first-brush branch.
    currentBrush = nullptr;

    // The callback uses a raw this, so the sequence is linked to the book's lifetime.
    Tweens::NewSequence()
        .Append(CameraEffecter::instance->StartAnim())
        .Append(Tweens::Move(thisTrans, {-2.8f, 0.3f, 0.7f}, 0.7f))
        .SetLink(this)
        .OnComplete([this] { PickBrush(0); });
    Tweens::LocalMoveY(caseTrans, 8.5f, 0.3f);
    // Puts up the page at once, while the book is still below and on its way in.
    gameObject()->GetComponent<devotherpic>()->GetStage(stageNum);
}

void ReflectPrinter::PickBrush(int brushIdx) {
    BrushSelecter* rack = BrushSelecter::instance;
    if (!currentBrush) {
        // Every stage starts with rack brush 1, whatever was asked.
        BrushController* brush = rack->GetBrush(1);
        currentBrush = brush->gameObject();
        currentBrushIdx = 1;
        glm::vec3 onPage{-3, -0.5f, 6};
        // The first stage rests the brush at another spot and shows the hold finger.
        if (StageManager::instance->curStageNum == 0) {
            if (TutorialManager::instance) TutorialManager::instance->AppearHoldFinger();
            onPage = {-7, -0.5f, 10.3f};
        }
        pb::Ref<BrushController> ref(brush);
        // The brush is enabled only on arrival. Until then brushToPage is active, so IsBrushMoving
        // holds off done and swaps for 0.15 s.
        brushToPage = Tweens::LocalMove(brush->transform(), onPage, 0.15f).OnComplete([ref] {
            if (ref) ref->SetEnabled(true);
        });
        return;
    }
    if (brushIdx == currentBrushIdx) return;
    // A second change while a brush is still moving would leave both brushes enabled.
    if (IsBrushMoving()) return;

    BrushController* oldBrush = currentBrush->GetComponent<BrushController>();
    oldBrush->SetEnabled(false);
    BrushController* newBrush = rack->GetBrush(brushIdx);
    currentBrush = newBrush->gameObject();
    int oldIdx = currentBrushIdx;
    // Changed before the brushes have moved, so CurrentBrush and the index already name the new
    // one during the swap.
    currentBrushIdx = brushIdx;
    // Read before the old brush leaves: the new one takes over this exact place, 0.3 s after the
    // swap starts.
    glm::vec3 spot = oldBrush->transform()->Position();
    pb::Ref<BrushController> ref(newBrush);
    brushSwap = Tweens::NewSequence()
                    .Append(Tweens::Move(oldBrush->transform(), rack->GetBrushCasePos(oldIdx), 0.15f))
                    .Append(Tweens::Move(newBrush->transform(), spot, 0.15f))
                    .OnComplete([ref] {
                        if (ref) ref->SetEnabled(true);
                    });
}

void ReflectPrinter::ChangeBrush() {
    // No brush in hand (done pressed, or the stage still coming in): nothing to change. Picking
    // would put rack brush 1 on a closing book.
    if (!currentBrush) return;
    // Toggles between rack brushes 1 and 0.
    PickBrush(currentBrushIdx == 1 ? 0 : 1);
}

void ReflectPrinter::SetBrushColor(pb::Color _selColor) {
    if (currentBrush) currentBrush->GetComponent<BrushController>()->SetBrushColor(_selColor);
}

void ReflectPrinter::OnClckDone() {
    if (!IsBrushInHand()) return;  // the brush is still on its way: nothing to put back yet
    if (Store::instance) Store::instance->HideStoreBtn();
    BrushController* returning = currentBrush->GetComponent<BrushController>();
    returning->PutBack();
    // From here done and ChangeBrush do nothing. The index is kept, because the move below needs
    // it to find the brush's place in the case.
    currentBrush = nullptr;

    pb::Ref<BrushController> ref(returning);
    // The brush is home at 0.15 s and the case away at 0.45 s; only then is the brush disabled.
    // The book closes alongside, in 0.75 s.
    Tweens::NewSequence()
        .Append(Tweens::Move(returning->transform(),
                             BrushSelecter::instance->GetBrushCasePos(currentBrushIdx), 0.15f))
        .Append(Tweens::LocalMoveY(caseTrans, 22, 0.3f))
        .OnComplete([ref] {
            if (ref) ref->SetEnabled(false);
        });
    Tweens::LocalRotate(printPageTrans, {0, -170, 0}, 0.75f).SetLink(this).OnComplete([this] {
        ShakeTween();
    });

    if (TutorialManager* tutorial = TutorialManager::instance) {
        tutorial->KillTutorial();
        if (StageManager::instance->curStageNum == 0) {
            tutorial->KillHoldFinger();
            tutorial->KillDrawFinger();
        }
    }
}

void ReflectPrinter::ShakeTween() {
    // One prompt per stage; StartStage clears the flag.
    if (!isAppearFinger) {
        pb::GameObject* prompt = pb::Pool::Get().Spawn(fingerEffecter);
        prompt->SetActive(true);
        auto* effecter = prompt->GetComponent<FingerEffecter>();
        effecter->reflectPrinter = this;
        effecter->SetEffectPos();
        isAppearFinger = true;
    }
    // Loops until OpenBook kills it: 3 s of rest, then 0.3 s of tilting.
    shakeAnim = Tweens::NewSequence()
                    .AppendInterval(3)
                    .Append(Tweens::LocalRotate(thisTrans, {0, 0, -1}, 0.1f))
                    .Append(Tweens::LocalRotate(thisTrans, {0, 0, 1}, 0.1f))
                    .Append(Tweens::LocalRotate(thisTrans, {0, 0, -1}, 0.1f))
                    .SetLoops(-1);
}

void ReflectPrinter::KnockBook() {
    // Ends a knock still running, so that quick taps don't leave two tweens turning the hinge.
    knockAnim.Kill();
    knockAnim = Tweens::NewSequence()
                    .Append(Tweens::LocalRotate(printPageTrans, {0, -179, 0}, 0.1f))
                    .Append(Tweens::LocalRotate(printPageTrans, {0, -170, 0}, 0.1f));
}

void ReflectPrinter::OpenBook() {
    shakeAnim.Kill();
    // The print: the facing page shows the painted texture itself, mirrored.
    printPageRender->SetMaterial(drawPageRenderer->GetMaterial());
    pb::Transform* page = printPageRender->transform();
    glm::vec3 s = page->LocalScale();
    // Negating x mirrors the page: 0.2 becomes -0.2. A second call without StartStage between
    // would undo it.
    page->SetLocalScale({-s.x, s.y, s.z});
    Tweens::LocalRotate(printPageTrans, {0, 0, 0}, 0.75f).SetLink(this).OnComplete([this] { MergePic(); });
}

void ReflectPrinter::MergePic() {
    // Takes 1.85 s: 0.2 for the page, 0.5 for the book, then 0.3 + 0.35 + 0.5 for the camera
    // sequence.
    Tweens::NewSequence()
        .Append(Tweens::LocalMoveX(printPageTrans, 0.2f, 0.2f).SetEase(pb::Ease::Linear))
        .Append(Tweens::LocalMoveX(thisTrans, 0, 0.5f).SetEase(pb::Ease::Linear))
        .Append(CameraEffecter::instance->CompeleteAnim(0.3f))
        .SetLink(this)
        .OnComplete([this] {
            if (CelebEffecter::instance)
                CelebEffecter::instance->CompleteAndFrameAnim(this);
            else
                HandOver("CelebEffecter.CompleteAndFrameAnim(book)");
        });
}

pb::TexturePtr ReflectPrinter::GetTexture() const {
    // The page's own texture, not a copy of its pixels.
    return drawPageRenderer->GetMaterial()->mainTexture;
}
