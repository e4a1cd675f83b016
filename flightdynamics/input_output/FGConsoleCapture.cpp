/*
 * Redirects the console into a private buffer for the object's lifetime. Construction saves the
 * stream and level, and destruction puts them back, so nested captures must end in reverse order.
 */
#include "flightdynamics/input_output/FGConsoleCapture.h"

#include <sstream>

#include "flightdynamics/input_output/FGConsole.h"

namespace flightdynamics {

struct FGConsoleCapture::Impl {
  std::ostringstream buffer;
  std::ostream* previous_stream = nullptr;
  int previous_level = 0;
};

FGConsoleCapture::FGConsoleCapture() : impl_(std::make_unique<Impl>()) {
  impl_->previous_level = FGConsole::DebugLevel();
  impl_->previous_stream = FGConsole::SetStream(&impl_->buffer);
}

// Delegating first saves the old level before it is overwritten.
FGConsoleCapture::FGConsoleCapture(int debug_level) : FGConsoleCapture() {
  FGConsole::SetDebugLevel(debug_level);
}

FGConsoleCapture::~FGConsoleCapture() {
  // The console must let go of the buffer before impl_ is destroyed.
  FGConsole::SetStream(impl_->previous_stream);
  FGConsole::SetDebugLevel(impl_->previous_level);
}

std::vector<std::string> FGConsoleCapture::Lines() const {
  std::vector<std::string> lines;
  std::istringstream text(impl_->buffer.str());
  // The final line end adds no empty line.
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

bool FGConsoleCapture::Contains(const std::string& text) const {
  for (const std::string& line : Lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

void FGConsoleCapture::Clear() { impl_->buffer.str(""); }

}  // namespace flightdynamics
