#include "gallery/GalleryPictures.h"

#include <cstdlib>

#include "gallery/DisplayFrame.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/Storage.h"
#include "stage/StageManager.h"

void GalleryPictures::Start(int idx) {
    if (!readerTried) {
        readerTried = true;
        reader = pb::Storage::Global().OpenSecureReader();
    }
    // Without a reader the store is read here, on the main thread; the decode runs on a worker.
    BexoUtil::StoredPicture stored =
        reader ? BexoUtil::PrepareUserCustomTexture(idx) : BexoUtil::ReadUserCustomTexture(idx);
    loading.push_back(
        {idx, std::async(std::launch::async, [stored = std::move(stored), r = reader]() mutable {
             if (r && !BexoUtil::ReadWith(*r, stored)) return pb::TexturePtr();
             return BexoUtil::DecodeUserCustomTexture(stored);
         })});
}

void GalleryPictures::Finish(const std::vector<DisplayFrame*>& frames, Load& load) {
    pb::TexturePtr picture = load.picture.get();
    if (!picture) picture = BexoUtil::LoadUserCustomTexture(load.idx);
    size_t i = size_t(load.idx);
    // The frame may have been given a newer picture meanwhile (a replayed stage): that one stays.
    if (i < frames.size() && i < unloaded.size() && unloaded[i]) {
        frames[i]->SetTexture(picture);
        unloaded[i] = false;
    }
}

void GalleryPictures::Update(const std::vector<DisplayFrame*>& frames, int view) {
    if (unloaded.size() < frames.size()) unloaded.resize(frames.size(), false);

    // Decodes that have finished go to their frames; a frame that must show its picture now waits.
    for (size_t k = 0; k < loading.size();) {
        Load& load = loading[k];
        bool needed = std::abs(load.idx - view) <= kShown;
        bool ready = load.picture.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (needed || ready) {
            waits += !ready;
            Finish(frames, load);
            loading.erase(loading.begin() + std::ptrdiff_t(k));
        } else {
            ++k;
        }
    }
    auto isLoading = [&](int idx) {
        for (const Load& l : loading)
            if (l.idx == idx) return true;
        return false;
    };

    // Near the view: every frame within kShown slots holds its picture before this frame is drawn;
    // one more up to kPrefetch slots starts decoding.
    bool started = false;
    const int count = int(frames.size());
    for (int d = 0; d <= kPrefetch; ++d) {
        for (int idx : {view - d, view + d}) {
            if (idx < 0 || idx >= count || !unloaded[size_t(idx)] || isLoading(idx)) continue;
            if (d <= kShown) {
                ++waits;
                frames[size_t(idx)]->SetTexture(BexoUtil::LoadUserCustomTexture(idx));
                unloaded[size_t(idx)] = false;
            } else if (!started) {
                Start(idx);
                started = true;
            }
            if (d == 0) break;
        }
    }

    // Far away: pixels that the store also holds are let go.
    StageManager* stage = StageManager::instance;
    for (int idx = 0; idx < count; ++idx) {
        if (std::abs(idx - view) <= kKeep) continue;
        DisplayFrame* frame = frames[size_t(idx)];
        if (!frame->Picture()) continue;
        if (!pb::SecurePrefs::HasKey(BexoUtil::CustomTextureKey(idx)) && !BexoUtil::IsPictureSavePending(idx))
            continue;
        frame->DropPicture();
        unloaded[size_t(idx)] = true;
        if (stage && size_t(idx) < stage->customTextureList.size()) stage->customTextureList[size_t(idx)].reset();
    }
}
