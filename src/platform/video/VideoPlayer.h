#pragma once
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Signal.h"
#include "platform/render/Texture.h"

namespace pb {

class VideoDecoder;

// A clip the game ships (a WebM file with VP8 or VP9 video).
struct VideoClip {
    std::string path;
    bool operator==(const VideoClip&) const = default;
};

// Plays a clip into a texture at the clip's own frame rate, on the engine's unscaled clock (a
// video keeps playing while the game's time stands still).
//
// Prepare() starts a worker that opens and decodes ahead; Update() only hands the due frame to
// the output texture (a buffer swap; the renderer uploads it). A clip that cannot be opened or
// decoded is a failed preparation, logged once; the texture then keeps its last picture.
class VideoPlayer : public Component {
  public:
    VideoPlayer();
    ~VideoPlayer() override;

    // Where frames go. When the scene sets none, one of the clip's size is made at preparation.
    // Frames are scaled to the texture's size.
    TexturePtr targetTexture;
    bool isLooping = false;

    void SetClip(const VideoClip& clip);  // stops the current clip
    const VideoClip& Clip() const { return clip; }
    void Prepare();
    bool IsPrepared() const;
    bool PrepareFailed() const;
    void Play();  // starts (preparing first if needed) or resumes
    void Pause();
    void Stop();  // back to the start; frees the decoder
    bool IsPlaying() const { return playing; }
    // A clip that does not loop has shown its last frame.
    bool ReachedEnd() const { return reachedEnd; }
    double CurrentTime() const { return clock; }
    double Length() const;  // 0 until known
    double FrameRate() const;
    int FramesShown() const { return framesShown; }
    // The decoder has the next frame ready, or has nothing more to give (tests pace on it).
    bool NextFrameReady() const;

    // The texture frames go to (targetTexture once known).
    TexturePtr Texture() const { return targetTexture; }

    Signal<VideoPlayer*> loopPointReached;  // a non-looping clip played to its end
    Signal<VideoPlayer*> errorReceived;     // preparation failed

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    void EnsureTexture();

    VideoClip clip;
    std::unique_ptr<VideoDecoder> decoder;
    std::vector<uint8_t> previous;  // buffer of the frame on show before the last swap
    double clock = 0;
    double lastFrameTime = 0;
    int framesShown = 0;
    bool playing = false;
    bool reachedEnd = false;
    bool failureReported = false;
};

}  // namespace pb
