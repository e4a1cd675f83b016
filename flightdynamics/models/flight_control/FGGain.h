#pragma once
#include <memory>

#include "flightdynamics/math/FGTable.h"
#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// The input times a gain, in three forms:
//
//   <pure_gain name="..."> <input>...</input> <gain> 2.0 </gain> </pure_gain>
//   <scheduled_gain name="...">                 gain from a table of its variables
//     <input>...</input> <table> <independentVar>velocities/mach</independentVar> ... </table>
//   </scheduled_gain>
//   <aerosurface_scale name="...">              a command mapped onto a surface's range
//     <input>...</input>
//     <domain> <min> -1 </min> <max> 1 </max> </domain>     (the default)
//     <range> <min> -0.35 </min> <max> 0.3 </max> </range>
//     <zero_centered> 1 </zero_centered>                    (the default)
//   </aerosurface_scale>
//
// A zero-centred scale maps 0 to 0 and each side of the domain onto the same
// side of the range; a one-sided domain (min or max 0) gives 0 for inputs on
// the side it does not reach. Otherwise the domain maps linearly onto the
// range. The
// gain, which may be a property, multiplies every form (1 when absent).
class FGGain : public FGFCSComponent {
 public:
  FGGain(FGFCS& fcs, FGXMLElement& element);
  void Run() override;

 private:
  std::unique_ptr<FGParameter> gain_;
  std::unique_ptr<FGTable> table_;
  bool scale_ = false, zero_centered_ = true;
  double domain_min_ = -1.0, domain_max_ = 1.0, range_min_ = 0.0, range_max_ = 0.0;
};

}  // namespace flightdynamics
