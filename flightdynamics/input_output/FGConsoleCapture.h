#pragma once
#include <memory>
#include <string>
#include <vector>

namespace flightdynamics {

// Collects every console line written while it lives, and optionally sets the
// debug level for that time; the previous stream and level come back when it
// ends. Captures nest.
class FGConsoleCapture {
 public:
  FGConsoleCapture();
  explicit FGConsoleCapture(int debug_level);
  ~FGConsoleCapture();
  FGConsoleCapture(const FGConsoleCapture&) = delete;
  FGConsoleCapture& operator=(const FGConsoleCapture&) = delete;

  // The captured lines, without their line ends.
  std::vector<std::string> Lines() const;
  // True when a captured line contains `text`.
  bool Contains(const std::string& text) const;
  void Clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace flightdynamics
