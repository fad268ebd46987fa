#pragma once
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"

// Loads the next scene in the background as soon as it starts, and lets it replace the current
// scene only once Transfer() is called (by the splash when its fade-out ends).
class AsyncSceneTransfer : public pb::Component {
  public:
    std::string sceneName;

    void Transfer();
    // The load this component started; null until its first frame (tests).
    const pb::AsyncOperation* Operation() const { return async.get(); }

  protected:
    void Start() override;
    void Update() override;

  private:
    pb::Routine LoadScene();

    std::shared_ptr<pb::AsyncOperation> async;
    // A Transfer() that came before the load began, applied when it begins.
    bool isTransferAsked = false;
    bool isFailureSeen = false;
};
