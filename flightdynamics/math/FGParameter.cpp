#include "flightdynamics/math/FGParameter.h"

namespace flightdynamics {

FGParameter::~FGParameter() = default;

}  // namespace flightdynamics
