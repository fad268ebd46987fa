/*
 * Plays a short, weak rumble through SDL. Current() returns the override if one is set, else a
 * desktop instance made on first need. That instance opens its device lazily, on the first
 * Selection or HasDevice call, and stays silent if none can rumble.
 */
#include "platform/haptics/Haptics.h"

#include <SDL.h>

#include <string>

#include "platform/engine/Log.h"

namespace pb {
namespace {

constexpr float kTickStrength = 0.3f;
constexpr Uint32 kTickMilliseconds = 12;

Haptics*& Override() {
    static Haptics* current = nullptr;
    return current;
}

}  // namespace

Haptics& Haptics::Current() {
    if (Haptics* h = Override()) return *h;
    static DesktopHaptics* desktop = new DesktopHaptics();  // lives to the end: ticks may come late
    return *desktop;
}

Haptics* Haptics::SetCurrent(Haptics* haptics) {
    // Read through Current(), so the result is never null, even when no override was set.
    Haptics* before = &Current();
    Override() = haptics;
    return before;
}

DesktopHaptics::~DesktopHaptics() {
    if (device) SDL_HapticClose(device);
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void DesktopHaptics::Init() {
    if (tried) return;
    // Set before the attempt, so a failure is not retried and logged on every tick.
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::Info(std::string("no haptics: ") + SDL_GetError());
        return;
    }
    subsystem = true;
    for (int i = 0; i < SDL_NumHaptics() && !device; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            device = h;
        else
            SDL_HapticClose(h);
    }
}

bool DesktopHaptics::HasDevice() {
    Init();
    return device != nullptr;
}

void DesktopHaptics::Selection() {
    Init();
    if (device) SDL_HapticRumblePlay(device, kTickStrength, kTickMilliseconds);
}

}  // namespace pb
