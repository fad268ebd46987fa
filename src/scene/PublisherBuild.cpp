#include "scene/PublisherBuild.h"

#include "platform/engine/Engine.h"
#include "publisher/EveryDay.h"
#include "publisher/FacebookManager.h"
#include "publisher/Retention.h"

void BuildAnalytics(pb::Scene& s) {
    auto* retention = s.CreateObject("Retention")->AddComponent<Retention>();
    auto* facebook = s.CreateObject("FacebookManager")->AddComponent<FacebookManager>();
    facebook->Retention = retention;
}

void BuildPublisher(pb::Scene& s) {
    // The splash scene's coordinator is kept across the transfer; a run without the splash gets one
    // with the game scene.
    if (pb::Engine::Get().Scenes().PersistentScene().FindComponent<Nortvale::EveryDay>(true)) return;
    s.CreateObject("EveryDay")->AddComponent<Nortvale::EveryDay>();
}
