#include "painting/ParticleKiller.h"

#include "platform/engine/GameObject.h"
#include "platform/pool/Pool.h"

void ParticleKiller::Awake() {
    ps = gameObject()->GetComponent<pb::ParticleSystem>();
}

// Hidden with its parent before its particles died: back to the pool all the same, or the copy
// would replay its burst whenever the parent shows again.
void ParticleKiller::OnDisable() {
    if (pb::Pool::Get().IsSpawned(gameObject())) pb::Pool::Get().Despawn(gameObject());
}

void ParticleKiller::Update() {
    if (ps->IsAlive()) return;
    // A pooled burst goes back for reuse; deactivating it is the same as returning it.
    if (pb::Pool::Get().IsSpawned(gameObject()))
        pb::Pool::Get().Despawn(gameObject());
    else
        gameObject()->SetActive(false);
}
