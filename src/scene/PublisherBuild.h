#pragma once
#include "platform/engine/Scene.h"

// Retention and FacebookManager. Built before StageManager, which reports the launch when created.
void BuildAnalytics(pb::Scene& scene);
// The publisher's coordinator on an object of its own, unless one is kept from an earlier scene; it
// keeps itself across scene loads.
void BuildPublisher(pb::Scene& scene);
