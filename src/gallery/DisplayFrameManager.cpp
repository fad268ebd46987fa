/*
 * Builds the gallery wall and moves the view along it. The list holds a frame for each stored
 * picture, then the frame awaiting the next picture, then a spare to its right, so the last stage
 * that can be viewed is the list size minus 2. The buttons change curStageNum first and then call
 * SortTween, which slides the frames to their slots around the new view. Update loads and drops
 * pictures and switches off distant frames to match that same number.
 */
#include "gallery/DisplayFrameManager.h"

#include <cstdlib>
#include <string>

#include "celebration/CelebEffecter.h"
#include "gallery/DisplayFrame.h"
#include "gallery/storage/BexoUtil.h"
#include "painting/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tween.h"
#include "stage/FrameTitle.h"
#include "stage/HandOver.h"
#include "stage/StageManager.h"

using pb::Tweens;

namespace {
StageManager& Stage() {
    return *StageManager::instance;
}
}  // namespace

void DisplayFrameManager::Awake() {
    if (!instance) instance = this;
}

void DisplayFrameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void DisplayFrameManager::Start() {
    DisplayFrameTextureAtStart();
}

void DisplayFrameManager::Update() {
    int view = Stage().curStageNum;
    pictures.Update(displayFrameList, view);
    ParkFarFrames(view);
    if (!pb::Input::GetKeyDown(pb::KeyCode::D)) return;
    if (!developerReset) {
        pb::Log::Info("developer reset ignored: the developer switch is off");
        return;
    }
    pb::Log::Info("del custom file");
    BexoUtil::FlushPictureSaves();  // a picture still on its way would come back after the wipe
    pb::SecurePrefs::DeleteAll();
}

DisplayFrame* DisplayFrameManager::SpawnFrame(int idx) {
    pb::GameObject* o = pb::Pool::Get().Spawn(framePrefab, transform());
    o->name = "DisplayFrame" + std::to_string(idx);
    auto* frame = o->GetComponent<DisplayFrame>();
    return frame;
}

// With 3 stored pictures this makes 5 frames: 0 to 2 for the pictures, 3 for the next one and 4 as
// the spare. AddNewFrame makes the spare, and so frame 3 becomes the current frame.
void DisplayFrameManager::DisplayFrameTextureAtStart() {
    const auto& stored = Stage().customTextureList;
    int n = int(stored.size());
    // Pictures not decoded at launch (far from the view) come when their frames come near.
    std::vector<bool> later(size_t(n), false);
    for (int k = 0; k < n; ++k) {
        DisplayFrame* frame = SpawnFrame(k);
        if (stored[size_t(k)])
            frame->SetTexture(stored[size_t(k)]);
        else
            later[size_t(k)] = true;
        frame->SetTransform(k);
        displayFrameList.push_back(frame);
    }
    // Frames marked here have a stored picture but no pixels yet; HasPicture counts them through
    // Unloaded.
    pictures.Track(std::move(later));
    DisplayFrame* newest = SpawnFrame(n);
    newest->SetTransform(n);
    displayFrameList.push_back(newest);
    AddNewFrame(n + 1);
    DisappearBtn();
}

void DisplayFrameManager::AddNewFrame(int idx) {
    DisplayFrame* frame = SpawnFrame(idx);
    frame->SetTransform(idx);
    displayFrameList.push_back(frame);
    // The frame just added is the spare, so the one before it takes the next finished picture.
    SetCurrentFrame(displayFrameList[displayFrameList.size() - 2]);
}

// The celebration keeps its own pointer to this frame, so both are set together; without a
// celebration the assignment goes to HandOver instead.
void DisplayFrameManager::SetCurrentFrame(DisplayFrame* frame) {
    currentFrame = frame;
    if (CelebEffecter::instance)
        CelebEffecter::instance->currentFrame = frame;
    else
        HandOver("CelebEffecter.currentFrame = " + frame->gameObject()->name);
}

DisplayFrame* DisplayFrameManager::FrameOnView() const {
    int s = StageManager::instance ? StageManager::instance->curStageNum : -1;
    if (s < 0 || size_t(s) >= displayFrameList.size()) return nullptr;
    return displayFrameList[size_t(s)];
}

void DisplayFrameManager::ParkFarFrames(int view) {
    // Frames more than kActiveSlots from the view rest off screen: they are not drawn at all. The view
    // moves one slot a frame at most, so a frame is back before it can come into sight.
    constexpr int kActiveSlots = 3;
    for (size_t i = 0; i < displayFrameList.size(); ++i) {
        DisplayFrame* frame = displayFrameList[i];
        pb::GameObject* o = frame->gameObject();
        bool near = std::abs(int(i) - view) <= kActiveSlots;
        if (near && !o->ActiveSelf())
            o->SetActive(true);
        else if (!near && o->ActiveSelf() && frame->RestsParked())
            o->SetActive(false);
    }
}

bool DisplayFrameManager::HasPicture(int idx) const {
    if (idx < 0 || size_t(idx) >= displayFrameList.size()) return false;
    return displayFrameList[size_t(idx)]->HasPicture() || pictures.Unloaded(idx);
}

void DisplayFrameManager::SortTween(float tweenTime) {
    for (size_t i = 0; i < displayFrameList.size(); ++i) displayFrameList[i]->MoveTween(int(i), tweenTime);
}

// The stage number must already have moved on, because the new spare's index is one above it: with
// 5 frames and the stage now at 4, the spare gets index 5.
void DisplayFrameManager::SetNextFrameTween(float tweenTime) {
    AddNewFrame(Stage().curStageNum + 1);
    SortTween(tweenTime);
}

void DisplayFrameManager::AppearBtn() {
    for (pb::Button* btn : btnList) {
        btn->gameObject()->SetActive(true);
        auto* rect = static_cast<pb::RectTransform*>(btn->transform());
        // The button drops 50 units and slides back up to where it was. It accepts taps only once
        // it has arrived, as DisappearBtn had disabled it.
        rect->anchoredPosition.y -= 50;
        pb::Ref<pb::Button> ref(btn);
        Tweens::AnchorPosY(rect, rect->anchoredPosition.y + 50, 0.5f).OnComplete([ref] {
            if (ref) ref->SetEnabled(true);
        });
    }
    BtnPrintCondition();
}

void DisplayFrameManager::DisappearBtn() {
    for (pb::Button* btn : btnList) {
        btn->SetEnabled(false);
        btn->gameObject()->SetActive(false);
    }
}

// All buttons are shown first, so that what an earlier view hid comes back before this view's
// exceptions apply. With 5 frames, stage 3 is the last to browse and hides the next button.
void DisplayFrameManager::BtnPrintCondition() {
    for (pb::Button* btn : btnList) btn->gameObject()->SetActive(true);
    int s = Stage().curStageNum;
    if (s == 0)
        btnList[0]->gameObject()->SetActive(false);
    else if (int(displayFrameList.size()) == s + 2)
        btnList[1]->gameObject()->SetActive(false);
    // Nothing to export from a frame that has no picture yet.
    if (printBtn) {
        if (!HasPicture(s)) printBtn->gameObject()->SetActive(false);
    }
}

void DisplayFrameManager::OnClickPrevBtn() {
    StageManager& stage = Stage();
    if (stage.curStageNum - 1 < 0) {
        DisplayFrame* first = displayFrameList[0];
        // Only a frame standing at the centre's x shakes; one still sliding in would have its move
        // disturbed.
        if (first->transform()->Position().x == 0) first->ShakeTween();
    } else {
        --stage.curStageNum;
        SortTween(0.7f);
    }
    BtnPrintCondition();
    SoundManager::instance->PlaySound("btn");
    FrameTitle::instance->SetTitleName();
    FrameTitle::instance->SetStageNumText();
}

void DisplayFrameManager::OnClickNextBtn() {
    StageManager& stage = Stage();
    int last = int(displayFrameList.size()) - 2;
    if (stage.curStageNum < last) {
        ++stage.curStageNum;
        SortTween(0.7f);
    } else {
        DisplayFrame* newest = displayFrameList[size_t(last)];
        if (newest->transform()->Position().x == 0) newest->ShakeTween();
    }
    BtnPrintCondition();
    SoundManager::instance->PlaySound("btn");
    FrameTitle::instance->SetTitleName();
    FrameTitle::instance->SetStageNumText();
}

void DisplayFrameManager::OnClickNewStage() {
    DisappearBtn();
    StageManager& stage = Stage();
    // When the newest stage is already on view the next one starts at once; otherwise the routine
    // first runs the view forward to it.
    if (int(displayFrameList.size()) == stage.curStageNum + 2) {
        stage.SetNextStageNum();
        SetNextFrameTween(0.7f);
        stage.OnClickStart();
    } else {
        StartRoutine(NewStageGalleryTween());
    }
    SoundManager::instance->PlaySound("btn");
}

pb::Routine DisplayFrameManager::NewStageGalleryTween() {
    StageManager& stage = Stage();
    // The steps share about a second: with 12 frames and the view at 4, each takes 1/8 second, and
    // six of them reach stage 10.
    const float interval = 1.0f / float(int(displayFrameList.size()) - stage.curStageNum);
    while (true) {
        int last = int(displayFrameList.size()) - 2;
        if (stage.curStageNum > last) co_return;
        if (stage.curStageNum < last) {
            ++stage.curStageNum;
            SortTween(interval);
            co_await pb::WaitSeconds(interval);
            continue;
        }
        // The stage number advances before the new frame is added and the slide begins, since both
        // read it; the stage starts last.
        stage.SetNextStageNum();
        SetNextFrameTween(interval);
        stage.OnClickStart();
        co_return;
    }
}

void DisplayFrameManager::OnClickRetryStage() {
    DisappearBtn();
    // The replayed picture belongs in the frame on view; without this it would go to the current
    // frame set earlier, normally the newest.
    SetCurrentFrame(displayFrameList[size_t(Stage().curStageNum)]);
    Stage().OnClickStart();
    SoundManager::instance->PlaySound("btn");
}

void DisplayFrameManager::GoGallery() {
    // At the first stage there is nothing further back: stage -1 would not exist.
    if (Stage().curStageNum <= 0) {
        pb::Log::Info("GoGallery: already at the first stage");
        return;
    }
    // One step back like the previous button, but without touching the buttons, title or sound.
    --Stage().curStageNum;
    SortTween(0.7f);
}
