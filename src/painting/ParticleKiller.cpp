#include "painting/ParticleKiller.h"

#include "platform/engine/GameObject.h"
#include "platform/pool/Pool.h"

void ParticleKiller::Awake() { ps = gameObject()->GetComponent<pb::ParticleSystem>(); }

void ParticleKiller::Update() {
    if (ps->IsAlive()) return;
    // A pooled burst goes back for reuse; deactivating it is the same as returning it.
    if (pb::Pool::Get().IsSpawned(gameObject()))
        pb::Pool::Get().Despawn(gameObject());
    else
        gameObject()->SetActive(false);
}
