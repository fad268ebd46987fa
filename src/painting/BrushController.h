#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"
#include "platform/input/Input.h"
#include "platform/paint/PaintHit.h"
#include "platform/paint/PaintSphere.h"
#include "platform/render/Color.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"

class BrushEffecter;

// Turns touch into paint: the brush follows the finger's travel from where the touch began,
// clamped to the page area, and paints once the finger has been held for the fill time.
class BrushController : public pb::Component {
  public:
    BrushEffecter* brushEffecter = nullptr;
    pb::Transform* brushTrans = nullptr;    // the model; the wobble turns it
    pb::MeshRenderer* brushMesh = nullptr;  // the part showing the paint color

    void SetBrushColor(pb::Color _selColor);
    // On its way back to the rack: the brush stays enabled until the case has left, but no finger
    // may move it off the case any more.
    void PutBack();

    bool IsPainting() const { return isPainting; }
    float FillTime() const { return fillTime; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnFingerDown(const pb::Finger& finger);
    void OnFingerUpdate(const pb::Finger& finger);
    void OnFingerUp(const pb::Finger& finger);
    void EndTouchQuietly();
    void DisconnectFingers();
    void OnOffPaint(bool isOn);
    void ShakeBrush();
    void StartHapticRoutine();
    pb::Routine DrawingHaptic();
    pb::Routine DrawingSound();

    pb::PaintHit* painter = nullptr;
    pb::PaintSphere* paintPoint = nullptr;
    pb::Transform* thisTrans = nullptr;
    glm::vec3 firstTouchPos{0};
    float setTime = 0;
    bool isPainting = false;
    float ratioX = 1;
    float ratioY = 1;
    bool isStartAtOverGui = true;
    float fillTime = 0.7f;
    pb::RoutineHandle hapticRoutine;
    pb::RoutineHandle soundRoutine;
    pb::Sequence shakeSeq;

    pb::Connection fingerDown, fingerUpdate, fingerUp;
};
