#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"

class ReflectPrinter;

// The stage catalogue on the book: shows the current stage's drawing page and hides the rest.
class devotherpic : public pb::Component {
  public:
    std::vector<pb::GameObject*> stageList;
    std::vector<std::string> stageName;
    std::vector<pb::GameObject*> testStageList;
    std::vector<std::string> testStageName;
    std::vector<pb::GameObject*> freeDrawTestList;  // entry n: the drawing page of stage n
    std::vector<std::string> freeDrawTestName;      // entry n: its title

    void GetStage(int num);
    void OnClickOther();
    void CopyList();

    // Stages past the catalogue play its pages again from the start.
    int PageIndex(int stageNum) const;
    const std::string& TitleOf(int stageNum) const;

  protected:
    void Awake() override;

  private:
    int idx = 0;
    ReflectPrinter* reflectPrinter = nullptr;
};
