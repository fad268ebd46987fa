#pragma once
#include <string>

// The outside services of a run, set up from the settings in force once the storage is open: the
// HTTP client's trust, the device's application identifier, the analytics outbox and its endpoint,
// and the remote-settings fetch.
void StartServices();
// Drops every request in flight and closes the outbox (before the storage closes).
void StopServices();
// Prints the analytics outbox of the storage in dataDir as JSON lines, oldest first.
void DumpAnalytics(const std::string& dataDir);
