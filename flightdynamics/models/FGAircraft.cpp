#include "flightdynamics/models/FGAircraft.h"

#include <string_view>

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGAircraft::FGAircraft(FGFDMExec* executive) : FGModel(executive, "Aircraft"), ties_(PropertyManager) { bind(); }

FGAircraft::~FGAircraft() = default;

void FGAircraft::Load(FGXMLElement& metrics) {
  // Areas and lengths scale every coefficient: a negative one would turn lift
  // into its opposite without a word.
  auto read = [&metrics](const char* name, const char* unit, double& member) {
    FGXMLElement* element = metrics.FindElement(name);
    if (!element) return;
    member = element->GetDataAsNumberConvertTo(unit);
    if (member < 0.0 && std::string_view(name) != "wing_incidence") {
      element->ThrowError("<" + std::string(name) + "> cannot be negative");
    }
  };
  metrics.CheckChildren({"wingarea", "wingspan", "chord", "wing_incidence", "htailarea", "htailarm", "vtailarea",
                         "vtailarm", "location", "property"},
                        "<metrics>");
  read("wingarea", "FT2", wing_area_ft2_);
  read("wingspan", "FT", wing_span_ft_);
  read("chord", "FT", cbar_ft_);
  read("wing_incidence", "RAD", wing_incidence_rad_);
  read("htailarea", "FT2", htail_area_ft2_);
  read("htailarm", "FT", htail_arm_ft_);
  read("vtailarea", "FT2", vtail_area_ft2_);
  read("vtailarm", "FT", vtail_arm_ft_);
  for (FGXMLElement* location = metrics.FindElement("location"); location;
       location = metrics.FindNextElement("location")) {
    std::string name = location->GetAttributeValue("name");
    FGColumnVector3 v = location->GetTripletConvertTo("IN");
    if (name == "AERORP") {
      aerorp_in_ = v;
    } else if (name == "EYEPOINT") {
      eyepoint_in_ = v;
    } else if (name == "VRP") {
      vrp_in_ = v;
    } else {
      location->ThrowError("unknown location \"" + name + "\" in <metrics>");
    }
  }
}

bool FGAircraft::Run(bool) {
  forces_ = in.AeroForce + in.PropForce + in.GroundForce + in.ExternalForce + in.StandInForce;
  moments_ = in.AeroMoment + in.PropMoment + in.GroundMoment + in.ExternalMoment + in.StandInMoment;
  body_accel_ = in.Mass > 0.0 ? forces_ / in.Mass : FGColumnVector3();
  return false;
}

void FGAircraft::bind() {
  using A = FGAircraft;
  using Indexed = double (A::*)(int) const;
  using IndexedSet = void (A::*)(int, double);
  ties_.Tie("metrics/Sw-sqft", this, &A::GetWingArea);
  ties_.Tie("metrics/bw-ft", this, &A::GetWingSpan);
  ties_.Tie("metrics/cbarw-ft", this, &A::Getcbar);
  ties_.Tie("metrics/iw-rad", this, &A::GetWingIncidence);
  ties_.Tie("metrics/Sh-sqft", this, &A::GetHTailArea);
  ties_.Tie("metrics/lh-ft", this, &A::GetHTailArm);
  ties_.Tie("metrics/Sv-sqft", this, &A::GetVTailArea);
  ties_.Tie("metrics/lv-ft", this, &A::GetVTailArm);
  const char* const axes[] = {"x", "y", "z"};
  for (int i = 1; i <= 3; ++i) {
    std::string axis = axes[i - 1];
    ties_.Tie("metrics/aero-rp-" + axis + "-in", this, i, static_cast<Indexed>(&A::GetXYZrp),
              static_cast<IndexedSet>(&A::SetXYZrp));
    ties_.Tie("metrics/eyepoint-" + axis + "-in", this, i, static_cast<Indexed>(&A::GetXYZep),
              static_cast<IndexedSet>(&A::SetXYZep));
    ties_.Tie("metrics/visualrefpoint-" + axis + "-in", this, i, static_cast<Indexed>(&A::GetXYZvrp));
    ties_.Tie("accelerations/a-body-" + axis + "-ft_sec2", this, i, static_cast<Indexed>(&A::GetBodyAccel));
  }
  const char* const force_names[] = {"forces/fbx-total-lbs", "forces/fby-total-lbs", "forces/fbz-total-lbs"};
  const char* const moment_names[] = {"moments/l-total-lbsft", "moments/m-total-lbsft", "moments/n-total-lbsft"};
  for (int i = 1; i <= 3; ++i) {
    ties_.Tie(force_names[i - 1], this, i, static_cast<Indexed>(&A::GetForces));
    ties_.Tie(moment_names[i - 1], this, i, static_cast<Indexed>(&A::GetMoments));
  }
}

}  // namespace flightdynamics
