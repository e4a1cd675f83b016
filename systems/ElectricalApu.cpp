#include "systems/ElectricalApu.h"

#include <algorithm>

#include "blocks/ElectricalSystemData.h"
#include "systems/ElectricalInputs.h"

namespace {

enum : int32_t { kOff = 0, kStarting = 1, kRunning = 2, kStopping = 3 };
enum : uint8_t { kNoGen = 0, kStarter = 1, kGenOnLine = 2 };

constexpr uint8_t kControlLoad = 63;
constexpr double kStarterCutoutPct = 23.0;
constexpr double kStartedPct = 97.0;
constexpr double kStartTimerPasses = 96.0;
constexpr double kStoppedPct = 5.0;
constexpr double kUnderspeedPct = 90.0;
constexpr double kAirspeedLimitKt = 80.0;
constexpr double kMinFuelLbs = 1.0;
constexpr uint16_t kBleedLampDelay = 32;  // the bleed lamp lights after this many passes
constexpr uint16_t kStarterHoldPasses = 32;
constexpr uint16_t kLampSequencePasses = 96;

// Spool increments per pass; 64154 is 100 %.
constexpr double kFullSpool = 64154.0;
constexpr double kRunDown = -1.33 * kFullSpool / 624.0;
constexpr double kAccelerateLow = kFullSpool / 624.0;   // below 70 %
constexpr double kAccelerateHigh = kFullSpool / 416.0;  // from 70 %
constexpr double kCrank = kFullSpool / 832.0;           // on the starter below 23 %

void ClearApu(ElectricalSystemData& d, ElectricalMemory& m) {
  electricTypeControls& c = d.control;
  c.APU_BLAIR_SW = c.APU_GEN_SW = c.APU_PWR_SW = c.APU_STARTER_SW = 0;
  electricTypeLights& l = d.lights;
  l.APU_Run_lt = l.APU_Fail_lt = l.APU_Starter_lt = l.APU_GenOn_lt = l.APU_GenWarn_lt = l.APU_BleedOpen_lt =
      l.APU_Oht_lt = 0;
  electricTypeAPU& a = d.APU;
  a.bleedAirOn = 0;
  a.runningValue = 0.0;
  a.fuelOn = a.genMode = a.fuelValveOnLight = a.fuelValveOffLight = a.fail = 0;
  m.apu_start_timer = 0.0;
  m.apu_lamp_sequence = 0;
}

void StepControl(ElectricalSystemData& d, const ElectricalInputs& in, ElectricalMemory& m) {
  electricTypeAPU& a = d.APU;
  const electricTypeControls& c = d.control;
  a.fail = 0;
  if (c.APU_PWR_SW) {
    if (a.state == kOff) {
      a.lampSequenceRequest = 1;
      a.state = kStarting;
    }
  } else if (a.state != kOff) {
    a.state = kStopping;
  }

  if (c.APU_STARTER_SW && a.rpm < kStarterCutoutPct) {
    a.genMode = kStarter;
    a.state = kStarting;
  } else if (a.rpm > kStarterCutoutPct && a.genMode == kStarter) {
    a.genMode = kNoGen;
  }

  if (a.state == kStarting) {
    if (a.rpm > kStartedPct) {
      if (m.apu_start_timer >= kStartTimerPasses) {
        a.state = kRunning;
        a.genMode = kNoGen;
        m.apu_start_timer = 0.0;
      } else {
        m.apu_start_timer += 1.0;
      }
    }
  } else {
    m.apu_start_timer = 0.0;
  }

  if (a.state == kStopping && a.rpm < kStoppedPct) a.state = kOff;

  // The generator stays off line while external DC or AC power is selected.
  if (c.APU_GEN_SW) {
    if (a.state == kRunning && a.genMode != kGenOnLine) a.genMode = kGenOnLine;
    if ((d.out.K9.State == 1 || d.out.acA.K3a.State == 1) && a.genMode == kGenOnLine) a.genMode = kNoGen;
  } else if (a.genMode == kGenOnLine) {
    a.genMode = kNoGen;
  }
  if (a.state != kRunning && a.genMode == kGenOnLine) a.genMode = kNoGen;

  if (a.state == kRunning && a.rpm < kUnderspeedPct) a.state = kStopping;

  // Protection: airborne, fast, on fire, extinguished or failed.
  if (!in.on_ground || in.airspeed_kt > kAirspeedLimitKt || in.apu_fire || in.apu_bottle_discharged ||
      in.apu_extinguisher_switch || d.out.APU.extFailure != 0) {
    if (a.state != kOff && a.state != kStopping) a.state = kStopping;
    if (c.APU_PWR_SW) a.fail = 1;
  }
  if (in.left_tank_fuel_lbs < kMinFuelLbs && (a.state == kStarting || a.state == kRunning)) a.state = kStopping;

  const bool turning = a.state == kStarting || a.state == kRunning;
  a.fuelOn = turning ? 1 : 0;
  a.bleedAirOn = (c.APU_BLAIR_SW && a.state == kRunning && !in.bleed1_on && !in.bleed2_on) ? 1 : 0;
  if (a.fail && turning) a.state = kStopping;

  electricTypeLights& l = d.lights;
  l.APU_Run_lt = a.state == kRunning;
  l.APU_Fail_lt = a.fail;
  l.APU_Starter_lt = a.state == kStarting && a.genMode == kStarter;
  l.APU_GenOn_lt = a.genMode == kGenOnLine;
  l.APU_GenWarn_lt = a.state == kRunning && a.genMode != kGenOnLine;
  m.apu_bleed_lamp_count = a.bleedAirOn ? std::min<uint16_t>(m.apu_bleed_lamp_count + 1, kBleedLampDelay + 1) : 0;
  l.APU_BleedOpen_lt = m.apu_bleed_lamp_count > kBleedLampDelay;
  a.fuelValveOnLight = a.fuelOn;
  a.fuelValveOffLight = !a.fuelOn;
}

void StepSpeed(electricTypeAPU& a) {
  double d = kRunDown;
  if (a.fuelOn && (a.state == kStarting || a.state == kRunning) && a.rpm > 20.0)
    d = a.rpm < 70.0 ? kAccelerateLow : kAccelerateHigh;
  if (a.genMode == kStarter && a.rpm < kStarterCutoutPct) d = kCrank;
  a.runningValue = (a.rpm > 40.0 && a.fuelOn) ? 202.0 : 0.0;
  a.spool = std::clamp(a.spool + d, 0.0, kFullSpool);
  a.rpm = a.spool / (kFullSpool / 100.0);
}

// The lamp sequence of a power-up or a fire test: fail, run, generator
// warning and bleed lamps in turn as the counter runs down from 96.
void StepLampSequence(ElectricalSystemData& d, const ElectricalInputs& in, ElectricalMemory& m) {
  electricTypeLights& l = d.lights;
  l.APU_Oht_lt = 0;
  if (in.apu_fire) d.APU.lampSequenceRequest = 1;
  if (d.APU.lampSequenceRequest) {
    m.apu_lamp_sequence = kLampSequencePasses;
    d.APU.lampSequenceRequest = 0;
  }
  m.apu_lamp_sequence = std::min(m.apu_lamp_sequence, kLampSequencePasses);
  const double t = m.apu_lamp_sequence;
  if (t == 0) return;
  if ((t > 56 && t < 64) || (t > 33.6 && t < 36.8)) l.APU_Fail_lt = 1;
  if (t > 28.8 && t < 32) l.APU_Run_lt = 1;
  if (t > 25.6 && t < 28.8) l.APU_GenWarn_lt = 1;
  if (t > 22.4 && t < 25.6) l.APU_BleedOpen_lt = 1;
  --m.apu_lamp_sequence;
}

void StepBrightness(ElectricalSystemData& d) {
  const uint8_t bright = d.out.advcau_bright;
  const bool test = d.out.adv_test != 0;
  electricTypeLights& l = d.lights;
  for (uint8_t* lamp : {&l.APU_BleedOpen_lt, &l.APU_Fail_lt, &l.APU_GenOn_lt, &l.APU_GenWarn_lt, &l.APU_Oht_lt,
                        &l.APU_Run_lt, &l.APU_Starter_lt, &d.APU.fuelValveOffLight, &d.APU.fuelValveOnLight})
    if (*lamp || test) *lamp = bright;
}

}  // namespace

void StepApu(ElectricalSystemData& d, const ElectricalInputs& in, ElectricalMemory& m) {
  electricsCBType& control_cb = d.CBs.RightDC[7][14];
  const bool powered = control_cb.powered != 0;
  control_cb.load = d.CBs.RightDC[7][13].load = powered ? kControlLoad : 0;
  if (powered) StepControl(d, in, m);
  else ClearApu(d, m);

  electricTypeAPU& a = d.APU;
  // With the starter engaged the APU element draws from the right main bus.
  d.out.K26.State = (a.genMode != kNoGen && a.fail == 0 && d.out.K9.State == 0) ? 1 : 0;
  d.out.APU.SourceVoltage = a.genMode == kGenOnLine ? 29.8 : 24.0;

  // The starter switch springs back after a short hold.
  if (d.control.APU_STARTER_SW) {
    if (m.apu_starter_hold == 0) {
      m.apu_starter_hold = kStarterHoldPasses;
    } else if (--m.apu_starter_hold == 0) {
      d.control.APU_STARTER_SW = 0;
    }
  }

  StepSpeed(a);
  StepLampSequence(d, in, m);
  StepBrightness(d);
}
