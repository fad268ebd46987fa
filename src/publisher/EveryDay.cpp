/*
 * Joins two independent lookups into one trigger. Awake() adds the components and listens to both
 * ready signals; whichever comes last finds both flags set and starts the report.
 */
#include "publisher/EveryDay.h"

#include "publisher/Accessor.h"
#include "publisher/Identifier.h"
#include "publisher/Referrer.h"

namespace Nortvale {

void EveryDay::Awake() {
    pb::Engine::Get().Scenes().DontDestroyOnLoad(gameObject());
    identifier = gameObject()->AddComponent<Identifier>();
    identifierReady = identifier->onIdentifierReady.Connect([this] { OnIdentifierReady(); });
    referrer = gameObject()->AddComponent<Referrer>();
    referrerReady = referrer->onReferrerReady.Connect([this] { OnReferrerReady(); });
    accessor = gameObject()->AddComponent<Accessor>();
}

std::string EveryDay::CustomUserID() {
    return Instance()->identifier->CustomUser();
}

void EveryDay::OnIdentifierReady() {
    if (IsReadyToAccess()) OnAccessReady();
}

void EveryDay::OnReferrerReady() {
    if (IsReadyToAccess()) OnAccessReady();
}

void EveryDay::TryToSetAccessReady() {
    if (IsReadyToAccess()) OnAccessReady();
}

// The signals may come in either order. After the first, one flag is still false and nothing is
// sent.
bool EveryDay::IsReadyToAccess() const {
    return identifier->IsIdentifierReady() && referrer->IsReferrerReady();
}

// The date check keeps a repeated trigger from reporting again once today's success is stored.
void EveryDay::OnAccessReady() {
    if (!accessor->DidAccessToday()) accessor->CreateFormAndPost();
}

}  // namespace Nortvale
