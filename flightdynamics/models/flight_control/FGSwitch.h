#pragma once
#include <memory>
#include <vector>

#include "flightdynamics/models/flight_control/FGCondition.h"
#include "flightdynamics/models/flight_control/FGFCSComponent.h"

namespace flightdynamics {

// The value of the first test that holds, or the default:
//
//   <switch name="fcs/spoiler-arm">
//     <default value="0"/>
//     <test logic="AND" value="1">
//       gear/wow eq 1
//       velocities/vc-kts gt 60
//     </test>
//     <test value="-fcs/aileron-cmd-norm"> ... </test>        a value may be a property
//     <output> ... </output>
//   </switch>
class FGSwitch : public FGFCSComponent {
 public:
  FGSwitch(FGFCS& fcs, FGXMLElement& element);
  ~FGSwitch() override;
  void Run() override;

 private:
  struct Test {
    std::unique_ptr<FGCondition> condition;
    std::unique_ptr<FGParameter> value;
  };
  std::unique_ptr<FGParameter> default_;
  std::vector<Test> tests_;
};

}  // namespace flightdynamics
