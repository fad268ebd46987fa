/*
 * Plays a clip into a texture by pairing a VideoDecoder with a clock that Update advances. Prepare
 * creates the decoder, Play starts the clock's use, and Update asks for the frame now due, swaps
 * it into the texture and hands the old buffer back on a later call. Stop drops the decoder, so
 * playing again opens the clip afresh. Failure and the end of the clip are each reported once per
 * decoder, through signals.
 */
#include "platform/video/VideoPlayer.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/video/VideoDecoder.h"

namespace pb {

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetClip(const VideoClip& value) {
    // Setting the current clip again does not interrupt it while a decoder exists.
    if (value == clip && decoder) return;
    Stop();
    clip = value;
}

void VideoPlayer::Prepare() {
    if (decoder || clip.path.empty()) return;
    // Zero asks for the clip's own size; with a target texture, the decoder scales to fit it.
    int w = targetTexture ? targetTexture->Width() : 0, h = targetTexture ? targetTexture->Height() : 0;
    decoder = std::make_unique<VideoDecoder>(clip.path, w, h, isLooping);
    failureReported = false;
}

bool VideoPlayer::IsPrepared() const {
    return decoder && decoder->GetState() == VideoDecoder::State::Ready;
}

bool VideoPlayer::PrepareFailed() const {
    return decoder && decoder->GetState() == VideoDecoder::State::Failed;
}

double VideoPlayer::Length() const {
    return IsPrepared() ? decoder->Duration() : 0;
}

double VideoPlayer::FrameRate() const {
    return IsPrepared() ? decoder->FrameRate() : 0;
}

bool VideoPlayer::NextFrameReady() const {
    // True means there is nothing to wait for, so a missing or failed decoder also counts and a
    // caller polling this does not wait forever.
    if (!decoder) return true;
    auto state = decoder->GetState();
    return state == VideoDecoder::State::Failed || (state == VideoDecoder::State::Ready && (decoder->Queued() > 0 || decoder->Drained()));
}

void VideoPlayer::Play() {
    Prepare();
    // The finished decoder still exists, so the Prepare above did nothing; Stop removes it and
    // clears reachedEnd.
    if (reachedEnd) {
        // Playing a finished clip again starts it over.
        Stop();
        Prepare();
    }
    playing = decoder != nullptr;
}

void VideoPlayer::Pause() {
    playing = false;
}

void VideoPlayer::Stop() {
    // Destroying the decoder joins its worker, so this can wait briefly for a frame in progress.
    decoder.reset();
    previous.clear();
    clock = 0;
    framesShown = 0;
    lastFrameTime = 0;
    playing = false;
    reachedEnd = false;
}

void VideoPlayer::EnsureTexture() {
    if (!targetTexture) targetTexture = std::make_shared<Texture2D>(decoder->Width(), decoder->Height(), Color32{0, 0, 0, 255});
}

void VideoPlayer::Update() {
    if (!decoder) return;
    if (decoder->GetState() == VideoDecoder::State::Failed) {
        if (!failureReported) {
            failureReported = true;
            playing = false;
            Log::Warning("video: cannot play " + clip.path + ": " + decoder->Error());
            errorReceived.Emit(this);
        }
        return;
    }
    if (!playing || decoder->GetState() != VideoDecoder::State::Ready) return;
    // Passed on at each update, so a change of isLooping during playback reaches the worker.
    decoder->SetLoop(isLooping);
    EnsureTexture();
    // The decoder's output size is fixed at Prepare, so a texture of another size set since then
    // is replaced, not resized.
    if (targetTexture->Width() != decoder->Width() || targetTexture->Height() != decoder->Height())
        targetTexture = std::make_shared<Texture2D>(decoder->Width(), decoder->Height(), Color32{0, 0, 0, 255});
    // The first frame shows at once; later ones when their time comes.
    if (framesShown > 0) clock += Time::UnscaledDeltaTime();
    VideoDecoder::Frame frame;
    // The buffer in `previous` is given up even when no frame is due; Take keeps it for reuse.
    if (decoder->Take(clock, frame, std::move(previous))) {
        targetTexture->SwapPixels(frame.rgba);
        previous = std::move(frame.rgba);
        lastFrameTime = frame.time;
        ++framesShown;
        return;
    }
    // The end comes when the last frame has had its time on screen.
    double lastEnds = lastFrameTime + 1.0 / decoder->FrameRate();
    // At 25 frames per second a last frame at 1.96 ends at 2.00; the small margin absorbs rounding
    // in the summed clock.
    if (!isLooping && framesShown > 0 && decoder->Drained() && clock + 1e-6 >= lastEnds) {
        playing = false;
        // Set before the signal, so a handler that calls Play restarts the clip.
        reachedEnd = true;
        loopPointReached.Emit(this);
    }
}

void VideoPlayer::OnDestroy() {
    decoder.reset();
}

}  // namespace pb
