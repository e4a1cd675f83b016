/*
 * Serialises message lines onto one shared stream. One mutex guards both the stream pointer and
 * the writes, so a redirect cannot fall in the middle of a line; the debug level is a separate
 * atomic.
 */
#include "flightdynamics/input_output/FGConsole.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace flightdynamics {
namespace {

std::atomic<int> debug_level{0};
std::mutex console_mutex;
std::ostream* console_stream = nullptr;  // null: std::cout

}  // namespace

int FGConsole::DebugLevel() { return debug_level.load(std::memory_order_relaxed); }

void FGConsole::SetDebugLevel(int level) { debug_level.store(level, std::memory_order_relaxed); }

void FGConsole::WriteLine(std::string_view text) {
  std::lock_guard lock(console_mutex);
  std::ostream& out = console_stream ? *console_stream : std::cout;
  out << text << '\n';
  out.flush();
}

// The stream is not owned and must outlive its use here.
std::ostream* FGConsole::SetStream(std::ostream* stream) {
  std::lock_guard lock(console_mutex);
  std::ostream* previous = console_stream;
  console_stream = stream;
  return previous;
}

}  // namespace flightdynamics
