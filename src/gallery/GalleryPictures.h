#pragma once
#include <future>
#include <memory>
#include <vector>

#include "gallery/storage/BexoUtil.h"
#include "platform/render/Texture.h"

class DisplayFrame;

// Which frames of the gallery hold their picture's pixels. A thousand stored pictures would be
// gigabytes, so only the frames near the stage on view keep theirs: the frames within kShown slots
// always (they are the ones that can come on screen), those up to kPrefetch slots away are
// decoded ahead on a worker, and beyond kKeep slots a frame whose picture is in the store lets go
// of its pixels. A picture that is not in the store is never let go.
//
// Runs on the main thread, once a frame (the gallery's Update). A picture decoded ahead is also
// read from the store on the worker, through a reader of its own, so a slow disk never holds up a
// frame for it; a frame within kShown slots that is missing its own reads it at once.
class GalleryPictures {
  public:
    static constexpr int kShown = 2;
    static constexpr int kPrefetch = 4;
    static constexpr int kKeep = 6;

    // stored[i]: frame i's stage has a stored picture that it has not been given yet.
    void Track(std::vector<bool> storedAtStart) { unloaded = std::move(storedAtStart); }
    void Update(const std::vector<DisplayFrame*>& frames, int view);

    int Loading() const { return int(loading.size()); }
    // Pictures the main thread had to decode itself, or wait for, because they were not ready in time.
    int Waits() const { return waits; }
    // Frame idx has a stored picture whose pixels it does not hold now.
    bool Unloaded(int idx) const { return idx >= 0 && size_t(idx) < unloaded.size() && unloaded[size_t(idx)]; }

  private:
    struct Load {
        int idx;
        std::future<pb::TexturePtr> picture;  // null: the worker could not read it, read it here
    };
    void Start(int idx);
    std::shared_ptr<pb::SecureReader> reader;
    bool readerTried = false;
    void Finish(const std::vector<DisplayFrame*>& frames, Load& load);

    std::vector<bool> unloaded;  // by frame index: stored, pixels not held
    std::vector<Load> loading;
    int waits = 0;
};
