#include "flightdynamics/models/FGAerodynamics.h"

#include <cmath>
#include <string>

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/math/FGFunction.h"

namespace flightdynamics {

namespace {

const char* const kAxisNames[] = {"DRAG", "SIDE", "LIFT", "X", "Y", "Z", "ROLL", "PITCH", "YAW"};

}  // namespace

FGAerodynamics::FGAerodynamics(FGFDMExec* executive) : FGModel(executive, "Aerodynamics"), ties_(PropertyManager) {
  bind();
}

FGAerodynamics::~FGAerodynamics() = default;

FGMatrix33 FGAerodynamics::GetTw2b(double alpha_rad, double beta_rad) {
  double ca = std::cos(alpha_rad), sa = std::sin(alpha_rad);
  double cb = std::cos(beta_rad), sb = std::sin(beta_rad);
  return FGMatrix33(ca * cb, -ca * sb, -sa, sb, cb, 0.0, sa * cb, -sa * sb, ca);
}

void FGAerodynamics::Load(FGXMLElement& element) {
  for (FGXMLElement* child = element.GetElement(0); child; child = element.GetNextElement()) {
    const std::string& name = child->GetName();
    if (name == "function") {
      helpers_.push_back(std::make_unique<FGFunction>(*PropertyManager, *child));
    } else if (name == "axis") {
      std::string axis_name = child->GetAttributeValue("name");
      int axis = -1;
      for (int i = 0; i < kNumAxes; ++i) {
        if (axis_name == kAxisNames[i]) axis = i;
      }
      if (axis < 0) child->ThrowError("unknown axis \"" + axis_name + "\"");
      for (FGXMLElement* f = child->FindElement("function"); f; f = child->FindNextElement("function")) {
        axes_[axis].push_back(std::make_unique<FGFunction>(*PropertyManager, *f));
      }
    } else if (name != "alphalimits" && name != "hysteresis_limits" && name != "description" &&
               name != "documentation") {
      child->ThrowError("unknown element <" + name + "> in <aerodynamics>");
    }
  }
}

bool FGAerodynamics::Run(bool) {
  double sums[kNumAxes] = {};
  for (int i = 0; i < kNumAxes; ++i) {
    for (const auto& f : axes_[i]) sums[i] += f->GetValue();
  }
  wind_forces_ = FGColumnVector3(sums[kDrag], sums[kSide], sums[kLift]);
  FGColumnVector3 wind(-sums[kDrag], sums[kSide], -sums[kLift]);
  FGColumnVector3 at_rp = GetTw2b(in.Alpha, in.Beta) * wind + FGColumnVector3(sums[kX], sums[kY], sums[kZ]);
  forces_ = at_rp;
  moments_ = FGColumnVector3(sums[kRoll], sums[kPitch], sums[kYaw]) + CrossProduct(in.CGtoRP, at_rp);
  return false;
}

double FGAerodynamics::GetLoD() const {
  return wind_forces_(1) != 0.0 ? wind_forces_(3) / wind_forces_(1) : 0.0;
}

void FGAerodynamics::bind() {
  using A = FGAerodynamics;
  using Indexed = double (A::*)(int) const;
  const char* const forces[] = {"forces/fbx-aero-lbs", "forces/fby-aero-lbs", "forces/fbz-aero-lbs"};
  const char* const moments[] = {"moments/l-aero-lbsft", "moments/m-aero-lbsft", "moments/n-aero-lbsft"};
  const char* const wind[] = {"forces/fwx-aero-lbs", "forces/fwy-aero-lbs", "forces/fwz-aero-lbs"};
  for (int i = 1; i <= 3; ++i) {
    ties_.Tie(forces[i - 1], this, i, static_cast<Indexed>(&A::GetForces));
    ties_.Tie(moments[i - 1], this, i, static_cast<Indexed>(&A::GetMoments));
    ties_.Tie(wind[i - 1], this, i, static_cast<Indexed>(&A::GetvFw));
  }
  ties_.Tie("forces/lod-norm", this, &A::GetLoD);
}

}  // namespace flightdynamics
