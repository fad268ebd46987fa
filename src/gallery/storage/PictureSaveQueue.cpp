/*
 * Encodes pictures on workers and stores them in the order they were queued. Enqueue appends a
 * job, RunPhase stores the finished ones at the front, and Flush waits for all of them. The deque
 * has no lock, so these calls and Pending belong on one thread.
 */
#include "gallery/storage/PictureSaveQueue.h"

#include "gallery/storage/BexoUtil.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Png.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

PictureSaveQueue& PictureSaveQueue::Get() {
    static PictureSaveQueue* queue = [] {
        auto* q = new PictureSaveQueue();
        pb::Engine::Get().AddSystem(pb::FramePhase::PoolReturns, q);
        return q;
    }();
    return *queue;
}

void PictureSaveQueue::Enqueue(int idx, std::shared_ptr<const pb::Texture2D> pixels) {
    auto encode = [pixels] {
        std::vector<uint8_t> png = pb::Png::Encode(pixels->Pixels(), pixels->Width(), pixels->Height());
        return png.empty() ? std::string() : pb::Base64::Encode(png);
    };
    jobs.push_back({idx, pixels, std::async(std::launch::async, encode)});
}

std::shared_ptr<const pb::Texture2D> PictureSaveQueue::Pending(int idx) const {
    // Searched from the back, so that of two queued saves of a stage the later one is found.
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
        if (it->idx == idx) return it->pixels;
    return nullptr;
}

void PictureSaveQueue::Store(Job& job) {
    const std::string key = BexoUtil::CustomTextureKey(job.idx);
    std::string text = job.text.get();
    if (text.empty()) {
        pb::Log::Error("BexoUtil: cannot encode the picture as PNG; \"" + key + "\" not saved");
        return;
    }
    // A failed write is logged by the store; the earlier picture of the stage stays.
    pb::SecurePrefs::SetString(key, text);
}

void PictureSaveQueue::RunPhase() {
    // Stops at the first unfinished job even if later ones are ready; otherwise an older picture
    // of a stage could overwrite a newer one.
    while (!jobs.empty() && jobs.front().text.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        Store(jobs.front());
        jobs.pop_front();
    }
}

void PictureSaveQueue::Flush() {
    while (!jobs.empty()) {
        Store(jobs.front());
        jobs.pop_front();
    }
}
