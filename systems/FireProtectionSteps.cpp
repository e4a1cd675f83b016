#include "systems/FireProtectionSteps.h"

#include <atomic>
#include <cstddef>

#include "framework/AtomicBytes.h"

namespace {

// A momentary control is set by a click handler on the host thread. Reading
// and clearing it in one operation keeps a click that lands during the pass
// for the next one instead of losing it.

// Lamp bytes of the fire panels, as ranges of the outputs record.
constexpr size_t kEngineLampsBegin = offsetof(FireOutputsType, handle1_light);
constexpr size_t kEngineLampsEnd = offsetof(FireOutputsType, Engine_BottleLow_light) + 1;
constexpr size_t kOtherLampsBegin = offsetof(FireOutputsType, APU_BottleArm_light);
constexpr size_t kOtherLampsEnd = offsetof(FireOutputsType, Baggage_bottle_ForwardLow_light) + 1;

// One pass of a flood counter. The compartment or engine counts as flooded
// for the first kFloodedPasses passes of its bottle condition. The counter
// stops at the limit instead of wrapping, so a bottle that stays discharged
// never reads flooded again, and restarts when the condition clears, so a
// bottle reset from outside and fired again floods again.
bool FloodPass(uint16_t& counter, bool condition_holds) {
  if (!condition_holds) {
    counter = 0;
    return false;
  }
  if (counter >= kFloodedPasses) return false;
  ++counter;
  return true;
}

}  // namespace

void StepEngineDetection(FireSystemData& fire, FireCounters& counters, const FireInputs& in) {
  FireControlsType& controls = fire.controls;
  FireOutputsType& out = fire.outputs;

  fire.Engine1FireDetected = 0;
  fire.Engine2FireDetected = 0;
  if (AtomicTake(controls.ENGINE_FIRE_WARN_RESET_SW) != 0) counters.warning_reset = 1;

  // Detections are kept to 0/1 whatever value a failure script writes, so the
  // lamps that copy them take the caution brightness.
  const uint8_t test = controls.ENGINE_TEST_DETECTION_SW;
  if (in.is_engine1_detection_powered) fire.Engine1FireDetected = fire.failures.force_engine1_fire != 0 || test == 1;
  if (in.is_engine2_detection_powered) fire.Engine2FireDetected = fire.failures.force_engine2_fire != 0 || test == 2;
  fire.ApuFireDetected = in.is_apu_detection_powered && fire.failures.force_apu_fire != 0;

  // A loop whose detector has lost its power cannot see a fire: it shows a
  // fault. A flag set from outside (a failure) is left as it is; only the
  // flags raised here for lost power are taken back when it returns.
  const bool is_loop_powered[4] = {in.is_engine1_detection_powered, in.is_engine1_detection_powered,
                                   in.is_engine2_detection_powered, in.is_engine2_detection_powered};
  for (int i = 0; i < 4; ++i) {
    const uint8_t bit = static_cast<uint8_t>(1u << i);
    if (!is_loop_powered[i]) {
      if (fire.loopFaultFlags[i] == 0) counters.unpowered_loop_faults |= bit;
      fire.loopFaultFlags[i] = 1;
    } else if (counters.unpowered_loop_faults & bit) {
      fire.loopFaultFlags[i] = 0;
      counters.unpowered_loop_faults &= static_cast<uint8_t>(~bit);
    }
  }

  // The loop fault lamps are lit by the test whether or not detection is powered.
  out.FaultA_L_light = fire.loopFaultFlags[0] != 0 || test == 1;
  out.FaultB_L_light = fire.loopFaultFlags[1] != 0 || test == 1;
  out.FaultA_R_light = fire.loopFaultFlags[2] != 0 || test == 2;
  out.FaultB_R_light = fire.loopFaultFlags[3] != 0 || test == 2;

  out.handle1_light = fire.Engine1FireDetected;
  out.handle2_light = fire.Engine2FireDetected;

  // The warning flashes every other pass and sounds until it is reset, then
  // stays steady and silent; a reset is forgotten once no engine fire remains.
  out.EngineFire_glareshield_light = 0;
  fire.EngineFireAuralRequest = 0;
  if (fire.Engine1FireDetected != 0 || fire.Engine2FireDetected != 0) {
    ++counters.blink_counter;
    out.EngineFire_glareshield_light = (counters.blink_counter & 1) != 0 || counters.warning_reset != 0;
    fire.EngineFireAuralRequest = counters.warning_reset == 0;
  } else {
    counters.warning_reset = 0;
  }
}

void StepBaggageDetection(FireSystemData& fire, const FireInputs& in) {
  fire.AftBaggageSmokeDetected = 0;
  fire.FwdBaggageSmokeDetected = 0;
  if (in.is_smoke_detection_powered) {
    fire.AftBaggageSmokeDetected =
        fire.failures.force_aft_baggage_cmpt_fire != 0 || fire.controls.BAGGAGE_AFT_TEST_SW != 0;
    fire.FwdBaggageSmokeDetected =
        fire.failures.force_fwd_baggage_cmpt_fire != 0 || fire.controls.BAGGAGE_FWD_TEST_SW != 0;
  }
  FireOutputsType& out = fire.outputs;
  out.BaggageFwd_Smoke_light = fire.FwdBaggageSmokeDetected;
  out.BaggageAft_Smoke_light = fire.AftBaggageSmokeDetected;
  out.BaggageAft_VentInlt_light = fire.AftBaggageSmokeDetected;
  out.BaggageAft_VentOutlt_light = fire.AftBaggageSmokeDetected;
}

void StepEngineExtinguishers(FireSystemData& fire, const FireInputs& in) {
  FireControlsType& controls = fire.controls;
  FireOutputsType& out = fire.outputs;
  FireBottlesType& bottles = fire.bottles;

  out.Engine_1_BottleArmingAft_light = 0;
  out.Engine_1_BottleArmingFwd_light = 0;
  out.Engine_2_BottleArmingAft_light = 0;
  out.Engine_2_BottleArmingFwd_light = 0;
  out.Engine_BottleLow_light = 0;

  const uint8_t switch1 = AtomicTake(controls.ENGINE_1_EXTG_SW);
  const uint8_t switch2 = AtomicTake(controls.ENGINE_2_EXTG_SW);
  if (!in.is_extinguishing_powered) return;

  // Either bottle can go into either engine: the switch picks the bottle, the
  // pulled handle the engine it records.
  auto discharge = [&](uint8_t switch_position, uint8_t engine) {
    uint8_t* bottle = switch_position == 1   ? &bottles.engine_AFT_bottle_discharged
                      : switch_position == 2 ? &bottles.engine_FWD_bottle_discharged
                                             : nullptr;
    if (bottle && *bottle == 0 && in.is_engine_squib_powered) *bottle = engine;
  };
  if (controls.handle1_pulled != 0) discharge(switch1, 1);
  if (controls.handle2_pulled != 0) discharge(switch2, 2);

  const bool is_aft_full = bottles.engine_AFT_bottle_discharged == 0;
  const bool is_fwd_full = bottles.engine_FWD_bottle_discharged == 0;
  if (controls.handle1_pulled != 0) {
    out.Engine_1_BottleArmingAft_light = is_aft_full;
    out.Engine_1_BottleArmingFwd_light = is_fwd_full;
  }
  if (controls.handle2_pulled != 0) {
    out.Engine_2_BottleArmingAft_light = is_aft_full;
    out.Engine_2_BottleArmingFwd_light = is_fwd_full;
  }
  out.Engine_BottleLow_light = !is_aft_full || !is_fwd_full;
}

void StepBaggageExtinguishers(FireSystemData& fire, FireCounters& counters, const FireInputs& in) {
  FireOutputsType& out = fire.outputs;
  FireBottlesType& bottles = fire.bottles;

  out.Baggage_bottle_AftArm_light = 0;
  out.Baggage_bottle_ForwardArm_light = 0;
  out.Baggage_bottle_AftLow_light = 0;
  out.Baggage_bottle_ForwardLow_light = 0;
  out.BaggageAft_Extg_light = 0;
  out.BaggageFwd_Extg_light = 0;

  const uint8_t aft_switch = AtomicTake(fire.controls.BAGGAGE_AFT_EXTG_SW);
  const uint8_t fwd_switch = AtomicTake(fire.controls.BAGGAGE_FWD_EXTG_SW);
  if (!in.is_extinguishing_powered) {
    counters.aft_low_rate_delay = 0;
    return;
  }

  // The forward compartment takes the shared low-rate bottle at once.
  if (fire.FwdBaggageSmokeDetected != 0 && fwd_switch != 0) {
    bottles.fwd_HRD_baggage_comp_bottle_discharged = 1;
    if (bottles.LRD_baggage_comp_bottle_discharged == 0) bottles.LRD_baggage_comp_bottle_discharged = 1;
  }
  if (fire.AftBaggageSmokeDetected != 0 && aft_switch != 0) {
    if (bottles.aft_HRD_baggage_comp_bottle_discharged == 0) counters.aft_low_rate_delay = 0;
    bottles.aft_HRD_baggage_comp_bottle_discharged = 1;
  }
  // The aft compartment takes it after a delay, counted on every powered pass
  // from the aft high-rate discharge until the low-rate bottle is gone, so
  // the delay never runs past its limit.
  if (bottles.aft_HRD_baggage_comp_bottle_discharged != 0 && bottles.LRD_baggage_comp_bottle_discharged == 0 &&
      ++counters.aft_low_rate_delay > kAftLowRateDelayPasses)
    bottles.LRD_baggage_comp_bottle_discharged = 2;

  // The low-rate lamps are lit once that bottle is gone, whichever compartment
  // it went into (its byte reads 1 or 2).
  const bool is_low_rate_gone = bottles.LRD_baggage_comp_bottle_discharged != 0;
  if (fire.AftBaggageSmokeDetected != 0) {
    out.Baggage_bottle_AftArm_light = bottles.aft_HRD_baggage_comp_bottle_discharged == 0;
    out.Baggage_bottle_AftLow_light = is_low_rate_gone;
    out.BaggageAft_Extg_light = 1;
  }
  if (fire.FwdBaggageSmokeDetected != 0) {
    out.Baggage_bottle_ForwardArm_light = bottles.fwd_HRD_baggage_comp_bottle_discharged == 0;
    out.Baggage_bottle_ForwardLow_light = is_low_rate_gone;
    out.BaggageFwd_Extg_light = 1;
  }
}

void StepApuFire(FireSystemData& fire, FireCounters& counters, const FireInputs& in) {
  FireOutputsType& out = fire.outputs;
  const uint8_t extinguisher_switch = AtomicTake(fire.controls.APU_EXTG_SW);

  out.APU_BottleArm_light = fire.ApuFireDetected;
  out.APU_FIRE_light = fire.ApuFireDetected;
  out.APU_BottleLow_light = fire.bottles.APU_bottle_discharged != 0;
  out.APU_Fault_light = 0;

  // The bottle fires by itself once the fire has been seen for long enough.
  // The counter stops past the limit: a fire left burning never overflows it.
  if (out.APU_BottleArm_light != 0) {
    if (counters.apu_discharge_counter <= kApuAutoDischargePasses) ++counters.apu_discharge_counter;
    if ((counters.apu_discharge_counter > kApuAutoDischargePasses || extinguisher_switch != 0) &&
        in.is_apu_bottle_powered)
      fire.bottles.APU_bottle_discharged = 1;
  } else {
    counters.apu_discharge_counter = 0;
  }

  std::atomic_ref<uint8_t> test_switch(fire.controls.APU_FIRE_TEST_SW);
  if (test_switch.load() != 0) {
    out.APU_BottleArm_light = 1;
    out.APU_FIRE_light = 1;
    out.APU_BottleLow_light = 1;
    out.APU_Fault_light = 1;
    fire.ApuFireDetected = 1;
    if (counters.apu_test_counter <= kApuTestPasses) ++counters.apu_test_counter;
    if (counters.apu_test_counter > kApuTestPasses) test_switch.store(0);
  } else {
    counters.apu_test_counter = 0;
  }
}

void StepFloodedStates(FireSystemData& fire, FireCounters& counters) {
  FireBottlesType& bottles = fire.bottles;
  bottles.aft_HRD_baggage_comp_flooded = 0;
  bottles.fwd_HRD_baggage_comp_flooded = 0;
  bottles.engine1_flooded = 0;
  bottles.engine2_flooded = 0;
  bottles.APU_flooded = 0;

  const uint8_t engine1_bottles = uint8_t{bottles.engine_FWD_bottle_discharged == 1} +
                                  uint8_t{bottles.engine_AFT_bottle_discharged == 1};
  const uint8_t engine2_bottles = uint8_t{bottles.engine_FWD_bottle_discharged == 2} +
                                  uint8_t{bottles.engine_AFT_bottle_discharged == 2};

  if (FloodPass(counters.flood_counters[0], engine1_bottles > 0)) bottles.engine1_flooded = engine1_bottles;
  if (FloodPass(counters.flood_counters[1], engine2_bottles > 0)) bottles.engine2_flooded = engine2_bottles;
  if (FloodPass(counters.flood_counters[2], bottles.fwd_HRD_baggage_comp_bottle_discharged != 0))
    bottles.fwd_HRD_baggage_comp_flooded = 1;
  if (FloodPass(counters.flood_counters[3], bottles.aft_HRD_baggage_comp_bottle_discharged != 0))
    bottles.aft_HRD_baggage_comp_flooded = 1;
}

void StepFireLights(FireSystemData& fire, const FireInputs& in) {
  auto* lamps = reinterpret_cast<unsigned char*>(&fire.outputs);
  auto brighten = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      if (lamps[i] == 1 || in.adv_test != 0) lamps[i] = in.advcau_bright;
  };
  brighten(kEngineLampsBegin, kEngineLampsEnd);
  brighten(kOtherLampsBegin, kOtherLampsEnd);
  // The lamp test leaves the glareshield warning alone.
  if (fire.outputs.EngineFire_glareshield_light == 1) fire.outputs.EngineFire_glareshield_light = in.advcau_bright;
}
