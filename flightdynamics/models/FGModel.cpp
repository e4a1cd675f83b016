#include "flightdynamics/models/FGModel.h"

#include <utility>

#include "flightdynamics/FGFDMExec.h"

namespace flightdynamics {

FGModel::FGModel(FGFDMExec* executive, std::string name)
    : FDMExec(executive), PropertyManager(executive->GetPropertyManager()), name_(std::move(name)) {}

}  // namespace flightdynamics
