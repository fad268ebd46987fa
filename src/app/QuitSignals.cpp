/*
 * Keeps the first SIGINT or SIGTERM in an atomic that the main loop can poll, and puts the earlier
 * handlers back on Uninstall.
 */
#include "app/QuitSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace QuitSignals {
namespace {

std::atomic<int> first{0};
struct sigaction previous[2];
bool installed = false;

extern "C" void OnSignal(int sig) {
    int expected = 0;
    // Succeeds only while first is 0; a second SIGINT (2) falls through and exits with 130.
    if (first.compare_exchange_strong(expected, sig)) return;
    // Only async-signal-safe calls from here on.
    _exit(128 + sig);
}

}  // namespace

void Install() {
    // Installing twice would save OnSignal as its own predecessor.
    if (installed) return;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &previous[0]);
    sigaction(SIGTERM, &sa, &previous[1]);
    installed = true;
}

void Uninstall() {
    if (!installed) return;
    sigaction(SIGINT, &previous[0], nullptr);
    sigaction(SIGTERM, &previous[1], nullptr);
    installed = false;
}

bool Requested() {
    return first.load() != 0;
}

int Signal() {
    return first.load();
}

void Clear() {
    first.store(0);
}

}  // namespace QuitSignals
