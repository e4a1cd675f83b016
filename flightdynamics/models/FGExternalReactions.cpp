#include "flightdynamics/models/FGExternalReactions.h"

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGAerodynamics.h"

namespace flightdynamics {

FGExternalReactions::FGExternalReactions(FGFDMExec* executive) : FGModel(executive, "ExternalReactions") {}

FGExternalReactions::~FGExternalReactions() = default;

void FGExternalReactions::Load(FGXMLElement& element) {
  for (FGXMLElement* child = element.GetElement(0); child; child = element.GetNextElement()) {
    const std::string& name = child->GetName();
    if (name == "property") continue;  // declared by the loader
    if (name != "force" && name != "moment") {
      child->ThrowError("unknown element <" + name + "> in <external_reactions>");
    }
    forces_.push_back(std::make_unique<FGExternalForce>(*PropertyManager, *child));
  }
}

bool FGExternalReactions::Run(bool) {
  FGMatrix33 Tw2b = FGAerodynamics::GetTw2b(in.Alpha, in.Beta);
  force_ = FGColumnVector3();
  moment_ = FGColumnVector3();
  for (auto& force : forces_) {
    force->Calculate(in.Tl2b, Tw2b, in.Ti2b, in.XYZcg);
    force_ += force->GetBodyForces();
    moment_ += force->GetMoments();
  }
  return false;
}

}  // namespace flightdynamics
