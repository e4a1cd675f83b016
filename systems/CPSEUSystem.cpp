#include "systems/CPSEUSystem.h"

#include <atomic>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"

namespace {

// Draw of the unit on each of its two supply breakers (0..255 of the rating).
constexpr uint8_t kWowLoad = 127;

// Take-off power: both engines above these torque [%] and lever [deg] values.
constexpr double kTakeoffTorquePct = 50.0;
constexpr double kTakeoffLeverDgr = 50.0;

// The safe take-off configuration.
constexpr uint8_t kMaxSpoilerInd = 45;  // of 255
constexpr uint8_t kMinFlapDgr = 3;
constexpr uint8_t kMaxFlapDgr = 20;
constexpr uint8_t kConditionLeverMax = 4;  // 1020 rpm
constexpr double kMinElevatorTrim = -0.0707;
constexpr double kMaxElevatorTrim = 0.3017;

}  // namespace

CPSEUSystem::CPSEUSystem(CProp* registry)
    : BlockSystem(registry, 4),
      electrics_(GetElectricalSystemData(registry)),
      fde_(GetFDESystemData(registry)),
      flight_controls_(GetFlightControlsSystemData(registry)),
      fadec_(GetFADECSystemData(registry)),
      nav_(GetNavSystemData(registry)) {
  constructed = 1;
}

void CPSEUSystem::Update() {
  if (!block_ || !electrics_ || !fde_ || !flight_controls_ || !fadec_) return;
  const Inputs in = GatherInputs();
  UpdateWeightOnWheels(in);
  UpdateTakeoffWarning(in);
}

CPSEUSystem::Inputs CPSEUSystem::GatherInputs() const {
  const auto& dc = electrics_->CBs.LeftDC;
  Inputs in{};
  in.is_wow_powered = dc[6][5].powered || dc[6][6].powered;
  in.is_warning_powered = dc[10][5].powered != 0;
  in.contact_left = fde_->gearContactL;
  in.contact_right = fde_->gearContactR;
  in.contact_nose = fde_->gearContactC;
  // The reposition state is the bridge and host connector's handshake byte.
  in.is_repositioning = std::atomic_ref<uint8_t>(fde_->commendReposition).load(std::memory_order_relaxed) != 0;
  for (int e = 0; e < 2; ++e) {
    const FADEC_engines_type& engine = fadec_->FADEC_engines[e];
    in.prop_trq[e] = engine.sensors.prop_trq;
    in.PL_in_dgr[e] = engine.PL_in_dgr;
    in.CL_in_pos[e] = engine.CL_in_pos;
  }
  const FCECU_data_type& fcecu = flight_controls_->FCECU;
  in.spoiler_ind[0] = fcecu.SpoilerLI_ind;
  in.spoiler_ind[1] = fcecu.SpoilerLO_ind;
  in.spoiler_ind[2] = fcecu.SpoilerRI_ind;
  in.spoiler_ind[3] = fcecu.SpoilerRO_ind;
  in.flap_dgr = flight_controls_->FCU.FlapAngleL_dgr;
  in.elevator_trim = flight_controls_->out.ElevatorTrim_cmd;
  in.park_brake = flight_controls_->out.ParkBrakeSet;
  in.is_test_switch_on = block_->controls.to_warn_switch != 0;
  return in;
}

void CPSEUSystem::UpdateWeightOnWheels(const Inputs& in) {
  if (in.is_wow_powered) {
    electrics_->CBs.LeftDC[6][5].load = kWowLoad;
    electrics_->CBs.LeftDC[6][6].load = kWowLoad;
    ReadWowSensors(in);
    DebounceWow(in);
  }
  // Without power the sensors and the output keep their last values.
  block_->outputs.unpowered = in.is_wow_powered ? 0 : 1;
}

void CPSEUSystem::ReadWowSensors(const Inputs& in) {
  block_->sensors.WOW_C = in.contact_nose;
  block_->sensors.WOW_L = in.contact_left;
  block_->sensors.WOW_R = in.contact_right;
}

// Touchdown needs both main gears for 17 passes, lift-off either gear off for
// 33; any pass where the contacts agree with the output restarts the count, so
// a bounce never half-counts. The nose gear plays no part.
void CPSEUSystem::DebounceWow(const Inputs& in) {
  PSEUOutputsType& out = block_->outputs;
  const bool on_both_mains = in.contact_left && in.contact_right;
  // The count starts afresh when the output changes, so a gear leaving the
  // ground on the very pass after touchdown still needs the full 33 passes.
  if (on_both_mains && !out.WOW) {
    if (++wow_counter_ > kTouchdownPasses) {
      out.WOW = 1;
      wow_counter_ = 0;
    }
  } else if (!on_both_mains && out.WOW) {
    if (++wow_counter_ > kLiftOffPasses) {
      out.WOW = 0;
      wow_counter_ = 0;
    }
  } else {
    wow_counter_ = 0;
  }
  // A reposition places the aircraft: no debounce for a jump in position.
  if (in.is_repositioning) out.WOW = on_both_mains ? 1 : 0;
}

void CPSEUSystem::UpdateTakeoffWarning(const Inputs& in) {
  PSEUOutputsType& out = block_->outputs;
  out.takeoff_warning = 0;
  if (!in.is_warning_powered || !out.WOW) return;

  const bool is_takeoff_power = in.prop_trq[0] > kTakeoffTorquePct && in.prop_trq[1] > kTakeoffTorquePct &&
                                in.PL_in_dgr[0] > kTakeoffLeverDgr && in.PL_in_dgr[1] > kTakeoffLeverDgr;
  if (!is_takeoff_power && !in.is_test_switch_on) return;

  bool is_safe = true;
  for (uint8_t ind : in.spoiler_ind) is_safe = is_safe && ind <= kMaxSpoilerInd;
  is_safe = is_safe && in.flap_dgr >= kMinFlapDgr && in.flap_dgr <= kMaxFlapDgr;
  is_safe = is_safe && in.CL_in_pos[0] == kConditionLeverMax && in.CL_in_pos[1] == kConditionLeverMax;
  is_safe = is_safe && in.elevator_trim >= kMinElevatorTrim && in.elevator_trim <= kMaxElevatorTrim;
  is_safe = is_safe && in.park_brake == 0;
  if (!is_safe) out.takeoff_warning = 1;
}
