#include <algorithm>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "framework/LookupCurves.h"
#include "systems/FlightControlsSteps.h"

namespace {

constexpr double kFullFlapRad = 0.610865;  // 35 degrees
constexpr double kFlapFraction = 1.637;    // per radian, of full travel
constexpr double kRadToDeg = 57.29579;

// Flap fraction of full travel by lever position: 0, 5, 10, 15 and 35 degrees.
constexpr LookupCurve kFlapLeverCurve = {
    {0.0, 1.0, 2.0, 3.0, 4.0, 4.0, 4.0, 4.0},
    {0.0, 0.142857, 0.28571, 0.42857, 1.0, 1.0, 1.0, 1.0},
};
// Placard speed [kt] by flap fraction.
constexpr LookupCurve kFlapPlacardCurve = {
    {0.0, 0.142857, 0.28571, 0.42857, 1.0, 1.0, 1.0, 1.0},
    {450.0, 200.0, 181.0, 172.0, 158.0, 158.0, 158.0, 158.0},
};

constexpr double kAtTargetRad = 1.7543859649122806e-05;
constexpr double kFlapMinPsi = 800.0;
constexpr double kFlapFullRatePsi = 2500.0;
constexpr double kFlapRatePerPass = 0.00021048;  // rad at full pressure
constexpr double kWeakEdpPsi = 180.0;            // on the ground without the engine pump the drive crawls
constexpr double kFastTravelRad = 0.2967059185325833;  // beyond 17 degrees the drive runs four times as fast
constexpr double kAsymmetryRad = 0.02631578947368421;  // 1.5 degrees
constexpr double kFlapDemandPerRate = 0.0005 / 0.02631;

// Moves one flap toward the target; returns the fluid it uses.
double StepFlap(double& pos, double target, uint8_t failure, double demand_factor, FlightControlsSystemData& fc,
                const FlightControlsInputs& in) {
  if (fc.FCU.FlapAsymmetry || std::fabs(pos - target) <= kAtTargetRad) return 0.0;
  double rate = in.flaps_psi > kFlapMinPsi ? kFlapRatePerPass * std::min(in.flaps_psi / kFlapFullRatePsi, 1.0) : 0.0;
  rate = std::copysign(std::min(rate, std::fabs(target - pos)), target - pos);
  if (in.n1_edp_psi < kWeakEdpPsi && in.is_weight_on_wheels) rate /= 5.0;
  if (failure & 0x01) rate = 0.0;
  if (rate == 0.0) fc.FCU.FlapFault = 1;
  const double demand = std::fabs(rate * kFlapDemandPerRate * demand_factor);
  if (pos > kFastTravelRad) rate *= 4.0;
  const double next = pos + rate;
  pos = (rate > 0.0 && next > target) || (rate < 0.0 && next < target) ? target : next;
  return demand;
}

// The flap's angle while its indication channel is powered; a lost channel
// counts as a fault and an overspeed.
void StepFlapIndication(bool is_valid, double pos, uint8_t& valid, uint8_t& angle_dgr, FCU_data_type& fcu) {
  valid = is_valid ? 1 : 0;
  if (is_valid) {
    angle_dgr = static_cast<uint8_t>(std::clamp(std::trunc(pos * kRadToDeg), 0.0, 255.0));
  } else {
    fcu.FlapFault = 1;
    fcu.FlapOverspeed = 1;
  }
}

bool IsBeyondPlacard(double pos, double ias_kt) { return ias_kt > kFlapPlacardCurve.Evaluate(pos * kFlapFraction); }

}  // namespace

void StepFlaps(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w) {
  if (!in.is_flap_control_powered) return;  // flaps and indications hold
  w.has_flap_control_load = true;
  auto& fcu = fc.FCU;
  const double target = kFlapLeverCurve.Evaluate(fc.sensors.FlapsInput) * kFullFlapRad;
  fcu.FlapFault = fcu.FlapAsymmetry;
  fcu.FlapOverspeed = 0;

  double left = fc.out.FlapL_pos;
  double demand = StepFlap(left, target, fc.failures.induced_flapL_failure, 125.0, fc, in);
  fc.out.FlapL_pos = static_cast<float>(left);
  uint8_t valid = 0, angle = fcu.FlapAngleL_dgr;
  StepFlapIndication(in.is_flap_ind_left_powered, left, valid, angle, fcu);
  fcu.FlapIndL_valid = valid;
  fcu.FlapAngleL_dgr = angle;
  if (IsBeyondPlacard(left, in.adc0_ias_kt)) fcu.FlapOverspeed = 1;

  double right = fc.out.FlapR_pos;
  demand += StepFlap(right, target, fc.failures.induced_flapR_failure, 1.0, fc, in);
  fc.out.FlapR_pos = static_cast<float>(right);
  angle = fcu.FlapAngleR_dgr;
  StepFlapIndication(in.is_flap_ind_right_powered, right, valid, angle, fcu);
  fcu.FlapIndR_valid = valid;
  fcu.FlapAngleR_dgr = angle;

  if (std::fabs(left - right) > kAsymmetryRad) fcu.FlapAsymmetry = 1;

  // A test driver sets the lever through the override value, which otherwise
  // mirrors the lever.
  if (fc.QTGFlightControls && std::isfinite(fc.FSI_flaps_pos_override) && fc.FSI_flaps_pos_override >= 0.0 &&
      fc.FSI_flaps_pos_override < 256.0)
    fc.sensors.FlapsInput = static_cast<uint8_t>(fc.FSI_flaps_pos_override);
  fc.FSI_flaps_pos_override = fc.sensors.FlapsInput;

  fc.out.FlapsPos_cmd = static_cast<float>((left + right) / 2.0 * kFlapFraction);
  w.has_flaps_return = true;
  w.flaps_return = demand;
  if (IsBeyondPlacard(right, in.adc1_ias_kt)) fcu.FlapOverspeed = 1;
}
