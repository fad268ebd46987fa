#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/tween/Tween.h"

// One framed picture of the gallery wall: the picture on two halves, the left one mirrored, and
// the frame's slot on the wall by its index relative to the stage on view.
class DisplayFrame : public pb::Component {
  public:
    pb::MaterialPtr mobileDiffuseMat;  // a frame with a picture
    pb::MaterialPtr colorMat;          // a frame without one
    pb::MeshRenderer* bgRenderL = nullptr;
    pb::MeshRenderer* bgRenderR = nullptr;

    void SetTexture(const pb::TexturePtr& inputTex);
    void SetTransform(int thisIdx);
    void MoveTween(int thisIdx, float tweenTime);
    void ShakeTween();

    bool IsFlip() const { return isFlip; }
    // A frame keeps its picture once it had one; the pixels may be dropped while it is parked far
    // from the view, and are then given back by SetTexture before it comes near again.
    bool HasPicture() const { return isFlip; }
    const pb::TexturePtr& Picture() const { return picture; }
    void DropPicture();
    // Standing still in a parked slot: nothing of it is on screen.
    bool RestsParked() const;

  protected:
    void Awake() override;

  private:
    void MoveTo(glm::vec3 slot, float tweenTime);
    // The half's own picture material, made once: later pictures only change its texture.
    void ShowOn(pb::MeshRenderer* half, pb::MaterialPtr& instance, const pb::TexturePtr& tex);

    pb::Transform* thisTrans = nullptr;
    bool isFlip = false;
    pb::Sequence shakeSeq;
    pb::Tween moveTween;  // the last move to a slot
    pb::MaterialPtr matL, matR;
    pb::TexturePtr picture;
};
