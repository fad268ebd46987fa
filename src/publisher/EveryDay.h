#pragma once
#include "platform/engine/Signal.h"
#include "publisher/Singleton.h"

namespace Nortvale {

class Identifier;
class Referrer;
class Accessor;

// The publisher's coordinator: gathers the identifier and the install referrer on its own object,
// which survives scene loads, and starts the day's access report once both are ready.
class EveryDay final : public Singleton<EveryDay> {
  public:
    static constexpr const char* kQualifiedName = "Nortvale.EveryDay";

    Identifier* identifier = nullptr;
    Referrer* referrer = nullptr;
    Accessor* accessor = nullptr;

    static std::string CustomUserID();

    void OnIdentifierReady();
    void OnReferrerReady();
    void TryToSetAccessReady();
    bool IsReadyToAccess() const;
    void OnAccessReady();

  protected:
    void Awake() override;

  private:
    pb::Connection identifierReady, referrerReady;
};

}  // namespace Nortvale
