#pragma once

struct _SDL_Haptic;

namespace pb {

// The device's haptics. The game uses one kind of feedback: a light selection tick, never a
// fallback to a plain long vibration.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Selection() = 0;

    // The implementation in use: the desktop one unless a test set another.
    static Haptics& Current();
    // nullptr restores the desktop one. Returns the one in use before.
    static Haptics* SetCurrent(Haptics* haptics);
};

// A short rumble on the first SDL haptic device that can rumble; nothing when there is none.
class DesktopHaptics : public Haptics {
public:
    ~DesktopHaptics() override;
    void Selection() override;
    bool HasDevice();

private:
    void Init();
    bool tried = false;
    bool subsystem = false;
    _SDL_Haptic* device = nullptr;
};

// Counts the ticks (tests).
class RecordingHaptics : public Haptics {
public:
    int selections = 0;
    void Selection() override { ++selections; }
};

}  // namespace pb
