#pragma once
#include <string>
#include <vector>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

class FGXMLElement;

// Weight, centre of gravity and inertia of the aircraft: the empty aircraft,
// its point masses (crew, cargo, ballast; weights settable at run time) and
// the contents of its tanks.
//
//   <mass_balance negated_crossproduct_inertia="true">
//     <ixx unit="SLUG*FT2"> 350000 </ixx>  <iyy ...> <izz ...> <ixy ...> <ixz ...> <iyz ...>
//     <emptywt unit="LBS"> 28000 </emptywt>
//     <location name="CG" unit="IN"> <x> 500 </x> <y> 0 </y> <z> 0 </z> </location>
//     <pointmass name="Crew">
//       <weight unit="LBS"> 400 </weight>
//       <location unit="IN"> <x> 120 </x> <y> 0 </y> <z> 20 </z> </location>
//     </pointmass>
//   </mass_balance>
//
// Locations are in the structural frame (inches; x aft, y right, z up). The
// inertia given is the empty aircraft's about its own centre of gravity; the
// moments of inertia must be above 0. The products are, as the file writes
// them, the negated integrals over the structural axes (ixz = -sum x z dm),
// or the plain integrals with negated_crossproduct_inertia="false". In body
// axes the matrix is then
//     ixx  -ixy   ixz
//    -ixy   iyy  -iyz
//     ixz  -iyz   izz
// (negated products). Point masses and tanks add as point masses, and the
// whole is taken about the present centre of gravity, in body axes.
class FGMassBalance : public FGModel {
 public:
  // A mass at a structural location.
  struct Mass {
    double weight_lbs = 0.0;
    FGColumnVector3 location_in;
  };
  struct Inputs {
    std::vector<Mass> Tanks;  // the tanks' contents, from the propulsion model
  } in;

  explicit FGMassBalance(FGFDMExec* executive);
  ~FGMassBalance() override;
  void Load(FGXMLElement& element);
  bool Run(bool holding) override;

  double GetMass() const { return mass_slug_; }
  double GetWeight() const { return weight_lbs_; }
  double GetEmptyWeight() const { return empty_weight_lbs_; }
  void SetEmptyWeight(double weight_lbs) { empty_weight_lbs_ = weight_lbs; }
  const FGColumnVector3& GetXYZcg() const { return cg_in_; }
  double GetXYZcg(int i) const { return cg_in_(i); }
  const FGMatrix33& GetJ() const { return J_; }
  const FGMatrix33& GetJinv() const { return Jinv_; }
  double GetJ(int i) const { return J_(i, i); }
  // The x-z element of the body inertia matrix: the product of inertia as
  // the format usually writes it (negated).
  double GetIxz() const { return J_(1, 3); }

  unsigned GetNumPointMasses() const { return static_cast<unsigned>(point_masses_.size()); }
  double GetPointMassWeight(int i) const { return point_masses_[i].mass.weight_lbs; }
  void SetPointMassWeight(int i, double weight_lbs) { point_masses_[i].mass.weight_lbs = weight_lbs; }
  const std::string& GetPointMassName(int i) const { return point_masses_[i].name; }

  // A structural location (inches) as a body-axis vector from the centre of
  // gravity `cg_in` (feet).
  static FGColumnVector3 StructuralToBody(const FGColumnVector3& location_in, const FGColumnVector3& cg_in);

 private:
  struct PointMass {
    std::string name;
    Mass mass;
  };
  void bind();

  double empty_weight_lbs_ = 0.0;
  FGColumnVector3 empty_cg_in_;
  FGMatrix33 empty_J_;
  std::vector<PointMass> point_masses_;

  double weight_lbs_ = 0.0, mass_slug_ = 0.0;
  FGColumnVector3 cg_in_;
  FGMatrix33 J_, Jinv_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
