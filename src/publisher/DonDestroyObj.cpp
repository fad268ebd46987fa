/*
 * Registers its object with the scene manager on waking, so that scene loads leave it alive.
 */
#include "publisher/DonDestroyObj.h"

#include "platform/engine/Engine.h"

void DonDestroyObj::Awake() {
    pb::Engine::Get().Scenes().DontDestroyOnLoad(gameObject());
}
