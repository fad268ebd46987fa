#include "scene/PublisherBuild.h"

#include "publisher/EveryDay.h"
#include "publisher/FacebookManager.h"
#include "publisher/Retention.h"

void BuildAnalytics(pb::Scene& s) {
    auto* retention = s.CreateObject("Retention")->AddComponent<Retention>();
    auto* facebook = s.CreateObject("FacebookManager")->AddComponent<FacebookManager>();
    facebook->Retention = retention;
}

void BuildPublisher(pb::Scene& s) {
    s.CreateObject("EveryDay")->AddComponent<Nortvale::EveryDay>();
}
