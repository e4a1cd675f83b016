/*
 * Forwards the initialisation to the executive, which places the models.
 */
#include "flightdynamics/FGState.h"

#include "flightdynamics/FGFDMExec.h"

namespace flightdynamics {

void FGState::Initialize(FGInitialCondition* ic) { executive_->Initialize(ic); }

}  // namespace flightdynamics
