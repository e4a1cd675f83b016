#include "flightdynamics/models/propulsion/FGThruster.h"

#include <cmath>
#include <sstream>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGMassBalance.h"

namespace flightdynamics {

FGThruster::FGThruster(FGFDMExec* executive, FGXMLElement& element, int engine_number)
    : FDMExec(executive),
      PropertyManager(executive->GetPropertyManager()),
      EngineNum(engine_number),
      ties_(executive->GetPropertyManager()) {
  Name = element.GetAttributeValue("name");
  if (FGXMLElement* placement = element.GetParent()) {
    if (FGXMLElement* location = placement->FindElement("location")) vXYZn = location->GetTripletConvertTo("IN");
    if (FGXMLElement* orient = placement->FindElement("orient")) {
      FGColumnVector3 a = orient->GetTripletConvertTo("RAD");
      // Roll about x, then pitch about y, then yaw about z: thruster to body.
      double cr = std::cos(a(1)), sr = std::sin(a(1)), cp = std::cos(a(2)), sp = std::sin(a(2));
      double cy = std::cos(a(3)), sy = std::sin(a(3));
      FGMatrix33 roll(1, 0, 0, 0, cr, -sr, 0, sr, cr);
      FGMatrix33 pitch(cp, 0, sp, 0, 1, 0, -sp, 0, cp);
      FGMatrix33 yaw(cy, -sy, 0, sy, cy, 0, 0, 0, 1);
      mT = yaw * pitch * roll;
    }
  }
  vActingXYZn = vXYZn;
  ties_.Tie("propulsion/engine[" + std::to_string(engine_number) + "]/thruster-thrust-lbs", this,
            &FGThruster::GetThrust);
}

FGThruster::~FGThruster() = default;

double FGThruster::Calculate(double input) {
  Thrust = input;
  vFn = FGColumnVector3(Thrust, 0.0, 0.0);
  return Thrust;
}

FGColumnVector3 FGThruster::GetMoments(const FGColumnVector3& cg_in) const {
  FGColumnVector3 r = FGMassBalance::StructuralToBody(vActingXYZn, cg_in);
  return CrossProduct(r, GetBodyForces()) + mT * vMn;
}

std::string FGThruster::GetThrusterLabels(int id, const std::string&) const {
  return Name + "_Thrust[" + std::to_string(id) + "]";
}

std::string FGThruster::GetThrusterValues(int, const std::string&) const {
  std::ostringstream text;
  text << Thrust;
  return text.str();
}

}  // namespace flightdynamics
