#include "systems/ElectricalSources.h"

#include <algorithm>

#include "blocks/ElectricalSystemData.h"
#include "systems/ElectricalInputs.h"

namespace {

// Packed block fields go to std::min and std::max as copies (unary +): those
// take references, which a packed field cannot give.
constexpr uint16_t kOverheated = 4;
constexpr double kBatteryMaxVolts = 25.3;
constexpr double kChargeRate = 3e-5;     // per unit of load per pass
constexpr double kDischargeRate = 2e-5;
constexpr double kGroundSpeedLimitKt = 25.0;
constexpr double kPropRpmLimit = 350.0;
constexpr uint16_t kGpuTimerFull = 640;
constexpr uint16_t kGpuConnectedAbove = 576;
constexpr double kGpuDcVolts = 27.55;
constexpr double kGpuAcVolts = 118.0;

void StepBattery(ElectricalElement& b) {
  const double rate = b.Load > 0.0 ? kChargeRate : kDischargeRate;
  b.SourceVoltage *= 1.0 + b.Load * rate;
  b.SourceVoltage = std::min(+b.SourceVoltage, kBatteryMaxVolts);
}

// Charging: approaches 0.06 as the battery reaches its full voltage; otherwise
// the discharge itself, held above -1.99.
float ChargeIndication(const ElectricalElement& b, double full_volts) {
  if (b.Load > 0.0) return static_cast<float>(std::min(std::max(26.0 - std::min(+b.Voltage, full_volts), 0.0) / 10.0, 0.75));
  return static_cast<float>(std::max(+b.Load, -1.99));
}

// A starter-generator either cranks its engine from its main bus (its source
// then sits a little below the bus, more so at low core speed) or generates
// with the core speed once its field breaker is powered.
void StepDcGenerator(ElectricalElement& gen, const ElectricalElement& main_bus, bool cranking, double nh,
                     const electricsCBType& field, double below_12, double below_24, uint8_t& starter_operating) {
  if (cranking) {
    const double factor = nh < 12.0 ? below_12 : (nh < 24.0 ? below_24 : 1.0);
    gen.SourceVoltage = main_bus.Voltage * factor;
    starter_operating = main_bus.Voltage > 10.0 ? 1 : 0;
  } else {
    gen.SourceVoltage = field.powered ? std::min(nh * 0.98, 28.5) : main_bus.Voltage * 0.95;
    starter_operating = 0;
  }
}

void StepOverheat(ElectricalElement& e, uint16_t& seen, double hot_degc) {
  if (e.extFailure == seen && !(e.extFailure & kOverheated)) return;
  e.Temperature = (e.extFailure & kOverheated) ? std::max(+e.Temperature, hot_degc) : std::min(+e.Temperature, 50.0);
  seen = e.extFailure;
}

void StepAcGenOverheat(uint16_t word, uint16_t& seen, ElectricalElement& a, ElectricalElement& b,
                       ElectricalElement& c) {
  if (word == seen && !(word & kOverheated)) return;
  a.Temperature = (word & kOverheated) ? std::max(+a.Temperature, 120.0) : std::min(+a.Temperature, 70.0);
  b.Temperature = c.Temperature = a.Temperature;
  seen = word;
}

double AcGeneratorVolts(double rpm, double max_field_volts) {
  const double volts = rpm * 0.00285 + std::min(rpm * 0.305, max_field_volts);
  return volts < kAcGenMinVolts ? 0.0 : volts;
}

void StepGroundPower(ElectricalSystemData& d, const ElectricalInputs& in) {
  if (in.ground_speed_kt > kGroundSpeedLimitKt || d.sensors.eng1_prop_rpm > kPropRpmLimit ||
      d.sensors.eng2_prop_rpm > kPropRpmLimit || in.pushback_in_progress)
    d.gpuRequested = 0;
  if (d.gpuRequested) {
    if (d.gpuTimer < kGpuTimerFull) ++d.gpuTimer;
  } else if (d.gpuTimer > 0) {
    --d.gpuTimer;
  }
  const bool connected = d.gpuTimer > kGpuConnectedAbove;
  d.out.gpuConnected = connected ? 1 : 0;
  const double dc = connected ? kGpuDcVolts : 0.0, ac = connected ? kGpuAcVolts : 0.0;
  d.out.DCextPower.SourceVoltage = d.out.DCextPower.Voltage = dc;
  for (electricTypeACPhase* p : {&d.out.acA, &d.out.acB, &d.out.acC}) p->ACExtPower.SourceVoltage = p->ACExtPower.Voltage = ac;
}

}  // namespace

void StepSources(ElectricalSystemData& d, const ElectricalInputs& in, ElectricalMemory& m) {
  electricsTypeSensors& s = d.sensors;
  s.eng1_Nh = in.Nh[0];
  s.eng1_NL = in.NL[0];
  s.eng1_prop_rpm = in.prop_rpm[0];
  s.eng1_starter = static_cast<uint8_t>(in.starter[0]);
  s.eng2_Nh = in.Nh[1];
  s.eng2_NL = in.NL[1];
  s.eng2_prop_rpm = in.prop_rpm[1];
  s.eng2_starter = static_cast<uint8_t>(in.starter[1]);

  electricTypeOutputs& o = d.out;
  StepBattery(o.stbyBattery);
  StepBattery(o.mainBattery);
  StepBattery(o.auxBattery);
  o.mainBatteryChargeInd = ChargeIndication(o.mainBattery, 25.4);
  o.stbyBatteryChargeInd = ChargeIndication(o.stbyBattery, 25.3);
  o.auxBatteryChargeInd = ChargeIndication(o.auxBattery, 25.3);

  // Engine 2's starter-generator sags deeper while cranking.
  StepDcGenerator(o.dcGen1, o.LeftMainBus, s.eng1_starter != 0, s.eng1_Nh, d.CBs.LeftDC[8][10], 0.95, 0.98,
                  o.dcgen_starter_operating[0]);
  StepDcGenerator(o.dcGen2, o.RightMainBus, s.eng2_starter != 0, s.eng2_Nh, d.CBs.RightDC[8][8], 0.78, 0.87,
                  o.dcgen_starter_operating[1]);

  StepOverheat(o.dcGen1, m.overheat_seen[0], 120.0);
  StepOverheat(o.dcGen2, m.overheat_seen[1], 120.0);
  StepOverheat(o.LeftTRU, m.overheat_seen[2], 120.0);
  StepOverheat(o.RightTRU, m.overheat_seen[3], 120.0);
  StepOverheat(o.stbyBattery, m.overheat_seen[4], 85.0);
  StepOverheat(o.auxBattery, m.overheat_seen[5], 92.5);
  StepOverheat(o.mainBattery, m.overheat_seen[6], 87.3);

  o.acA.acGen1.SourceVoltage = AcGeneratorVolts(s.eng1_prop_rpm, 115.0);
  o.acA.acGen2.SourceVoltage = AcGeneratorVolts(s.eng2_prop_rpm, 116.0);
  StepAcGenOverheat(d.logic.LACGen_ext_failure, m.ac_gen_overheat_seen[0], o.acA.acGen1, o.acB.acGen1, o.acC.acGen1);
  StepAcGenOverheat(d.logic.RACGen_ext_failure, m.ac_gen_overheat_seen[1], o.acA.acGen2, o.acB.acGen2, o.acC.acGen2);
  o.acB.acGen1.SourceVoltage = o.acC.acGen1.SourceVoltage = o.acA.acGen1.SourceVoltage;
  o.acB.acGen2.SourceVoltage = o.acC.acGen2.SourceVoltage = o.acA.acGen2.SourceVoltage;

  StepGroundPower(d, in);
}
