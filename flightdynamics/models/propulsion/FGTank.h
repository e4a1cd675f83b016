#pragma once
#include <string>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"

namespace flightdynamics {

class FGXMLElement;

// A tank of fuel (type FUEL) or oxidizer (type OXIDIZER):
//
//   <tank type="FUEL" name="LEFT">
//     <location unit="IN"> <x> 540 </x> <y> -120 </y> <z> 20 </z> </location>
//     <capacity unit="LBS"> 5000 </capacity>
//     <contents unit="LBS"> 3000 </contents>
//   </tank>
//
// Contents are held between 0 and the capacity: more than the capacity fills
// the tank. The tank's contents count as a point mass at its location.
class FGTank {
 public:
  enum class TankType { kFuel, kOxidizer, kUnknown };

  FGTank(FGPropertyManager& property_manager, FGXMLElement& element, int number);
  ~FGTank();

  TankType GetType() const { return type_; }
  const std::string& GetName() const { return name_; }
  double GetCapacity() const { return capacity_lbs_; }
  double GetContents() const { return contents_lbs_; }
  void SetContents(double contents_lbs);
  double GetPctFull() const { return capacity_lbs_ > 0.0 ? 100.0 * contents_lbs_ / capacity_lbs_ : 0.0; }
  // Takes up to `used_lbs` out of the tank; returns what it could not give.
  double Drain(double used_lbs);
  // Adds `lbs`; returns what did not fit.
  double Fill(double lbs);
  const FGColumnVector3& GetXYZ() const { return location_in_; }
  bool IsSelected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }

 private:
  TankType type_ = TankType::kFuel;
  std::string name_;
  FGColumnVector3 location_in_;
  double capacity_lbs_ = 0.0, contents_lbs_ = 0.0;
  bool selected_ = true;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
