#include <algorithm>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "framework/LookupCurves.h"
#include "systems/FlightControlsSteps.h"

namespace {

// Spoiler deflection by wheel position: none within +-0.2, half at 0.9.
constexpr LookupCurve kRollSpoilerCurve = {
    {-0.9, -0.2, 0.0, 0.2, 0.9, 0.9, 0.9, 0.9},
    {-0.5, 0.0, 0.0, 0.0, 0.5, 0.5, 0.5, 0.5},
};
constexpr double kSpoilerMinPsi = 800.0;
constexpr double kShutOffRetract = 0.75;          // per pass
constexpr double kOutboardMaxSpeedKt = 170.0;     // the outboard pair locks down above this
constexpr double kSpoilerFluidPerPosition = 0.0005;
// Deployed on the ground the panels run out against the airflow over about
// a second, as lift dumpers' actuators do: 1/125 of full travel per 8 ms
// pass. A panel already out further (a roll command) stays where it is.
constexpr double kGroundSpoilerRisePerPass = 1.0 / 125.0;

}  // namespace

void StepSpoilers(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w) {
  auto& out = fc.out;
  const auto& f = fc.failures;
  const double left = std::max(kRollSpoilerCurve.Evaluate(-fc.sensors.Aileron0), 0.0);
  const double right = std::max(-kRollSpoilerCurve.Evaluate(-fc.sensors.Aileron1), 0.0);

  float cmds[4] = {out.Spoilers_LI_cmd, out.Spoilers_LO_cmd, out.Spoilers_RI_cmd, out.Spoilers_RO_cmd};
  const uint8_t failures[4] = {f.induced_spoilerLI_failure, f.induced_spoilerLO_failure, f.induced_spoilerRI_failure,
                               f.induced_spoilerRO_failure};
  const double rolls[4] = {left, left, right, right};
  const double ias_kt[4] = {in.adc0_ias_kt, in.adc0_ias_kt, in.adc1_ias_kt, in.adc1_ias_kt};
  for (int i = 0; i < 4; ++i) {
    if (failures[i]) continue;  // jammed where it is
    const bool is_inboard = i % 2 == 0;
    const double psi = is_inboard ? in.inbd_spoilers_psi : in.outbd_spoilers_psi;
    const bool is_pair_off = is_inboard ? fc.FCECU.spoiler_1_off : fc.FCECU.spoiler_2_off;
    double cmd = cmds[i];
    if (psi <= kSpoilerMinPsi) {
      cmd = 0.0;
    } else if (is_pair_off) {
      cmd *= kShutOffRetract;
    } else {
      cmd = rolls[i];
      if (!is_inboard && ias_kt[i] >= kOutboardMaxSpeedKt) cmd = 0.0;
      if (fc.FCECU.ground_spoilers_deploy) cmd = std::max(cmd, std::min(cmds[i] + kGroundSpoilerRisePerPass, 1.0));
    }
    cmds[i] = static_cast<float>(cmd);
  }
  w.inbd_spoilers_return = (std::fabs(cmds[0]) + std::fabs(cmds[2])) * kSpoilerFluidPerPosition;
  w.outbd_spoilers_return = (std::fabs(cmds[1]) + std::fabs(cmds[3])) * kSpoilerFluidPerPosition;
  for (float& c : cmds) c = std::clamp(c, 0.0f, 1.0f);
  out.Spoilers_LI_cmd = cmds[0];
  out.Spoilers_LO_cmd = cmds[1];
  out.Spoilers_RI_cmd = cmds[2];
  out.Spoilers_RO_cmd = cmds[3];
}
