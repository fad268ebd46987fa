#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pb {

// Decodes one clip on a thread of its own into RGBA frames of a fixed size.
//
// Ordering contract:
//   worker thread  opens the file, decodes and scales frames, queues at most kQueueDepth of them
//   main thread    Take() hands out the due frame and gives the previous buffer back for reuse
// The two share only the queue, the free buffers and the state, under one mutex. Stopping or
// destroying the decoder joins the worker; it notices within one frame's decode.
class VideoDecoder {
  public:
    enum class State { Opening, Ready, Failed };
    struct Frame {
        std::vector<uint8_t> rgba;
        double time = 0;  // seconds since the clip's start; keeps growing across loops
    };
    static constexpr size_t kQueueDepth = 4;

    // width/height 0: the clip's own size.
    VideoDecoder(std::string path, int width, int height, bool loop);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    State GetState() const { return state.load(); }
    std::string Error() const;
    // Known once Ready.
    int Width() const { return width; }
    int Height() const { return height; }
    double FrameRate() const { return frameRate; }
    double Duration() const { return duration.load(); }

    void SetLoop(bool value) { loop = value; }
    // The newest queued frame due at `time`; older due frames are skipped. Returns false when none
    // is due. `giveBack` (any earlier frame's buffer, may be empty) is kept for reuse.
    bool Take(double time, Frame& out, std::vector<uint8_t>&& giveBack);
    // The clip has no frames left to hand out (never true for a looping clip).
    bool Drained() const;
    size_t Queued() const;

  private:
    void Run();
    bool Decode();
    void Fail(std::string why);
    bool Push(Frame&& frame);  // false when stopped

    std::string path;
    int width, height;
    std::atomic<bool> loop;
    std::atomic<State> state{State::Opening};
    std::atomic<bool> stop{false};
    double frameRate = 0;
    std::atomic<double> duration{0};  // from the header, else measured at the first loop

    mutable std::mutex mutex;
    std::condition_variable space;
    std::deque<Frame> queue;
    std::vector<std::vector<uint8_t>> spare;
    std::string error;
    bool ended = false;  // the worker decoded the last frame
    std::thread worker;
};

}  // namespace pb
