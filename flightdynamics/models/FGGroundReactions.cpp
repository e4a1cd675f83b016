#include "flightdynamics/models/FGGroundReactions.h"

#include <algorithm>
#include <cmath>

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGMassBalance.h"

namespace flightdynamics {

FGGroundReactions::FGGroundReactions(FGFDMExec* executive)
    : FGModel(executive, "GroundReactions"), ties_(PropertyManager) {
  bind();
}

FGGroundReactions::~FGGroundReactions() = default;

void FGGroundReactions::Load(FGXMLElement& element) {
  for (FGXMLElement* child = element.GetElement(0); child; child = element.GetNextElement()) {
    if (child->GetName() == "property") continue;  // declared by the loader
    if (child->GetName() != "contact") {
      child->ThrowError("unknown element <" + child->GetName() + "> in <ground_reactions>");
    }
    units_.push_back(std::make_unique<FGLGear>(*PropertyManager, *child, static_cast<int>(units_.size())));
  }
}

bool FGGroundReactions::Run(bool) {
  forces_ = FGColumnVector3();
  moments_ = FGColumnVector3();
  for (auto& unit : units_) {
    forces_ += unit->GetBodyForces(in);
    moments_ += unit->GetMoments();
  }
  return false;
}

bool FGGroundReactions::GetWOW() const {
  for (const auto& unit : units_) {
    if (unit->GetWOW()) return true;
  }
  return false;
}

bool FGGroundReactions::FindStaticRest(double weight_lbs, const FGColumnVector3& cg_in, double& height_ft,
                                       double& pitch_rad) const {
  struct Spring {
    double x_ft, z_ft;  // body axes: forward and down from the centre of gravity
    const FGLGear* unit;
    bool is_wheel;
  };
  std::vector<Spring> springs;
  for (const auto& unit : units_) {
    if (unit->IsRetractable() && !unit->GetGearUnitDown()) continue;
    FGColumnVector3 r = FGMassBalance::StructuralToBody(unit->GetLocation(), cg_in);
    springs.push_back({r(1), r(3), unit.get(), unit->GetContactType() == FGLGear::ContactType::kBogey});
  }
  if (springs.empty() || !(weight_lbs > 0.0) || !std::isfinite(weight_lbs)) return false;

  // The springs' lift less the weight, and their pitching moment, with the
  // centre of gravity h above the ground at pitch theta; a unit pressed in by
  // its depth below the ground pushes straight up with its spring.
  struct Residual {
    double force_lbs, moment_lbsft;
  };
  auto residual = [&](double h, double theta) {
    Residual out{-weight_lbs, 0.0};
    const double s = std::sin(theta), c = std::cos(theta);
    for (const Spring& u : springs) {
      const double depth_ft = u.z_ft * c - u.x_ft * s - h;
      if (depth_ft <= 0.0) continue;
      const double lift_lbs = u.unit->GetSpringForce(depth_ft);
      out.force_lbs += lift_lbs;
      out.moment_lbsft += lift_lbs * (u.x_ft * c + u.z_ft * s);
    }
    return out;
  };

  // Newton's method from level with the wheels (the structure's hard points
  // where there are none) pressed in alike, each taken as its spring's mean
  // stiffness over the first foot; the forces are linear in the height, or
  // piecewise so with a spring table, and nearly so in the pitch, so it takes
  // a few steps.
  const bool has_wheels = std::any_of(springs.begin(), springs.end(), [](const Spring& u) { return u.is_wheel; });
  double k_sum = 0.0, kz_sum = 0.0;
  for (const Spring& u : springs) {
    if (has_wheels && !u.is_wheel) continue;
    const double k_lbs_ft = u.unit->GetSpringForce(1.0);
    k_sum += k_lbs_ft;
    kz_sum += k_lbs_ft * u.z_ft;
  }
  double h = (kz_sum - weight_lbs) / k_sum, theta = 0.0;
  constexpr double kDh_ft = 1e-4, kDtheta_rad = 1e-6;
  for (int i = 0; i < 50; ++i) {
    const Residual r = residual(h, theta);
    if (std::abs(r.force_lbs) < 1e-7 * weight_lbs && std::abs(r.moment_lbsft) < 1e-7 * weight_lbs) {
      if (std::abs(theta) > 0.5) return false;  // resting on its tail or nose: not a stand on the gear
      height_ft = h;
      pitch_rad = theta;
      return true;
    }
    const Residual rh = residual(h + kDh_ft, theta), rt = residual(h, theta + kDtheta_rad);
    const double a = (rh.force_lbs - r.force_lbs) / kDh_ft, b = (rt.force_lbs - r.force_lbs) / kDtheta_rad;
    const double c = (rh.moment_lbsft - r.moment_lbsft) / kDh_ft, d = (rt.moment_lbsft - r.moment_lbsft) / kDtheta_rad;
    const double det = a * d - b * c;
    // A single unit, or units in one line across the aircraft, carry no
    // moment: the pitch stays and only the height is solved.
    double dh, dtheta;
    if (std::abs(det) < 1e-9 * std::abs(a * d) || std::abs(d) < 1e-9) {
      if (a == 0.0) return false;
      dh = -r.force_lbs / a;
      dtheta = 0.0;
    } else {
      dh = -(d * r.force_lbs - b * r.moment_lbsft) / det;
      dtheta = -(a * r.moment_lbsft - c * r.force_lbs) / det;
    }
    h += std::clamp(dh, -1.0, 1.0);
    theta += std::clamp(dtheta, -0.05, 0.05);
  }
  return false;
}

void FGGroundReactions::bind() {
  using G = FGGroundReactions;
  using Indexed = double (G::*)(int) const;
  const char* const forces[] = {"forces/fbx-gear-lbs", "forces/fby-gear-lbs", "forces/fbz-gear-lbs"};
  const char* const moments[] = {"moments/l-gear-lbsft", "moments/m-gear-lbsft", "moments/n-gear-lbsft"};
  for (int i = 1; i <= 3; ++i) {
    ties_.Tie(forces[i - 1], this, i, static_cast<Indexed>(&G::GetForces));
    ties_.Tie(moments[i - 1], this, i, static_cast<Indexed>(&G::GetMoments));
  }
  ties_.Tie("gear/wow", this, &G::GetWOW);
  ties_.Tie("gear/num-units", this, &G::GetNumGearUnits);
}

}  // namespace flightdynamics
