#pragma once

// Ctrl-C (SIGINT) and SIGTERM end a flight as the end of its --time does: the
// first asks the run to stop at its next frame, after which the host saves
// the situation and unloads the module, so the module keeps what it saves at
// unload (a livery's hours among them). A second signal ends the host at once.
namespace simhost {

void CatchInterruptions();

// The signal that asked the run to stop, 0 while none did.
int InterruptingSignal();

// The shell's status for a run ended by that signal: 128 + its number (130
// for SIGINT, 143 for SIGTERM).
inline int InterruptedStatus(int signal_number) { return 128 + signal_number; }

}  // namespace simhost
