#include "stage/PageKeeper.h"

#include <string>

#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Renderer.h"
#include "stage/DrawingPage.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

void PageKeeper::Awake() {
    if (!instance) instance = this;
}

void PageKeeper::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// After the book's first start (created before this), which has just put up the stage's page.
void PageKeeper::Start() {
    Restore();
}

void PageKeeper::OnApplicationPause(bool paused) {
    if (paused) Keep();
}

void PageKeeper::OnApplicationQuit() {
    Keep();
}

void PageKeeper::PictureStored() {
    BexoUtil::DeleteDrawingPage();
    if (!instance) return;
    if (auto page = instance->Page()) instance->finished = page;
}

std::shared_ptr<pb::RenderTexture> PageKeeper::Page() const {
    if (!book || !book->drawPageRenderer) return nullptr;
    auto* drawing = book->drawPageRenderer->gameObject()->GetComponent<DrawingPage>();
    return drawing ? drawing->Canvas() : nullptr;
}

void PageKeeper::Keep() {
    auto page = Page();
    // Each attempt paints on a fresh page: the one whose picture is stored is done.
    if (!page || page == finished.lock() || !StageManager::instance) return;
    BexoUtil::SaveDrawingPage(*page, StageManager::instance->curStageNum);
}

void PageKeeper::Restore() {
    int stage = -1;
    pb::TexturePtr kept = BexoUtil::LoadDrawingPage(stage);
    if (!kept) return;
    auto page = Page();
    if (!page || !StageManager::instance || stage != StageManager::instance->curStageNum) {
        // A page of another stage is never played at launch again.
        BexoUtil::DeleteDrawingPage();
        return;
    }
    if (kept->Width() != page->Width() || kept->Height() != page->Height()) {
        pb::Log::Warning("PageKeeper: the kept page is " + std::to_string(kept->Width()) + " x " +
                         std::to_string(kept->Height()) + ", the page " + std::to_string(page->Width()) + " x " +
                         std::to_string(page->Height()) + "; not restored");
        BexoUtil::DeleteDrawingPage();
        return;
    }
    page->SetPixels(kept->Pixels());
    pb::Log::Info("PageKeeper: the page of stage " + std::to_string(stage + 1) + " is back");
}
