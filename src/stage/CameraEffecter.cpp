/*
 * Builds the easel and camera moves as sequences and returns them unplayed by itself, so the book
 * can append them to its own. Awake must have set the camera and its transform first.
 */
#include "stage/CameraEffecter.h"

#include "platform/engine/GameObject.h"

using pb::Tweens;

void CameraEffecter::Awake() {
    if (!instance) instance = this;
    mainCam = gameObject()->GetComponent<pb::Camera>();
    camTrans = transform();
}

void CameraEffecter::OnDestroy() {
    if (instance == this) instance = nullptr;
}

pb::Tween CameraEffecter::FieldOfView(float end, float duration) {
    pb::Camera* cam = mainCam;
    // The lambdas hold the camera pointer, not this component.
    return Tweens::To(
        cam, [cam] { return cam->fieldOfView; }, [cam](float v) { cam->fieldOfView = v; }, end, duration);
}

pb::Sequence CameraEffecter::StartAnim() {
    // All three start together; the camera's own move ends at 0.4 s, the others at 0.7 s.
    return Tweens::NewSequence()
        .Append(Tweens::LocalMoveY(easelTrans, -9.5f, 0.7f))
        .Join(FieldOfView(70, 0.7f))
        .Join(Tweens::LocalMoveY(camTrans, -0.5f, 0.4f));
}

pb::Sequence CameraEffecter::CompeleteAnim(float delay) {
    return Tweens::NewSequence()
        .AppendInterval(delay)
        .Append(Tweens::LocalMoveY(easelTrans, -30, 0.35f))
        .Append(FieldOfView(80, 0.5f));
}
