#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/GameSceneFixture.h"
#include "gallery/DisplayFrame.h"
#include "gallery/DisplayFrameManager.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "rewards/ClaimPannel.h"
#include "rewards/UserDollor.h"
#include "scene/AutoPlayer.h"
#include "stage/FrameTitle.h"
#include "stage/StageManager.h"

namespace pbtest {

// The wall's slots: the frame on view, its neighbours, and the parked places beyond them.
inline const glm::vec3 kCentre{0, 13, 34.5f}, kRight{23, 5.5f, 34.5f}, kLeft{-23, 5.5f, 34.5f};
inline const glm::vec3 kParkedLeft{-40, 5.5f, 34.5f}, kParkedRight{40, 5.5f, 34.5f};

// The game scene with helpers for the gallery, the wallet and the claim panel.
class GallerySceneTest : public GameSceneTest {
  protected:
    // A progress of `stages` finished stages, each with a picture of its own flat colour.
    static void StoreProgress(int stages) {
        for (int k = 0; k < stages; ++k) {
            pb::RenderTexture tex(16, 24, {uint8_t(40 * k), 120, 200, 255});
            ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(tex, k));
        }
        BexoUtil::FlushPictureSaves();
        pb::SecurePrefs::SetInt("UserStageNum", stages);
        pb::SecurePrefs::SetBool("ISSECOND", true);
    }

    static DisplayFrameManager& Gallery() { return *DisplayFrameManager::instance; }
    static DisplayFrame* FrameAt(int i) { return Gallery().displayFrameList[size_t(i)]; }
    static glm::vec3 PosOf(int i) { return FrameAt(i)->transform()->Position(); }
    static glm::vec3 ScaleOf(int i) { return FrameAt(i)->transform()->LocalScale(); }
    static int Stage() { return StageManager::instance->curStageNum; }

    bool Shown(const std::string& name) const {
        pb::GameObject* o = Object(name);
        return o && o->ActiveInHierarchy();
    }
    // Frames until pred holds, for work done by a worker thread on its own clock (up to 20 s).
    static bool FramesUntilWorkerDone(const std::function<bool()>& pred) {
        for (int i = 0; i < 20000 && !pred(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    // Opens the claim panel as the celebration does and lets the no-thanks button come up.
    void OpenClaim(int earn) {
        ClaimPannel::instance->SetClaimPannel(earn);
        Frames(FramesFor(0.7));
    }
    // Takes the plain amount and lets the gallery buttons settle.
    void Claim() {
        Click("BtnNoThanks");
        Frames(FramesFor(0.6));
    }
};

}  // namespace pbtest
