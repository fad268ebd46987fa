#pragma once
#include <optional>

#include "platform/analytics/Analytics.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"
#include "publisher/Network.h"

namespace Nortvale {

using OnReferrerReady = pb::Signal<>;

// Finds out, through the analytics SDK's deferred app link, whether the install came through an ad
// of the social network; ready when the link was requested or the SDK did not come up in time.
class Referrer : public pb::Component {
  public:
    static constexpr const char* referrer = "PREF_REFERRER";
    static constexpr float findReferTimeOut = 30;

    OnReferrerReady onReferrerReady;

    bool IsReferrerReady() const { return isReferrerReady; }
    // The stored attribution network, empty when none is stored.
    std::optional<Nortvale::Network> Network() const;
    // Stores a network; an empty one changes nothing.
    void SetNetwork(std::optional<Nortvale::Network> network);

    bool AlreadyHasReferrer() const;
    pb::Routine FindRefer();
    pb::Routine FindFacebookRefer();
    void FetchAppLinkCallback(const pb::AppLinkResult& result);
    void CompleteFind();

  protected:
    void Start() override;

  private:
    bool isReferrerReady = false;
};

}  // namespace Nortvale
