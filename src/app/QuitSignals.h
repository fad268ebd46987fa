#pragma once

// SIGINT and SIGTERM end the game cleanly: the first one asks the main loop to quit (quit hooks
// run, the store is closed); a second one while quitting ends the process at once, which loses
// nothing, since every stored value is committed when it is written.
namespace QuitSignals {

void Install();
void Uninstall();
// A signal came (and has not been cleared): the main loop should quit.
bool Requested();
// The number of the first signal, 0 for none.
int Signal();
void Clear();

}  // namespace QuitSignals
