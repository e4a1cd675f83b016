#pragma once
#include <memory>
#include <vector>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

class FGXMLElement;

// The contact units of the definition, numbered in document order, and the
// sum of their forces and moments:
//
//   <ground_reactions>
//     <contact type="BOGEY" name="NOSE"> ... </contact>
//     <contact type="STRUCTURE" name="TAIL"> ... </contact>
//   </ground_reactions>
//
// See FGLGear for one unit. Brake positions come from the flight controls:
// LEFT takes the larger of the left and the centre brake, RIGHT of the right
// and the centre brake, CENTER, NOSE and TAIL the largest of the three.
class FGGroundReactions : public FGModel {
 public:
  FGLGear::Inputs in;

  explicit FGGroundReactions(FGFDMExec* executive);
  ~FGGroundReactions() override;
  void Load(FGXMLElement& element);
  bool Run(bool holding) override;

  const FGColumnVector3& GetForces() const { return forces_; }
  double GetForces(int i) const { return forces_(i); }
  const FGColumnVector3& GetMoments() const { return moments_; }
  double GetMoments(int i) const { return moments_(i); }
  int GetNumGearUnits() const { return static_cast<int>(units_.size()); }
  FGLGear* GetGearUnit(int i) const { return units_[i].get(); }
  // True when any unit touches the ground.
  bool GetWOW() const;
  // Where the aircraft rests still on its springs over level ground, wings
  // level: the height of the centre of gravity above the ground and the
  // pitch at which the units that are down carry the weight with no pitching
  // moment. False (and both left alone) when no such rest exists.
  bool FindStaticRest(double weight_lbs, const FGColumnVector3& cg_in, double& height_ft, double& pitch_rad) const;

 private:
  void bind();

  std::vector<std::unique_ptr<FGLGear>> units_;
  FGColumnVector3 forces_, moments_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
