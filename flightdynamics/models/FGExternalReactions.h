#pragma once
#include <memory>
#include <vector>

#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"
#include "flightdynamics/models/FGExternalForce.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

class FGXMLElement;

// The forces and moments of the definition's external_reactions section,
// summed:
//
//   <external_reactions>
//     <property> external/pull-lbs </property>
//     <force name="pushback" frame="BODY"> ... </force>
//     <moment name="twist" frame="LOCAL"> ... </moment>
//   </external_reactions>
//
// See FGExternalForce for one of them.
class FGExternalReactions : public FGModel {
 public:
  struct Inputs {
    FGMatrix33 Tl2b = FGMatrix33::Identity();
    FGMatrix33 Ti2b = FGMatrix33::Identity();  // Earth-centred (inertial) axes to body axes
    double Alpha = 0.0, Beta = 0.0;  // rad, for forces in the wind frame
    FGColumnVector3 XYZcg;           // in
  } in;

  explicit FGExternalReactions(FGFDMExec* executive);
  ~FGExternalReactions() override;
  void Load(FGXMLElement& element);
  bool Run(bool holding) override;

  const FGColumnVector3& GetForces() const { return force_; }
  const FGColumnVector3& GetMoments() const { return moment_; }
  unsigned GetNumForces() const { return static_cast<unsigned>(forces_.size()); }
  FGExternalForce* GetForce(unsigned i) const { return forces_[i].get(); }

 private:
  std::vector<std::unique_ptr<FGExternalForce>> forces_;
  FGColumnVector3 force_, moment_;
};

}  // namespace flightdynamics
