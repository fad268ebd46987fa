#pragma once
#include <deque>
#include <future>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"

// Stored pictures on their way to the secure store: the pixels are taken at once, PNG and Base64
// run on a worker, and the store write follows on the main thread in a later frame, in the order
// the pictures were handed in (a later save of a stage lands after an earlier one).
//
// Frame order: runs in the PoolReturns phase and writes every picture whose encoding has finished.
// A reset of the engine (the application quitting, a test ending) waits for the rest and writes it.
class PictureSaveQueue : public pb::FrameSystem {
  public:
    static PictureSaveQueue& Get();

    void Enqueue(int idx, std::shared_ptr<const pb::Texture2D> pixels);
    // The newest picture of idx that is not stored yet, or null: reads see what was saved.
    std::shared_ptr<const pb::Texture2D> Pending(int idx) const;
    bool Empty() const { return jobs.empty(); }
    // Waits for every encoding and writes it.
    void Flush();

    void RunPhase() override;
    void OnEngineReset() override { Flush(); }

  private:
    PictureSaveQueue() = default;
    struct Job {
        int idx;
        std::shared_ptr<const pb::Texture2D> pixels;
        std::future<std::string> text;  // empty: the encoding failed
    };
    void Store(Job& job);

    std::deque<Job> jobs;
};
