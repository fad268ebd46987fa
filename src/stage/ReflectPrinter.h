#pragma once
#include "platform/engine/Component.h"
#include "platform/pool/Pool.h"
#include "platform/render/Color.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"

class devotherpic;

// The book on the easel: brings a stage in, hands brushes over, closes on done, is knocked and
// opens with the painting printed mirrored on the facing page.
class ReflectPrinter : public pb::Component {
  public:
    pb::MaterialPtr printMat;            // the blank print page
    pb::Transform* caseTrans = nullptr;  // brush case: local y 8.5 in view, 22 away
    pb::MeshRenderer* drawPageRenderer = nullptr;
    pb::Transform* printPageTrans = nullptr;  // hinge: y 0 open, -170 closed, -179 knocked
    pb::Template fingerEffecter;              // tap prompt

    void StartStage(int stageNum);
    void ChangeBrush();
    void SetBrushColor(pb::Color _selColor);
    void OnClckDone();
    void KnockBook();
    void OpenBook();
    pb::TexturePtr GetTexture() const;

    // A brush is in hand and not on its way (entrance or swap): only then can done close the book.
    bool IsBrushInHand() const { return currentBrush != nullptr && !IsBrushMoving(); }
    bool IsBrushMoving() const { return brushToPage.IsActive() || brushSwap.IsActive(); }
    int CurrentBrushIdx() const { return currentBrushIdx; }
    pb::GameObject* CurrentBrush() const { return currentBrush; }

    // No brush in hand: rack brush 1 goes onto the page; otherwise swaps the brush in hand with
    // rack brush brushIdx (nothing when that one is in hand already).
    void PickBrush(int brushIdx);

  protected:
    void Awake() override;
    void Start() override;

  private:
    void ShakeTween();
    void MergePic();

    pb::Transform* thisTrans = nullptr;
    pb::MeshRenderer* printPageRender = nullptr;
    pb::GameObject* currentBrush = nullptr;
    int currentBrushIdx = 0;
    bool isAppearFinger = false;
    pb::Sequence shakeAnim;
    pb::Sequence knockAnim;
    pb::Tween brushToPage;   // the first brush of a stage going onto the page
    pb::Sequence brushSwap;  // the brushes trading places
};
