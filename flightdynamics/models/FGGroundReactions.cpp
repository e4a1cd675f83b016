#include "flightdynamics/models/FGGroundReactions.h"

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGGroundReactions::FGGroundReactions(FGFDMExec* executive)
    : FGModel(executive, "GroundReactions"), ties_(PropertyManager) {
  bind();
}

FGGroundReactions::~FGGroundReactions() = default;

void FGGroundReactions::Load(FGXMLElement& element) {
  for (FGXMLElement* child = element.GetElement(0); child; child = element.GetNextElement()) {
    if (child->GetName() == "property") continue;  // declared by the loader
    if (child->GetName() != "contact") {
      child->ThrowError("unknown element <" + child->GetName() + "> in <ground_reactions>");
    }
    units_.push_back(std::make_unique<FGLGear>(*PropertyManager, *child, static_cast<int>(units_.size())));
  }
}

bool FGGroundReactions::Run(bool) {
  forces_ = FGColumnVector3();
  moments_ = FGColumnVector3();
  for (auto& unit : units_) {
    forces_ += unit->GetBodyForces(in);
    moments_ += unit->GetMoments();
  }
  return false;
}

bool FGGroundReactions::GetWOW() const {
  for (const auto& unit : units_) {
    if (unit->GetWOW()) return true;
  }
  return false;
}

void FGGroundReactions::bind() {
  using G = FGGroundReactions;
  using Indexed = double (G::*)(int) const;
  const char* const forces[] = {"forces/fbx-gear-lbs", "forces/fby-gear-lbs", "forces/fbz-gear-lbs"};
  const char* const moments[] = {"moments/l-gear-lbsft", "moments/m-gear-lbsft", "moments/n-gear-lbsft"};
  for (int i = 1; i <= 3; ++i) {
    ties_.Tie(forces[i - 1], this, i, static_cast<Indexed>(&G::GetForces));
    ties_.Tie(moments[i - 1], this, i, static_cast<Indexed>(&G::GetMoments));
  }
  ties_.Tie("gear/wow", this, &G::GetWOW);
  ties_.Tie("gear/num-units", this, &G::GetNumGearUnits);
}

}  // namespace flightdynamics
