/*
 * Reduces SIGINT and SIGTERM to one stored number, which InterruptingSignal() hands to whoever
 * polls it.
 */
#include "simhost/Interruption.h"

#include <csignal>

namespace simhost {
namespace {

volatile std::sig_atomic_t g_interrupting_signal = 0;

extern "C" void OnInterruption(int signal_number) {
  if (g_interrupting_signal != 0) {
    // Asked twice: the default action, which ends the process now.
    std::signal(signal_number, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending and ends the
    // process on return.
    std::raise(signal_number);
    return;
  }
  g_interrupting_signal = signal_number;
}

}  // namespace

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int InterruptingSignal() { return g_interrupting_signal; }

}  // namespace simhost
