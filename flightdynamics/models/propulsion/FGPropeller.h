#pragma once
#include "flightdynamics/models/propulsion/FGThruster.h"

namespace flightdynamics {

// The propeller thruster: so far only what an engine hands it every step --
// the pitch advance (0..1), the feather and reverse commands and the reverse
// coefficient. Its blade and rotation model, file reading and registration
// as the "propeller" thruster type come with the propeller model.
class FGPropeller : public FGThruster {
 public:
  FGPropeller(FGFDMExec* executive, FGXMLElement& element, int engine_number)
      : FGThruster(executive, element, engine_number) {
    Type = ttPropeller;
  }

  void SetAdvance(double advance) { Advance = advance; }
  double GetAdvance() const { return Advance; }
  void SetFeather(bool feather) { Feathered = feather; }
  bool GetFeather() const { return Feathered; }
  void SetReverse(bool reverse) { Reversed = reverse; }
  bool GetReverse() const { return Reversed; }
  void SetReverseCoef(double coefficient) { Reverse_coef = coefficient; }
  double GetReverseCoef() const { return Reverse_coef; }

 protected:
  double Advance = 0.0;
  bool Feathered = false;
  bool Reversed = false;
  double Reverse_coef = 0.0;
};

}  // namespace flightdynamics
