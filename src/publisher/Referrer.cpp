/*
 * Looks for the install's network once per start until one is stored. A stored network makes the
 * component ready at once; otherwise a routine waits for the SDK, requests the deferred link and
 * then signals readiness.
 */
#include "publisher/Referrer.h"

#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

namespace Nortvale {

std::optional<Nortvale::Network> Referrer::Network() const {
    if (!pb::Prefs::HasKey(referrer)) return std::nullopt;
    return Nortvale::Network(pb::Prefs::GetInt(referrer));
}

void Referrer::SetNetwork(std::optional<Nortvale::Network> network) {
    if (network) pb::Prefs::SetInt(referrer, int(*network));
}

bool Referrer::AlreadyHasReferrer() const {
    return Network().has_value();
}

void Referrer::Start() {
    if (AlreadyHasReferrer()) {
        pb::Log::Info("No refer");
        CompleteFind();
    } else {
        pb::Log::Info("find refer");
        StartRoutine(FindRefer());
    }
}

pb::Routine Referrer::FindRefer() {
    co_await FindFacebookRefer();
    CompleteFind();
}

pb::Routine Referrer::FindFacebookRefer() {
    // Counts waits, not measured time: from 30, the value reaches -1 on the 31st check, after 30
    // waits of 1 s.
    float remaining = findReferTimeOut;
    pb::Log::Info("[ Invoke ] Referrer.FindFacebookRefer");
    for (;;) {
        pb::Analytics& sdk = pb::Analytics::Current();
        if (sdk.IsInitialized()) {
            pb::Ref<Referrer> self(this);
            sdk.FetchDeferredAppLink([self](const pb::AppLinkResult& result) {
                if (self) self->FetchAppLinkCallback(result);
            });
            // Ends once the link is requested, not when it is answered, so readiness may be
            // signalled before the network is stored.
            co_return;
        }
        remaining -= 1;
        if (remaining < 0) co_return;
        co_await pb::WaitRealtime(1);
    }
}

void Referrer::FetchAppLinkCallback(const pb::AppLinkResult& result) {
    // Without a target link nothing is stored, so the next start searches again.
    if (!result.targetUrl || result.targetUrl->empty()) return;
    SetNetwork(Nortvale::Network::Facebook);
}

void Referrer::CompleteFind() {
    isReferrerReady = true;
    onReferrerReady.Emit();
}

}  // namespace Nortvale
