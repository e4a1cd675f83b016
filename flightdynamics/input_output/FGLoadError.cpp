#include "flightdynamics/input_output/FGLoadError.h"

namespace flightdynamics {

FGLoadError::FGLoadError(const std::string& file, int line, const std::string& text)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + text),
      file_(file),
      line_(line),
      text_(text) {}

FGLoadError::FGLoadError(const std::string& text) : std::runtime_error(text), text_(text) {}

}  // namespace flightdynamics
