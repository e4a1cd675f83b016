#include "flightdynamics/models/FGMassBalance.h"

#include "flightdynamics/input_output/FGUnitConverter.h"
#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

namespace {

// Weights are pounds of mass; the same factor the definition's units use.
const double kSlugPerLb = *FGUnitConverter::Convert(1.0, "LBS", "SLUG");

// Inertia of a point mass `m` at body-axis offset `r`: m (|r|^2 I - r r^T).
FGMatrix33 PointInertia(double m, const FGColumnVector3& r) {
  double x = r(1), y = r(2), z = r(3);
  return FGMatrix33(y * y + z * z, -x * y, -x * z, -x * y, x * x + z * z, -y * z, -x * z, -y * z, x * x + y * y) * m;
}

}  // namespace

FGMassBalance::FGMassBalance(FGFDMExec* executive)
    : FGModel(executive, "MassBalance"), ties_(PropertyManager) {
  bind();
}

FGMassBalance::~FGMassBalance() = default;

FGColumnVector3 FGMassBalance::StructuralToBody(const FGColumnVector3& location_in, const FGColumnVector3& cg_in) {
  // Structural x aft, z up; body x forward, z down.
  return FGColumnVector3(cg_in(1) - location_in(1), location_in(2) - cg_in(2), cg_in(3) - location_in(3)) / 12.0;
}

void FGMassBalance::Load(FGXMLElement& element) {
  element.CheckChildren({"ixx", "iyy", "izz", "ixy", "ixz", "iyz", "emptywt", "location", "pointmass", "property"},
                        "<mass_balance>");
  auto inertia = [&element](const char* name) {
    return element.FindElement(name) ? element.FindElementValueAsNumberConvertTo(name, "SLUG*FT2") : 0.0;
  };
  double ixx = inertia("ixx"), iyy = inertia("iyy"), izz = inertia("izz");
  double ixy = inertia("ixy"), ixz = inertia("ixz"), iyz = inertia("iyz");
  for (const char* name : {"ixx", "iyy", "izz"}) {
    FGXMLElement* moment = element.FindElement(name);
    if (!moment) element.ThrowError("<mass_balance> has no <" + std::string(name) + ">");
    if (!(inertia(name) > 0.0)) moment->ThrowError("<" + std::string(name) + "> must be above 0");
  }
  // The file's products of inertia are the negated integrals (-sum x y dm,
  // in structural axes) unless the attribute says they are the plain ones.
  std::string negated = element.GetAttributeValue("negated_crossproduct_inertia");
  if (negated == "false") {
    ixy = -ixy;
    ixz = -ixz;
    iyz = -iyz;
  } else if (!negated.empty() && negated != "true") {
    element.ThrowError("negated_crossproduct_inertia=\"" + negated + "\" is neither true nor false");
  }
  // Structural x and z point opposite to body x and z, so the x-z product
  // keeps its sign in body axes and the other two change theirs.
  empty_J_ = FGMatrix33(ixx, -ixy, ixz, -ixy, iyy, -iyz, ixz, -iyz, izz);
  if (!element.FindElement("emptywt")) element.ThrowError("<mass_balance> has no <emptywt>");
  empty_weight_lbs_ = element.FindElementValueAsNumberConvertTo("emptywt", "LBS");
  if (!(empty_weight_lbs_ > 0.0)) element.FindElement("emptywt")->ThrowError("the empty weight must be positive");
  for (FGXMLElement* location = element.FindElement("location"); location;
       location = element.FindNextElement("location")) {
    if (location->GetAttributeValue("name") == "CG") empty_cg_in_ = location->GetTripletConvertTo("IN");
  }
  for (FGXMLElement* pm = element.FindElement("pointmass"); pm; pm = element.FindNextElement("pointmass")) {
    PointMass point;
    point.name = pm->GetAttributeValue("name");
    pm->CheckChildren({"weight", "location"}, "<pointmass> \"" + point.name + "\"");
    point.mass.weight_lbs = pm->FindElementValueAsNumberConvertTo("weight", "LBS");
    if (point.mass.weight_lbs < 0.0) pm->FindElement("weight")->ThrowError("a point mass cannot weigh less than 0");
    FGXMLElement* location = pm->FindElement("location");
    if (!location) pm->ThrowError("<pointmass> has no <location>");
    point.mass.location_in = location->GetTripletConvertTo("IN");
    point_masses_.push_back(point);
  }
  for (unsigned i = 0; i < point_masses_.size(); ++i) {
    int index = static_cast<int>(i);
    ties_.Tie("inertia/pointmass-weight-lbs[" + std::to_string(i) + "]", this, index,
              &FGMassBalance::GetPointMassWeight, &FGMassBalance::SetPointMassWeight);
  }
  Run(true);
}

bool FGMassBalance::Run(bool) {
  // Sums about the structural origin first; the centre of gravity follows
  // from them and the inertia is then shifted onto it.
  double weight = empty_weight_lbs_;
  FGColumnVector3 moment = empty_cg_in_ * empty_weight_lbs_;
  auto add = [&](const Mass& m) {
    weight += m.weight_lbs;
    moment += m.location_in * m.weight_lbs;
  };
  for (const PointMass& p : point_masses_) add(p.mass);
  for (const Mass& t : in.Tanks) add(t);
  weight_lbs_ = weight;
  mass_slug_ = weight * kSlugPerLb;
  cg_in_ = weight > 0.0 ? moment / weight : empty_cg_in_;

  FGMatrix33 J = empty_J_ + PointInertia(empty_weight_lbs_ * kSlugPerLb, StructuralToBody(empty_cg_in_, cg_in_));
  for (const PointMass& p : point_masses_) {
    J = J + PointInertia(p.mass.weight_lbs * kSlugPerLb, StructuralToBody(p.mass.location_in, cg_in_));
  }
  for (const Mass& t : in.Tanks) {
    J = J + PointInertia(t.weight_lbs * kSlugPerLb, StructuralToBody(t.location_in, cg_in_));
  }
  J_ = J;
  Jinv_ = J.Inverse();
  return false;
}

void FGMassBalance::bind() {
  using M = FGMassBalance;
  ties_.Tie("inertia/mass-slugs", this, &M::GetMass);
  ties_.Tie("inertia/weight-lbs", this, &M::GetWeight);
  ties_.Tie("inertia/empty-weight-lbs", this, &M::GetEmptyWeight, &M::SetEmptyWeight);
  ties_.Tie("inertia/cg-x-in", this, 1, static_cast<double (M::*)(int) const>(&M::GetXYZcg));
  ties_.Tie("inertia/cg-y-in", this, 2, static_cast<double (M::*)(int) const>(&M::GetXYZcg));
  ties_.Tie("inertia/cg-z-in", this, 3, static_cast<double (M::*)(int) const>(&M::GetXYZcg));
  ties_.Tie("inertia/ixx-slugs_ft2", this, 1, static_cast<double (M::*)(int) const>(&M::GetJ));
  ties_.Tie("inertia/iyy-slugs_ft2", this, 2, static_cast<double (M::*)(int) const>(&M::GetJ));
  ties_.Tie("inertia/izz-slugs_ft2", this, 3, static_cast<double (M::*)(int) const>(&M::GetJ));
  ties_.Tie("inertia/ixz-slugs_ft2", this, &M::GetIxz);
}

}  // namespace flightdynamics
