#include "publisher/AsyncSceneTransfer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

void AsyncSceneTransfer::Start() {
    StartRoutine(LoadScene());
}

pb::Routine AsyncSceneTransfer::LoadScene() {
    async = pb::Engine::Get().Scenes().LoadSceneAsync(sceneName);
    async->allowSceneActivation = isTransferAsked;
    co_await pb::NextFrame();
}

void AsyncSceneTransfer::Transfer() {
    isTransferAsked = true;
    if (async) async->allowSceneActivation = true;
}

void AsyncSceneTransfer::Update() {
    // Without the next scene the splash would stay blank for ever: the program ends instead.
    if (!async || !async->Failed() || isFailureSeen) return;
    isFailureSeen = true;
    pb::Log::Error("the game cannot start without the scene " + sceneName);
    pb::Engine::Get().RequestQuit(1);
}
