#include "flightdynamics/math/FGRealValue.h"

#include <sstream>

namespace flightdynamics {

std::string FGRealValue::GetName() const {
  std::ostringstream text;
  text << "constant value " << value_;
  return text.str();
}

}  // namespace flightdynamics
