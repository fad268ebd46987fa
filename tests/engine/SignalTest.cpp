/*
 * Checks that a listener may delete the signal's owner during Emit, and that its connection can
 * still be disconnected afterwards.
 */
#include <gtest/gtest.h>

#include "platform/engine/Signal.h"

TEST(Signal, AListenerMayDestroyTheSignalItListensTo) {
    struct Owner {
        pb::Signal<> changed;
    };
    auto* owner = new Owner;
    int calls = 0;
    pb::Connection first = owner->changed.Connect([&] {
        ++calls;
        delete owner;
    });
    owner->changed.Emit();
    EXPECT_EQ(calls, 1);
    first.Disconnect();  // the signal is gone: harmless
}
