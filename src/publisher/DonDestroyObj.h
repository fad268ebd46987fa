#pragma once
#include "platform/engine/Component.h"

// Keeps its object (and the object's whole hierarchy) alive across scene loads.
class DonDestroyObj : public pb::Component {
  protected:
    void Awake() override;
};
