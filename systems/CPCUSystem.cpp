#include "systems/CPCUSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/OilSystemData.h"
#include "framework/SaturatingCast.h"
#include "systems/COilSystem.h"
#include "systems/FADECBladeCommand.h"
#include "systems/FADECRatings.h"

namespace {

// A breaker cell by grid, row and column.
struct Breaker {
  bool is_left;  // LeftDC, else RightDC
  int row, column;
};

// Per unit (engine 1, engine 2).
constexpr Breaker kUnitPower[2][2] = {{{false, 6, 9}, {true, 6, 9}}, {{true, 6, 10}, {false, 6, 10}}};
constexpr Breaker kAuxPumpControl[2] = {{false, 4, 4}, {true, 4, 14}};
constexpr Breaker kAuxPumpMotor[2] = {{false, 4, 1}, {true, 4, 17}};
constexpr Breaker kGroundRangeLamp[2] = {{true, 5, 6}, {false, 5, 6}};
constexpr uint8_t kUnitPowerLoad = 127;
constexpr uint8_t kAuxPumpMotorLoad = 28;
constexpr uint8_t kGroundRangeLampLoad = 76;

constexpr double kSelfPoweredNhPct = 20.0;  // unit 1; unit 0 at any NH

constexpr double kAutofeatherLeverDgr = 60.0;
constexpr double kArmTorquePct = 50.0;
constexpr double kTriggerTorquePct = 25.0;
constexpr int32_t kTriggerPasses = 86;
constexpr double kUptrimArmExcessTorque = -1000.0;
constexpr int32_t kUptrimOtherTorquePasses = 128;
constexpr double kUptrimOtherTorquePct = 30.0;
constexpr double kUptrimTorquePct = 35.0;
constexpr int kUptrimPropRpm = 816;
constexpr int32_t kAuxPumpRunPasses = 480;
constexpr int32_t kAuxPumpButtonPasses = 3;
constexpr double kFeatherWindowLeverDgr = 33.5;
constexpr double kFeatherWindowTorquePct = 50.0;
constexpr uint8_t kFeatherWindowPasses = 32;

// Blade angles [rad].
constexpr double kFeatheredRad = 1.5184306059759844;   // about 87 degrees
constexpr double kFineDriftRad = 0.3141580564088243;   // about 18 degrees
constexpr double kGroundRangeOnRad = 0.27052499301870986;   // about 15.5 degrees
constexpr double kGroundRangeOffRad = 0.30543144373080144;  // about 17.5 degrees
// Pitch-actuator oil pressures [psi].
constexpr double kFeatherOilLossPsi = 550.0;
constexpr double kFineLagPsi = 800.0;
constexpr double kDriftValvePsi = 200.0;
constexpr double kAuxPumpFeatherDrivePct = 75.0;
// The auxiliary feather pump's small flow moves the blade about 10 degrees a
// second (0.32 degrees a 32-ms pass) once the propeller has slowed. Stepped to
// feather at once, the flight model's blade swept coarse at its full 60
// degrees a second and the windmilling propeller's spin, shed in half a
// second, pushed the aircraft with up to 8,000 lbf.
constexpr double kAuxPumpFeatherStepRad = 0.32 * std::numbers::pi / 180.0;
// The blades' centrifugal twisting moment turns them toward fine and grows
// with the square of the propeller's speed; the pump's small motor gives the
// less flow the harder it has to push. Above this speed the blade moves at
// (this / rpm)^2 of the full rate: at 1,020 rpm about 2.4 degrees a second,
// so that the blade goes coarse only as fast as the propeller sheds its
// spin, which a faster blade turned into up to 2,300 lbf of forward thrust
// (the propeller driven by its own inertia at a working blade angle). From
// flight fine to feather still takes about 7.5 s, inside the pump's 15-s run.
constexpr double kAuxPumpFullRateRpm = 500.0;
constexpr double kNoLagAboveIasKt = 80.0;

constexpr int32_t kOSGNormalRpm = 1060;
// The overspeed governor's valve acts from this far below its setting, as the
// FADEC's limit on the command does.
constexpr int32_t kOsgGoverningMarginRpm = 200;
constexpr int32_t kOSGTestRpm = 850;

// The autofeather test counts down from 1280; its phases, first and last count.
constexpr uint16_t kAfTestPasses = 1280;
constexpr uint16_t kAfTestArmedFirst = 929, kAfTestArmedLast = 1023;
constexpr uint16_t kAfTestPumpLampFirst = 865, kAfTestPumpLampLast = 927;
constexpr uint16_t kAfTestUptrimFirst = 161, kAfTestUptrimLast = 927;
constexpr uint16_t kAfTestEndFirst = 1, kAfTestEndLast = 159;  // disarmed, uptrim off
constexpr bool InPhase(uint16_t c, uint16_t first, uint16_t last) { return c >= first && c <= last; }

// Overspeed-governor test.
constexpr uint16_t kOsgTestPasses = 1920;
constexpr double kOsgFailLeverDgr = 40.0;
constexpr int kOsgFailRpm = 870;
constexpr double kOsgPassLeverDgr = 50.0;
constexpr int kOsgPassLowRpm = 840, kOsgPassHighRpm = 860;

// Autofeather test conditions.
constexpr double kAfTestMaxLeverDgr = 30.0;
constexpr double kAfTestMaxNhPct = 45.0;

electricsCBType& Cell(ElectricalSystemData& e, const Breaker& b) {
  return b.is_left ? e.CBs.LeftDC[b.row][b.column] : e.CBs.RightDC[b.row][b.column];
}

int32_t CountUp(int32_t n) { return n < INT32_MAX ? n + 1 : n; }

}  // namespace

CPCUSystem::CPCUSystem(CProp* registry)
    : BlockSystem(registry, 4),
      electrics_(GetElectricalSystemData(registry)),
      fadec_(GetFADECSystemData(registry)),
      oil_(GetOilSystemData(registry)),
      fde_(GetFDESystemData(registry)) {
  constructed = 1;
}

FADEC_engines_type& CPCUSystem::OwnEngine(const SinglePCUType& u) { return fadec_->FADEC_engines[Own(u)]; }
FADEC_engines_type& CPCUSystem::OtherEngine(const SinglePCUType& u) { return fadec_->FADEC_engines[1 - Own(u)]; }

void CPCUSystem::Update() {
  if (!block_ || !electrics_ || !fadec_ || !oil_ || !fde_) return;
  UpdateUnit(block_->PCUs[0]);
  UpdateUnit(block_->PCUs[1]);
  UpdateAutofeatherTest();
  UpdateOverspeedTest();
  const SinglePCUType& u0 = block_->PCUs[0];
  const SinglePCUType& u1 = block_->PCUs[1];
  block_->AutofeatherSelectLight =
      (u0.autofeather_selected && u1.autofeather_selected) ? electrics_->out.advcau_bright : 0;
  block_->AutofeatherArmLight = (u0.Autofeather_armed && u1.Autofeather_armed) ? 1 : 0;
}

void CPCUSystem::UpdateUnit(SinglePCUType& u) {
  UpdatePower(u);
  // Unpowered, the unit does nothing: the blade and the lamps keep their state.
  if (!u.electricalPowerAvail) return;
  UpdateAutofeather(u);
  UpdateUptrim(u);
  UpdateAuxFeatherPump(u);
  UpdateFeatherLatch(u);
  UpdateBeta(u);
}

void CPCUSystem::UpdatePower(SinglePCUType& u) {
  const int own = Own(u);
  electricsCBType& a = Cell(*electrics_, kUnitPower[own][0]);
  electricsCBType& b = Cell(*electrics_, kUnitPower[own][1]);
  a.load = kUnitPowerLoad;
  b.load = kUnitPowerLoad;
  const double nh_pct = FiniteOr(fde_->engine_Params[own].NH_pct, 0.0);
  // Kept as built: unit 0 runs from its engine's alternator at any NH, even
  // windmilling, while unit 1 needs its engine above 20 %.
  const bool is_engine_powered = own == 0 ? nh_pct != 0.0 : nh_pct > kSelfPoweredNhPct;
  u.electricalPowerAvail = (a.powered != 0 || b.powered != 0 || is_engine_powered) ? 1 : 0;
}

void CPCUSystem::UpdateAutofeather(SinglePCUType& u) {
  SinglePCUType& other = OtherUnit(u);
  FADEC_engines_type& own_engine = OwnEngine(u);
  const FADEC_engines_type& other_engine = OtherEngine(u);
  const double own_pl = own_engine.PL_in_dgr;
  const double other_pl = other_engine.PL_in_dgr;
  const double own_trq = own_engine.sensors.prop_trq;
  const double other_trq = other_engine.sensors.prop_trq;

  if (block_->AutofeatherSelectButtonPressed) {
    u.autofeather_selected = 1;
  } else {
    // Deselecting takes back the take-off power the autofeather asked for.
    if (u.autofeather_selected && own_engine.engine_rating_mode == fadec::kRatingMTOP)
      own_engine.engine_rating_mode = fadec::kRatingNTOP;
    u.autofeather_selected = 0;
    u.Autofeather_armed = 0;
  }
  if (!u.autofeather_selected) {
    u.Autofeather_remote_arm_prohibit = 0;
    u.autofeather_timer = 0;
    u.Autofeather_fail_flag = 0;
  }

  const bool is_prohibited = u.Autofeather_remote_arm_prohibit || other.Autofeather_remote_arm_prohibit;
  if (u.autofeather_selected && own_pl > kAutofeatherLeverDgr && other_pl > kAutofeatherLeverDgr &&
      !is_prohibited && own_trq > kArmTorquePct && other_trq > kArmTorquePct) {
    u.Autofeather_armed = 1;
  } else if (!u.autofeather_selected || own_pl < kAutofeatherLeverDgr || other_pl < kAutofeatherLeverDgr ||
             is_prohibited || (own_trq < kArmTorquePct && other_trq < kArmTorquePct)) {
    u.Autofeather_armed = 0;
  }

  if (u.Autofeather_armed && u.autofeather_timer == 0 && own_trq < kTriggerTorquePct &&
      own_pl > kAutofeatherLeverDgr && !u.Autofeather_fail_flag)
    u.autofeather_timer = 1;
  if (u.autofeather_timer != 0) u.autofeather_timer = CountUp(u.autofeather_timer);

  // The trigger fires once: repeated on every later pass, its feather request
  // would restart the feather pump's run for as long as the lever stays up.
  if (u.autofeather_timer > kTriggerPasses && own_trq < kTriggerTorquePct && u.autofeather_selected &&
      own_pl > kAutofeatherLeverDgr && !other.Autofeather_remote_arm_prohibit && !u.Autofeather_fail_flag) {
    u.Autofeather_fail_flag = 1;
    u.Autofeather_feather_requested_flag = 1;
    u.Autofeather_remote_arm_prohibit = 1;  // the other engine must not feather too
  }
  if (!u.autofeather_selected || (!other.Autofeather_remote_arm_prohibit && own_pl <= kAutofeatherLeverDgr)) {
    u.Autofeather_fail_flag = 0;
    u.autofeather_timer = 0;
  }

  const uint16_t c = block_->AF_test_counter;
  if (InPhase(c, kAfTestArmedFirst, kAfTestArmedLast)) u.Autofeather_armed = 1;
  if (InPhase(c, kAfTestEndFirst, kAfTestEndLast)) u.Autofeather_armed = 0;
}

void CPCUSystem::UpdateUptrim(SinglePCUType& u) {
  SinglePCUType& other = OtherUnit(u);
  const FADEC_engines_type& own_engine = OwnEngine(u);
  const FADEC_engines_type& other_engine = OtherEngine(u);
  const double own_pl = own_engine.PL_in_dgr;
  const double other_pl = other_engine.PL_in_dgr;
  const double own_excess_torque = fde_->engine_Params[Own(u)].excessTorque;

  // Armed by the failing engine: its propeller is being driven by the air,
  // or its autofeather has seen its torque fall. A governed propeller whose
  // engine fails keeps its speed by fining its blade, so the excess torque
  // alone stays small until the blade feathers, and by then the arming ends.
  // Once the autofeather has triggered, its timer runs on until the levers
  // come back: it arms no more, or the uptrim would come back when the
  // feather pump's run ends.
  const bool is_losing_torque = u.autofeather_timer != 0 && !u.Autofeather_fail_flag;
  const bool is_failing = own_excess_torque < kUptrimArmExcessTorque || is_losing_torque;
  if (own_pl > kAutofeatherLeverDgr && other_pl > kAutofeatherLeverDgr &&
      u.other_trq_count > kUptrimOtherTorquePasses && is_failing &&
      own_engine.engine_rating_mode != fadec::kRatingMTOP)
    u.uptrim_armed = 1;
  if (own_pl < kAutofeatherLeverDgr || other_pl < kAutofeatherLeverDgr || u.aux_feather_timer != 0)
    u.uptrim_armed = 0;

  const uint16_t c = block_->AF_test_counter;
  if (u.uptrim_armed) {
    if (own_engine.sensors.prop_trq < kUptrimTorquePct || own_engine.sensors.prop_rpm < kUptrimPropRpm)
      other.outs_.uptrim = 1;
  } else if (c < kAfTestEndLast + 1) {
    other.outs_.uptrim = 0;
  }
  u.other_trq_count = other_engine.sensors.prop_trq > kUptrimOtherTorquePct ? CountUp(u.other_trq_count) : 0;

  if (InPhase(c, kAfTestUptrimFirst, kAfTestUptrimLast)) u.outs_.uptrim = 1;
  if (InPhase(c, kAfTestEndFirst, kAfTestEndLast)) u.outs_.uptrim = 0;
}

void CPCUSystem::UpdateAuxFeatherPump(SinglePCUType& u) {
  const int own = Own(u);
  const bool has_control_power = Cell(*electrics_, kAuxPumpControl[own]).powered != 0;
  electricsCBType& motor = Cell(*electrics_, kAuxPumpMotor[own]);
  const bool is_button_held = u.controls_.featherPumpButtonPressed != 0;

  if (has_control_power) {
    if (u.Autofeather_feather_requested_flag) {
      u.aux_feather_timer = kAuxPumpRunPasses;
      u.Autofeather_feather_requested_flag = 0;
    }
    // The alternate feather button runs the pump only while held, with the
    // condition lever at feather or fuel off.
    if (is_button_held && OwnEngine(u).CL_in_pos <= 1) u.aux_feather_timer = kAuxPumpButtonPasses;
  }
  if (motor.powered) {
    u.aux_feather_timer = u.aux_feather_timer > 0 ? u.aux_feather_timer - 1 : 0;
  } else {
    u.aux_feather_timer = 0;
  }
  motor.load = u.aux_feather_timer != 0 ? kAuxPumpMotorLoad : 0;

  bool is_lit = u.aux_feather_timer != 0 || is_button_held || InPhase(block_->AF_test_counter, kAfTestPumpLampFirst, kAfTestPumpLampLast);
  if (!has_control_power) is_lit = false;
  u.auxFeatherPumpLight = is_lit ? electrics_->out.advcau_bright : 0;
}

void CPCUSystem::UpdateFeatherLatch(SinglePCUType& u) {
  const FADEC_engines_type& e = OwnEngine(u);
  if (e.PL_in_dgr > kFeatherWindowLeverDgr && e.CL_in_pos >= 2 && e.sensors.prop_trq > kFeatherWindowTorquePct &&
      !u.autofeather_selected && u.auxFeatherPumpLight == 0)
    u.feather_window = kFeatherWindowPasses;
  if (u.feather_window != 0) --u.feather_window;
  // The lever pulled to feather shortly after running at power: the blade
  // goes to its reference without the speed governor fining it again.
  if (u.feather_window != 0 && e.int_system_mode > 0 && e.CL_in_pos <= 1) u.feather_latch = 1;
  if (e.int_system_mode == 0) u.feather_latch = 0;
  u.feather_latch_out = u.feather_latch;
}

void CPCUSystem::UpdateBeta(SinglePCUType& u) {
  const int own = Own(u);
  const FluidNode* nodes = oil_->OilSystems[own].nodes;
  const double p_fine = nodes[kOilPitchActFine].Pressure;
  const double p_coarse = nodes[kOilPitchActCoarse].Pressure;
  const double aux_drive_pct = nodes[kOilAuxFeatherPump].DrivePercent;
  const double c = OwnEngine(u).out.blade_cmd;
  double b = u.outs_.real_prop_beta;
  const int32_t osg_rpm = block_->OSG1MinuteTimer != 0 ? kOSGTestRpm : kOSGNormalRpm;
  const bool is_osg_available = oil_->failures_.OSG_failed[own] == 0;
  const FDEEngineParamsData& engine = fde_->engine_Params[own];
  const fadec::GovernedPropeller prop{SaturatingCast<int>(FiniteOr(double{engine.propRPM}, 0.0)),
                                      fadec::GovernorExcessTorque(FiniteOr(double{engine.excessTorque}, 0.0))};

  // The actuator lags more the less oil pressure it has; in flight the blade
  // follows at once.
  double k = std::clamp((kFineLagPsi - p_fine) / 6.0, 1.0, 64.0);
  if (fde_->flightInstrumentData.IAS_kt > kNoLagAboveIasKt) k = 0.0;
  double next;
  if (p_fine < kFeatherOilLossPsi) {
    next = (200.0 * b + kFeatheredRad) / 201.0;  // counterweights drift it to feather
  } else if (aux_drive_pct > kAuxPumpFeatherDrivePct) {
    const double rpm = std::max(static_cast<double>(prop.prop_rpm), kAuxPumpFullRateRpm);
    const double step = kAuxPumpFeatherStepRad * (kAuxPumpFullRateRpm / rpm) * (kAuxPumpFullRateRpm / rpm);
    next = b + std::clamp(kFeatheredRad - b, -step, step);
  } else if (p_fine > kDriftValvePsi && p_coarse < kDriftValvePsi) {
    // Oil on the fine side only: the blade drifts fine whatever the command,
    // and at speed the air ran the propeller to four times its speed. The
    // overspeed governor, a flyweight valve of its own, ports oil to the
    // coarse side as the propeller nears its setting and holds the blade
    // where the propeller turns at that speed.
    next = (100.0 * b + kFineDriftRad) / 101.0;
    if (is_osg_available && prop.prop_rpm > osg_rpm - kOsgGoverningMarginRpm) {
      double from = b;
      next = std::max(next, fadec::GovernBladeAngle(from, osg_rpm, 0.0, 1.0, prop));
    }
  } else {
    next = (k * b + c) / (k + 1.0);
  }
  // The blade goes to the flight model: a value that is not a number is not taken.
  TakeFinite(b, next);
  u.outs_.real_prop_beta = b;

  u.OSG_rpm = osg_rpm;
  u.OSG_available = is_osg_available ? 1 : 0;

  electricsCBType& lamp = Cell(*electrics_, kGroundRangeLamp[own]);
  lamp.load = kGroundRangeLampLoad;
  bool& is_lit = is_ground_range_lit_[own];
  if (b <= kGroundRangeOnRad) is_lit = true;
  if (b >= kGroundRangeOffRad) is_lit = false;
  if (!lamp.powered) is_lit = false;
  u.indications_.prop_groundrange_light =
      (is_lit || electrics_->out.adv_test) ? electrics_->out.advcau_bright : 0;
}

void CPCUSystem::UpdateAutofeatherTest() {
  const FADEC_engines_type& e0 = fadec_->FADEC_engines[0];
  const FADEC_engines_type& e1 = fadec_->FADEC_engines[1];
  uint16_t& c = block_->AF_test_counter;
  const bool is_possible = block_->AutofeatherSelectButtonPressed && e0.CL_in_pos <= 1 && e1.CL_in_pos <= 1 &&
                           e0.PL_in_dgr < kAfTestMaxLeverDgr && e1.PL_in_dgr < kAfTestMaxLeverDgr &&
                           e0.sensors.Nh < kAfTestMaxNhPct && e1.sensors.Nh < kAfTestMaxNhPct;
  if (is_possible) {
    if (!block_->AF_test_performed) {
      c = c == 0 ? kAfTestPasses : static_cast<uint16_t>(c - 1);
      if (c == 0) {
        block_->AF_test_performed = 1;
        block_->AF_test_result = 1;
      }
    }
  } else {
    block_->AF_test_performed = 0;
    block_->AF_test_result = 0;
    c = 0;
  }
  // One ground test at a time.
  if (c != 0 || block_->AF_test_performed) {
    block_->OSG1MinuteTimer = 0;
    block_->OSG_test_performed = 0;
    block_->OSG_test_result = 0;
  }
}

void CPCUSystem::UpdateOverspeedTest() {
  const FADEC_engines_type& e0 = fadec_->FADEC_engines[0];
  const FADEC_engines_type& e1 = fadec_->FADEC_engines[1];
  uint16_t& s = block_->OSG1MinuteTimer;
  if (block_->OSGTestButtonPressed) {
    if (!block_->OSG_test_performed) {
      ++s;
      if (s > kOsgTestPasses) {
        s = kOsgTestPasses;
        block_->OSG_test_performed = 1;
      }
    }
  } else {
    s = 0;
    block_->OSG_test_performed = 0;
    block_->OSG_test_result = 0;
  }
  if (s != 0) {
    const auto is_over = [](const FADEC_engines_type& e) {
      return e.PL_in_dgr > kOsgFailLeverDgr && e.sensors.prop_rpm > kOsgFailRpm;
    };
    const auto is_governed = [](const FADEC_engines_type& e) {
      return e.PL_in_dgr > kOsgPassLeverDgr && e.sensors.prop_rpm >= kOsgPassLowRpm &&
             e.sensors.prop_rpm <= kOsgPassHighRpm;
    };
    if (is_over(e0) || is_over(e1)) {
      block_->OSG_test_result = 2;
      block_->OSG_test_performed = 1;
      s = kOsgTestPasses;
    } else if (is_governed(e0) && is_governed(e1)) {
      block_->OSG_test_result = 1;
      block_->OSG_test_performed = 1;
      s = kOsgTestPasses;
    }
    block_->AF_test_performed = 0;
    block_->AF_test_result = 0;
    block_->AF_test_counter = 0;
  }
}
