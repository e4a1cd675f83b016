#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/models/propulsion/FGEngine.h"

namespace flightdynamics {

class FGFunction;
class FGPropeller;
class FGTable;

// The module's engine model: a free-turbine turboprop with a high-pressure
// spool NH and a low-pressure (power-turbine) spool NL, both in percent, an
// inter-turbine temperature ITT (deg C), a fuel flow and a shaft power (ft*lbf/s)
// that it hands to its propeller. Built by the propulsion loader from an engine
// file whose root is "turboprop_2stage_engine" (see RegisterEngineType):
//
//   <turboprop_2stage_engine name="TP">
//     <milthrust> 2500000 </milthrust>        shaft power at full NH, ft*lbf/s; a unit
//                                             attribute converts it to HP (10000)
//     <maxthrust> 2500000 </maxthrust>        read and kept (10000)
//     <bypassratio> 0 </bypassratio>          spool rate 60 / (bypassratio + 3) %/s (0)
//     <bleed> 0 </bleed>                      share of the power taken as bleed (0)
//     <tsfc> 0.8 </tsfc>                      (0.8)
//     <idlefc> 0.3 </idlefc>                  required
//     <idleNL> 30 </idleNL> <idleNH> 60 </idleNH> <maxNL> 100 </maxNL> <maxNH> 100 </maxNH>
//     <itt_delay> 0.5 </itt_delay>            ITT time constant, s (0.5)
//     <function name="IdleThrust"> ... </function>   share of milthrust at idle; required
//     <function name="MilThrust"> ... </function>    share of the rest at full NH; required
//     <function name="AugThrust"> ... </function>    kept, never evaluated
//     <table name="NL_NH_SPINUP"> ... </table>       NH in % of idleNH -> NL in % of idleNL; required
//     <table name="FF_NH_MIN_SPINUP"> ... </table>   NH % -> minimum fuel flow, lbs/hr; required
//     <table name="ITT_NL"> ... </table>             NL % (rows) x 1 (column) -> ITT deg C; required
//   </turboprop_2stage_engine>
//
// Each scalar is read once, the first occurrence counting. The functions are
// looked for from just after <itt_delay> on (from the first child when there
// is none), so they belong after it; the tables anywhere. Another function
// name writes "Unknown function type: <name> in turbine definition." and is
// skipped; another table name is skipped silently. A file without idlefc,
// either required function or any of the tables, or whose idleNH is not above
// 0, maxNH not above idleNH, bypassratio not above -3 or itt_delay not above 0,
// is refused with its file and line (the step divides by these).
//
// The flight-dynamics bridge writes Cutoff, Ignition, BleedDemand and
// FuelFlowFactor (and the base's starter) before each step and reads the
// spools, ITT and fuel flow after it; the saved state copies the members
// directly. Published under "propulsion/engine[n]/": NL, NH, NHfast, NLfast,
// thrust (read only), itt, trq, FF_pph, FUEL_QTY_ (the fuel flow as well),
// Ignition, Cutoff. The fuel need of a step is the base's CalcFuelNeed.
class FG2StageTurboprop : public FGEngine {
 public:
  FG2StageTurboprop(FGFDMExec* executive, FGXMLElement& element, int engine_number);
  ~FG2StageTurboprop() override;

  // Fills the propulsion loader's "turboprop_2stage_engine" slot. Call it
  // before an aircraft loads; calling it again changes nothing.
  static void RegisterEngineType();

  double Calculate() override;
  double GetPowerAvailable() override;
  std::string GetEngineLabels(const std::string& delimiter) override;
  std::string GetEngineValues(const std::string& delimiter) override;

  double IdleNH;
  double NH_factor;
  double MilThrust;
  double MaxThrust;
  double BypassRatio;
  double TSFC;
  double IdleFC;
  double IdleNL;
  double NL;
  double NH;
  double NLfast;
  double NHfast;
  double PowerRequired;  // ft*lbf/s, the propeller's in the last step
  double MaxNL;
  double MaxNH;
  double EngineRPM;
  double MinFuelFlow;  // lbs/hr
  double delay;        // spool rate, %/s
  double dt;           // s
  double NL_factor;
  double ThrottlePos;
  double TAT;  // deg C
  bool Stalled;
  bool Seized;
  bool Overtemp;
  bool Fire;
  bool Reversed;
  bool Cutoff;
  bool Combustion;
  int32_t Ignition;
  double ITT;
  double ITTDelay;  // s
  double OilPressure_psi;
  double OilTemp_degK;
  double BleedDemand;
  // The two terms of the last step's shaft power, power = FullPowerIncrement
  // * n^2 + IdlePower [ft*lbf/s]; the FADEC's torque governor inverts it.
  double IdlePower = 0.0;
  double FullPowerIncrement = 0.0;
  double correctedTSFC;
  double FuelFlowFactor;

  // Moves `value` toward `target` at `rise` or `fall` per second over dt.
  double RateSeek(double value, double target, double rise, double fall) const;
  // Moves `value` toward `target` with time constant `rise` or `fall` over dt.
  double ExpSeek(double value, double target, double rise, double fall) const;

 private:
  void SetDefaults();
  bool Load(FGFDMExec* executive, FGXMLElement& element);
  void bind();
  void unbind();
  double Spool();
  void Debug(int from);

  std::unique_ptr<FGFunction> IdleThrustLookup, MilThrustLookup, MaxThrustLookup;
  std::unique_ptr<FGTable> ITT_NL, NL_NH_SPINUP, FF_NH_MIN_SPINUP;
  FGPropeller* propeller_ = nullptr;  // the thruster, when it is a propeller
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
