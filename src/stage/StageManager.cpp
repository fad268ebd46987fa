/*
 * Holds the stage number, loads it from the prefs at launch and starts the book on it when the
 * player starts a stage. OnClickStart wakes the book first, then tells the celebration, title,
 * store and reward panel, skipping or logging those that are absent. SetNextStageNum moves the
 * count on and saves it.
 */
#include "stage/StageManager.h"

#include "ads/AdsManager.h"
#include "celebration/CelebEffecter.h"
#include "gallery/GalleryPictures.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Prefs.h"
#include "publisher/FacebookManager.h"
#include "stage/FrameTitle.h"
#include "stage/HandOver.h"
#include "stage/ReflectPrinter.h"
#include "store/Store.h"
#include "rewards/PannelNotify.h"

void StageManager::Awake() {
    pb::Time::SetTargetFrameRate(60);
    if (FacebookManager::instance) FacebookManager::instance->LaunchApp();
    isSecond = pb::SecurePrefs::GetBool("ISSECOND", false);
    isRequireReview = pb::SecurePrefs::GetBool("REVIEW", false);
    // Only the pref changes here; isSecond stays false for the rest of the first run, and
    // OnClickStart relies on that.
    if (!isSecond) {
        if (FacebookManager::instance) FacebookManager::instance->ClearStage(-1);
        pb::SecurePrefs::SetBool("ISSECOND", true);
    }
    if (!instance) instance = this;
    curStageNum = maxStageNum = pb::SecurePrefs::GetInt("UserStageNum", 0);
    LoadCustomTexutreAtFirst();
}

void StageManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void StageManager::LoadCustomTexutreAtFirst() {
    // Stages 0 .. curStageNum - 1 in order; only those near the stage on view are decoded now (side
    // by side, joined before the first frame): the gallery decodes the others as they come near.
    customTextureList = BexoUtil::LoadUserCustomTextures(curStageNum, curStageNum - GalleryPictures::kKeep);
}

void StageManager::SetNextStageNum() {
    ++curStageNum;
    ++maxStageNum;
    // Saved at once, so a restart resumes at the new stage.
    pb::SecurePrefs::SetInt("UserStageNum", curStageNum);
}

void StageManager::OnClickStart() {
    // Activated before StartStage, which uses pointers set in the book's Awake.
    mainObj->gameObject()->SetActive(true);
    mainObj->StartStage(curStageNum);
    if (CelebEffecter::instance)
        CelebEffecter::instance->OnStageStart();
    else
        HandOver("CelebEffecter.OnStageStart()");
    if (FrameTitle::instance) FrameTitle::instance->MoveStageNumText(false);
    if (Store::instance) Store::instance->AppearStoreBtn();
    if (curStageNum <= 44 && curStageNum % 4 == 3 && PannelNotify::instance)
        PannelNotify::instance->StartTweenAnim(2);

    // The rewarded video is preloaded once per run, at the first stage started from the gallery.
    if (!isSecond) {
        // The first run counts starts and loads at zero; later runs use isLoad instead.
        if (volatilityInt++ == 0) LoadRewardedAtFirst();
    } else if (!isLoad) {
        LoadRewardedAtFirst();
        isLoad = true;
    }
    RequireReview();
}

void StageManager::LoadRewardedAtFirst() {
    if (AdsManager::instance)
        AdsManager::instance->LoadRewardedAtFirst();
    else
        HandOver("AdsManager.LoadRewardedAtFirst()");
}

void StageManager::RequireReview() {
    // Stages count from 0, so 9 is the tenth. The flag covers this run and the pref later ones, so
    // this passes once.
    if (curStageNum != 9 || isRequireReview) return;
    isRequireReview = true;
    pb::SecurePrefs::SetBool("REVIEW", true);
}
