/*
 * Moves the brush with the finger and switches painting on once a touch has lasted for the fill
 * time. OnFingerDown notes where the brush starts, OnFingerUpdate moves it and counts the time,
 * and OnFingerUp stops the paint, the wobble and the haptic and sound loops. isStartAtOverGui ties
 * them together: it is false while a touch is followed and set to true when that touch ends, so
 * late events are ignored. OnDisable and PutBack end an unfinished touch the same way, but without
 * haptics.
 */
#include "painting/BrushController.h"

#include <algorithm>
#include <string>

#include "ads/RemoteSetter.h"
#include "gallery/storage/BexoUtil.h"
#include "painting/BrushEffecter.h"
#include "painting/HapticManager.h"
#include "painting/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/Screen.h"
#include "stage/HandOver.h"
#include "stage/StageManager.h"
#include "stage/TutorialManager.h"
#include "store/Pallete.h"

using pb::Tweens;

void BrushController::Awake() {
    thisTrans = transform();
    painter = gameObject()->GetComponent<pb::PaintHit>();
    paintPoint = gameObject()->GetComponent<pb::PaintSphere>();
    // Capped at 1, so larger screens do not slow the brush down. A width of 621 gives 621 / 1242 =
    // 0.5, which doubles the movement for each pixel.
    ratioX = std::min(1.0f, float(pb::Screen::Width()) / 1242.0f);
    ratioY = std::min(1.0f, float(pb::Screen::Height()) / 2208.0f);
    pb::Log::Info("-------" + std::to_string(ratioX));
    pb::Log::Info("-------" + std::to_string(ratioY));
}

void BrushController::OnEnable() {
    brushEffecter->gameObject()->SetActive(true);
    fingerDown = pb::Input::OnFingerDown.Connect(this, [this](const pb::Finger& f) { OnFingerDown(f); });
    fingerUpdate =
        pb::Input::OnFingerUpdate.Connect(this, [this](const pb::Finger& f) { OnFingerUpdate(f); });
    fingerUp = pb::Input::OnFingerUp.Connect(this, [this](const pb::Finger& f) { OnFingerUp(f); });
    if (Pallete::instance) Pallete::instance->SelectColorAtBrushChange();
}

void BrushController::OnDisable() {
    EndTouchQuietly();
    if (brushEffecter) brushEffecter->gameObject()->SetActive(false);
    DisconnectFingers();
}

void BrushController::PutBack() {
    EndTouchQuietly();
    if (brushEffecter) brushEffecter->SetInit();
    DisconnectFingers();
}

// A touch still followed would never see its finger up: end it here, quietly, so no paint,
// wobble or cadence outlives the brush's turn.
void BrushController::EndTouchQuietly() {
    // True means that no touch is being followed, so there is nothing to end. This also lets
    // PutBack and a later OnDisable run one after the other.
    if (isStartAtOverGui) return;
    OnOffPaint(false);
    shakeSeq.Kill();
    painter->BreakStroke();
    StopRoutine(hapticRoutine);
    StopRoutine(soundRoutine);
    isStartAtOverGui = true;
}

void BrushController::DisconnectFingers() {
    fingerDown.Disconnect();
    fingerUpdate.Disconnect();
    fingerUp.Disconnect();
}

void BrushController::SetBrushColor(pb::Color _selColor) {
    brushMesh->GetMaterial()->color = _selColor;
    brushEffecter->selColor = _selColor;
    brushEffecter->SetEffectColor();
    paintPoint->color = {_selColor.r, _selColor.g, _selColor.b, _selColor.a};
}

void BrushController::OnFingerDown(const pb::Finger& finger) {
    RemoteSetter* remote = RemoteSetter::instance;
    // In this mode the brush jumps to the finger, shifted by BrushPos; otherwise it stays where it
    // is and follows the drag from there. A touch that began over the interface must not move it.
    if (remote && remote->ControlVar() == 1) {
        fillTime = 0.1f;
        if (finger.startedOverGui) return;
        glm::vec3 p = finger.GetWorldPosition(10);
        thisTrans->SetPosition({p.x, p.y + remote->BrushPos(), 0.6f});
        pb::Log::Info(std::to_string(remote->BrushPos()));
    }
    // Taken after the possible jump, since OnFingerUpdate adds the whole drag to this position.
    firstTouchPos = thisTrans->Position();
    setTime = 0;
    if (finger.startedOverGui) return;
    isStartAtOverGui = false;
    HapticManager::instance->OnPlayHapticSuccess();
    ShakeBrush();
    brushEffecter->FillEffect(fillTime);
}

void BrushController::OnFingerUpdate(const pb::Finger& finger) {
    if (isStartAtOverGui) return;
    glm::vec2 d = finger.screenPosition - finger.startScreenPosition;
    // The offset counts from the start of the touch, so clamping adds up no error. With ratioX
    // 0.5, a drag of 300 pixels moves the brush 300 / 150 / 0.5 = 4 units, and from x = 0 it stops
    // at the limit of 3.
    thisTrans->SetPosition({std::clamp(firstTouchPos.x + d.x / 150.0f / ratioX, -3.0f, 3.0f),
                            std::clamp(firstTouchPos.y + d.y / 150.0f / ratioY, -4.0f, 5.0f), 0.6f});
    // Painting waits until setTime reaches fillTime, the same duration that was given to
    // FillEffect. isPainting then keeps the start below from running again on every update.
    if (setTime < fillTime) {
        setTime += pb::Time::DeltaTime();
    } else if (!isPainting) {
        if (StageManager::instance && StageManager::instance->curStageNum == 0) {
            if (TutorialManager* tutorial = TutorialManager::instance) {
                tutorial->KillHoldFinger();
                tutorial->AppearDrawFinger();
            }
        }
        OnOffPaint(true);
        StartHapticRoutine();
    }
}

void BrushController::OnFingerUp(const pb::Finger&) {
    if (isStartAtOverGui) return;
    HapticManager::instance->OnPlayHapticSuccess();
    OnOffPaint(false);
    shakeSeq.Kill();
    // Ends the stroke, so that the next touch does not connect to the last point of this one.
    painter->BreakStroke();
    brushEffecter->PoolPaintParticle();
    brushEffecter->SetInit();
    StopRoutine(hapticRoutine);
    StopRoutine(soundRoutine);
    isStartAtOverGui = true;
}

void BrushController::OnOffPaint(bool isOn) {
    isPainting = isOn;
    painter->connectHits = isOn;
    painter->SetEnabled(isOn);
}

void BrushController::ShakeBrush() {
    glm::vec3 e = brushTrans->LocalEulerAngles();
    // The brush starts at -10 degrees, where the loop also ends, so repeats join without a jump:
    // from y = 0 it swings -10, 10, -10 in 0.6 seconds.
    brushTrans->SetLocalEulerAngles(BexoUtil::ModifyVector3(e, 1, -10));
    shakeSeq.Kill();
    shakeSeq = Tweens::NewSequence()
                   .Append(Tweens::LocalRotate(brushTrans, BexoUtil::ModifyVector3(e, 1, 10), 0.3f))
                   .Append(Tweens::LocalRotate(brushTrans, BexoUtil::ModifyVector3(e, 1, -10), 0.3f))
                   .SetLoops(-1);
}

void BrushController::StartHapticRoutine() {
    // The old loops are stopped first; otherwise two would run at once and the handle of the
    // earlier one would be lost.
    StopRoutine(hapticRoutine);
    StopRoutine(soundRoutine);
    hapticRoutine = StartRoutine(DrawingHaptic());
    soundRoutine = StartRoutine(DrawingSound());
}

pb::Routine BrushController::DrawingHaptic() {
    for (;;) {
        // Waits before the first pulse, because OnFingerDown has already given one; DrawingSound
        // plays at once and waits afterwards.
        co_await pb::WaitSeconds(0.15);
        HapticManager::instance->OnPlayHapticSuccess();
    }
}

pb::Routine BrushController::DrawingSound() {
    for (;;) {
        SoundManager::instance->PlaySound("brush");
        co_await pb::WaitSeconds(0.9);
    }
}
