/*
 * Picks the drawing page and the title that belong to a stage number. GetStage reports the try,
 * swaps the visible page, clears its canvas, starts the hints and points the ReflectPrinter found
 * in Awake at the new page's renderer. OnClickOther walks through the separate stageList with its
 * own index.
 */
#include "stage/devotherpic.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Renderer.h"
#include "publisher/FacebookManager.h"
#include "stage/DrawingPage.h"
#include "stage/HandOver.h"
#include "stage/ReflectPrinter.h"
#include "stage/TutorialManager.h"

void devotherpic::Awake() {
    reflectPrinter = gameObject()->GetComponent<ReflectPrinter>();
}

int devotherpic::PageIndex(int stageNum) const {
    int n = int(freeDrawTestList.size());
    if (n == 0) return 0;
    // In C++ the remainder takes the sign of the stage number, so negatives are lifted by n: with
    // 5 pages stage 7 gives 2, and stage -1 gives -1 + 5 = 4.
    int i = stageNum % n;
    return i < 0 ? i + n : i;
}

const std::string& devotherpic::TitleOf(int stageNum) const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::string none;
    if (freeDrawTestName.empty()) return none;
    int n = int(freeDrawTestName.size());
    int i = stageNum % n;
    return freeDrawTestName[size_t(i < 0 ? i + n : i)];
}

void devotherpic::GetStage(int num) {
    if (FacebookManager::instance) FacebookManager::instance->TryStage(num);
    for (pb::GameObject* page : freeDrawTestList) page->SetActive(false);
    pb::GameObject* page = freeDrawTestList[size_t(PageIndex(num))];
    page->SetActive(true);
    // Each attempt paints on a clean page; the last picture keeps its own texture.
    if (auto* drawing = page->GetComponent<DrawingPage>()) drawing->ResetCanvas();
    if (TutorialManager::instance) TutorialManager::instance->StartTutorial();
    reflectPrinter->drawPageRenderer = page->GetComponent<pb::MeshRenderer>();
}

void devotherpic::OnClickOther() {
    // Adding 1 to the index, not taking 1 from the unsigned size, keeps this test right for an
    // empty list.
    if (size_t(idx) + 1 >= stageList.size()) return;  // no page after the last one
    stageList[size_t(idx)]->SetActive(false);
    stageList[size_t(idx) + 1]->SetActive(true);
    reflectPrinter->drawPageRenderer = stageList[size_t(idx) + 1]->GetComponent<pb::MeshRenderer>();
    idx += 1;
}

void devotherpic::CopyList() {
    // Appends without clearing, so a second call would add the names twice and change where
    // TitleOf wraps.
    for (const std::string& name : testStageName) freeDrawTestName.push_back(name);
}
