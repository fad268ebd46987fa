/*
 * Runs FFmpeg on a worker thread that opens a clip, decodes its video stream, converts frames to
 * RGBA and stamps them with a time that keeps rising across loops. Push blocks the worker while
 * the queue is full, and Take frees room and returns used buffers, so memory stays bounded and the
 * reader sets the pace. Ready is published with the first queued frame, Failed after the error
 * text. The destructor sets `stop`, wakes the worker and joins it.
 */
#include "platform/video/VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace pb {

namespace {

// Only what the game ships is opened: WebM files from local disk, VP8 or VP9 video.
constexpr const char* kFormats = "matroska,webm";
constexpr const char* kProtocols = "file";
// Lists FFmpeg's built-in decoders and the libvpx ones, since either may be what
// avcodec_find_decoder returns for these codec ids.
constexpr const char* kCodecs = "vp8,vp9,libvpx,libvpx-vp9";
constexpr int kMaxSide = 4096;

struct FormatCloser {
    // FFmpeg wants the pointer's address and nulls it; here that is the by-value parameter, which
    // is enough because unique_ptr drops its own copy.
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

VideoDecoder::VideoDecoder(std::string path, int width, int height, bool loop)
    : path(std::move(path)), width(width), height(height), loop(loop) {
    // A damaged clip would flood the terminal; the player logs one line of its own instead.
    static std::once_flag quiet;
    // The level is global to the process, so one call covers every decoder.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    // Started in the body, once all members exist, because Run uses the mutex, the queue and the
    // flags straight away.
    worker = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that Push cannot test `stop`, miss the notification and then
        // sleep for good, which would hang the join.
        stop = true;
    }
    space.notify_all();
    worker.join();
}

std::string VideoDecoder::Error() const {
    std::lock_guard lock(mutex);
    return error;
}

bool VideoDecoder::Take(double time, Frame& out, std::vector<uint8_t>&& giveBack) {
    std::lock_guard lock(mutex);
    if (!giveBack.empty()) spare.push_back(std::move(giveBack));
    if (queue.empty() || queue.front().time > time) return false;
    // With frames at 0.00, 0.04 and 0.08 and time 0.05, the first goes to `spare`, 0.04 is handed
    // out and 0.08 stays queued.
    while (queue.size() > 1 && queue[1].time <= time) {
        spare.push_back(std::move(queue.front().rgba));
        queue.pop_front();
    }
    out = std::move(queue.front());
    queue.pop_front();
    // One wake-up is enough even if several slots came free: the worker is the only waiter and
    // checks the queue size itself.
    space.notify_one();
    return true;
}

bool VideoDecoder::Drained() const {
    std::lock_guard lock(mutex);
    // Both parts matter: after decoding ends, up to kQueueDepth frames may still be waiting.
    return ended && queue.empty();
}

size_t VideoDecoder::Queued() const {
    std::lock_guard lock(mutex);
    return queue.size();
}

// Takes the mutex, so it must not be called with it held. The state changes last, so whoever sees
// Failed finds the error text in place.
void VideoDecoder::Fail(std::string why) {
    {
        std::lock_guard lock(mutex);
        error = std::move(why);
        ended = true;
    }
    state = State::Failed;
}

bool VideoDecoder::Push(Frame&& frame) {
    std::unique_lock lock(mutex);
    space.wait(lock, [&] { return stop || queue.size() < kQueueDepth; });
    if (stop) return false;
    queue.push_back(std::move(frame));
    // Width, height and frame rate are plain fields written by the worker before this point; the
    // atomic store makes them visible to a reader that has seen Ready.
    if (state == State::Opening) state = State::Ready;
    return true;
}

void VideoDecoder::Run() {
    // On false there is nothing to mark: either Fail has set `ended` already or the decoder is
    // being destroyed.
    if (!Decode()) return;
    std::lock_guard lock(mutex);
    ended = true;
}

// Returns false when it failed or was stopped; true when the clip ended.
bool VideoDecoder::Decode() {
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "format_whitelist", kFormats, 0);
    av_dict_set(&opts, "protocol_whitelist", kProtocols, 0);
    AVFormatContext* rawFormat = nullptr;
    int rc = avformat_open_input(&rawFormat, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    // Fail returns void, so the comma supplies the false that Decode returns; the same form recurs
    // below.
    if (rc < 0) return Fail("cannot open: " + AvError(rc)), false;
    // Ownership starts only after success, because avformat_open_input frees the context itself
    // when it fails.
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    if ((rc = avformat_find_stream_info(format.get(), nullptr)) < 0)
        return Fail("unreadable stream: " + AvError(rc)), false;
    int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return Fail("no video stream"), false;
    AVStream* stream = format->streams[index];
    AVCodecParameters* par = stream->codecpar;
    if (par->codec_id != AV_CODEC_ID_VP8 && par->codec_id != AV_CODEC_ID_VP9)
        return Fail(std::string("codec not accepted: ") + avcodec_get_name(par->codec_id)), false;
    // Bounds the work per frame: at its own size, a 4096 x 4096 clip already needs 64 MiB for each
    // RGBA buffer.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide)
        return Fail("bad frame size"), false;

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return Fail("no decoder"), false;
    std::unique_ptr<AVCodecContext, CodecFreer> dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), par) < 0) return Fail("decoder set-up"), false;
    dec->thread_count = 1;
    AVDictionary* codecOpts = nullptr;
    av_dict_set(&codecOpts, "codec_whitelist", kCodecs, 0);
    rc = avcodec_open2(dec.get(), codec, &codecOpts);
    av_dict_free(&codecOpts);
    if (rc < 0) return Fail("cannot open decoder: " + AvError(rc)), false;

    // If either side is missing, both come from the clip.
    if (width <= 0 || height <= 0) width = par->width, height = par->height;
    AVRational rate = av_guess_frame_rate(format.get(), stream, nullptr);
    frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    double frameTime = 1.0 / frameRate;
    double base = av_q2d(stream->time_base);
    // Timestamps count from the stream's start: with a time base of 1/1000 and start 40, pts 80
    // becomes 0.04 s.
    int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // The stream's duration is in its own time base, the container's in AV_TIME_BASE units. With
    // neither, it stays 0 until the first loop measures it.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        duration = stream->duration * base;
    else if (format->duration > 0)
        duration = double(format->duration) / AV_TIME_BASE;

    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<SwsContext, ScaleFreer> scale;
    int scaleW = 0, scaleH = 0, scaleFmt = -1;
    // Starting one frame before zero lets a first frame at 0 pass the check for rising times, and
    // gives a first frame with a bad time exactly 0.
    double loopOffset = 0, last = -frameTime;
    int64_t produced = 0, producedThisLoop = 0;

    auto emit = [&]() -> bool {
        // Size or pixel format can change in mid-stream, so the scaler is rebuilt to match while
        // the output size stays fixed.
        if (!scale || frame->width != scaleW || frame->height != scaleH || frame->format != scaleFmt) {
            scale.reset(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                       AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            scaleW = frame->width, scaleH = frame->height, scaleFmt = frame->format;
            if (!scale) return false;
        }
        Frame out;
        {
            // The lock covers only picking up a buffer; scaling runs outside it so that Take on
            // the main thread is not held up.
            std::lock_guard lock(mutex);
            if (!spare.empty()) out.rgba = std::move(spare.back()), spare.pop_back();
        }
        out.rgba.resize(size_t(width) * height * 4);
        uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {width * 4, 0, 0, 0};
        sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        int64_t pts = frame->best_effort_timestamp;
        double t = pts != AV_NOPTS_VALUE ? (pts - start) * base : producedThisLoop * frameTime;
        // Damaged timestamps must not stall or rewind the clip.
        if (!std::isfinite(t) || t <= last - loopOffset) t = last - loopOffset + frameTime;
        out.time = loopOffset + t;
        last = out.time;
        ++produced, ++producedThisLoop;
        return Push(std::move(out));
    };
    auto drain = [&]() -> int {  // 1 ok, 0 stopped, -1 broken
        // A negative result ends the loop whether the decoder wants more input, is finished or hit
        // an error; all count as ok, so decoding goes on past a damaged frame.
        while ((rc = avcodec_receive_frame(dec.get(), frame.get())) == 0) {
            bool ok = emit();
            av_frame_unref(frame.get());
            // emit fails either because of `stop` or because no scaler could be made; the flag
            // tells the two apart.
            if (!ok) return stop ? 0 : -1;
        }
        return 1;
    };

    int badPackets = 0;
    while (!stop) {
        rc = av_read_frame(format.get(), packet.get());
        if (rc < 0) {
            // End of file, or a truncated one: flush what the decoder holds.
            avcodec_send_packet(dec.get(), nullptr);
            int d = drain();
            if (d <= 0) return d < 0 ? (Fail("cannot convert frames"), false) : false;
            if (produced == 0) return Fail("no frame decoded"), false;
            if (!loop || producedThisLoop == 0) return true;
            if (duration <= 0) duration = last - loopOffset + frameTime;
            // The next round starts one frame after the last: at 25 frames per second with last =
            // 1.96, the offset is 2.00.
            loopOffset = last + frameTime;
            producedThisLoop = 0;
            // If seeking fails, a looping clip simply ends here.
            if (av_seek_frame(format.get(), index, start, AVSEEK_FLAG_BACKWARD) < 0) return true;
            // After the null packet the decoder takes no more input until it is flushed.
            avcodec_flush_buffers(dec.get());
            continue;
        }
        if (packet->stream_index == index) {
            // Rejected packets count only until a first frame appears: eight are tolerated and the
            // ninth fails the clip. Later ones are skipped.
            if (avcodec_send_packet(dec.get(), packet.get()) < 0 && produced == 0 && ++badPackets > 8) {
                av_packet_unref(packet.get());
                return Fail("damaged video data"), false;
            }
            int d = drain();
            if (d <= 0) {
                av_packet_unref(packet.get());
                return d < 0 ? (Fail("cannot convert frames"), false) : false;
            }
        }
        // Packets of other streams land here too; each must be released before the next read.
        av_packet_unref(packet.get());
    }
    return false;
}

}  // namespace pb
