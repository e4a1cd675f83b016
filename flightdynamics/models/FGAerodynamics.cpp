#include "flightdynamics/models/FGAerodynamics.h"

#include <cmath>
#include <optional>
#include <string>

#include "flightdynamics/input_output/FGUnitConverter.h"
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
      child->CheckChildren({"function"}, "<axis> \"" + axis_name + "\"");
      for (FGXMLElement* f = child->FindElement("function"); f; f = child->FindNextElement("function")) {
        axes_[axis].push_back(std::make_unique<FGFunction>(*PropertyManager, *f));
      }
    } else if (name == "alphalimits") {
      ReadAngleLimits(*child, alpha_clmin_rad_, alpha_clmax_rad_);
    } else if (name == "hysteresis_limits") {
      ReadAngleLimits(*child, alpha_hyst_min_rad_, alpha_hyst_max_rad_);
    } else if (name != "property" && name != "description") {
      child->ThrowError("unknown element <" + name + "> in <aerodynamics>");
    }
  }
}

void FGAerodynamics::ReadAngleLimits(FGXMLElement& element, double& min_rad, double& max_rad) {
  // <alphalimits unit="DEG"> <min> -10 </min> <max> 16 </max> </alphalimits>
  std::string unit = element.GetAttributeValue("unit");
  auto read = [&](const char* name) {
    double value = element.FindElementValueAsNumber(name);
    if (unit.empty()) return value;
    std::optional<double> rad = FGUnitConverter::Convert(value, unit, "RAD");
    if (!rad) element.ThrowError("unit \"" + unit + "\" of <" + element.GetName() + "> is not an angle");
    return *rad;
  };
  min_rad = read("min");
  max_rad = read("max");
  if (!(max_rad > min_rad)) element.ThrowError("<" + element.GetName() + "> needs its <max> above its <min>");
}

bool FGAerodynamics::Run(bool) {
  UpdateQbarArea();
  // The stall warning rises from 0 at 85 % of the lift's limit angle; the
  // hysteresis flag sets above its upper angle and clears below its lower one.
  impending_stall_ = alpha_clmax_rad_ != 0.0 && in.Alpha > 0.85 * alpha_clmax_rad_
                         ? 10.0 * (in.Alpha / alpha_clmax_rad_ - 0.85)
                         : 0.0;
  if (alpha_hyst_max_rad_ != 0.0 || alpha_hyst_min_rad_ != 0.0) {
    if (in.Alpha > alpha_hyst_max_rad_) {
      stall_hyst_ = 1.0;
    } else if (in.Alpha < alpha_hyst_min_rad_) {
      stall_hyst_ = 0.0;
    }
  }
  double sums[kNumAxes] = {};
  for (int i = 0; i < kNumAxes; ++i) {
    for (const auto& f : axes_[i]) sums[i] += f->GetValue();
  }
  wind_forces_ = FGColumnVector3(sums[kDrag], sums[kSide], sums[kLift]);
  FGColumnVector3 wind(-sums[kDrag], sums[kSide], -sums[kLift]);
  const FGMatrix33 Tw2b = GetTw2b(in.Alpha, in.Beta);
  FGColumnVector3 at_rp = Tw2b * wind + FGColumnVector3(sums[kX], sums[kY], sums[kZ]);
  forces_ = at_rp;
  // The lift of the whole force, however the definition gave its axes.
  lift_lbs_ = -(Tw2b.Transposed() * at_rp)(3);
  moments_ = FGColumnVector3(sums[kRoll], sums[kPitch], sums[kYaw]) + CrossProduct(in.CGtoRP, at_rp);
  double cl = qbar_area_ != 0.0 ? sums[kLift] / qbar_area_ : 0.0;
  cl_squared_ = cl * cl;
  return false;
}

double FGAerodynamics::GetNlf() const { return std::abs(in.Weight) > 1.0 ? lift_lbs_ / in.Weight : 0.0; }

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
  ties_.Tie("forces/load-factor", this, &A::GetNlf);
  ties_.Tie("aero/qbar-area", this, &A::GetQbarArea);
  ties_.Tie("aero/cl-squared", this, &A::GetClSquared);
  ties_.Tie("aero/alpha-max-rad", this, &A::GetAlphaCLMax);
  ties_.Tie("aero/alpha-min-rad", this, &A::GetAlphaCLMin);
  ties_.Tie("aero/stall-hyst-norm", this, &A::GetHysteresisParm);
  ties_.Tie("systems/stall-warn-norm", this, &A::GetStallWarn);
}

}  // namespace flightdynamics
