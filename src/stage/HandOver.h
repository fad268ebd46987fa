#pragma once
#include <string_view>

#include "platform/engine/Log.h"

// A call into a part of the game this scene does not carry yet: the scene plays on without it,
// and the log shows where the hand-over would happen.
inline void HandOver(std::string_view call) {
    std::string line = "hand-over: ";
    line += call;
    pb::Log::Info(line);
}
