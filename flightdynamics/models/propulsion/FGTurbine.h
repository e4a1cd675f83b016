#pragma once
#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/models/propulsion/FGEngine.h"

namespace flightdynamics {

// A small turbine engine: N1 and N2 (percent) follow their targets at a fixed
// spool rate, thrust grows with the square of N1, fuel flow is the thrust
// times the specific consumption.
//
//   <turbine_engine name="Jet">
//     <milthrust unit="LBS"> 4000 </milthrust>     thrust at maxn1 (10000)
//     <tsfc> 0.8 </tsfc>                           lbs/hr of fuel per lb of thrust (0.8)
//     <idlen1> 30 </idlen1>  <maxn1> 100 </maxn1>  percent (30, 100)
//     <idlen2> 60 </idlen2>  <maxn2> 100 </maxn2>  percent (60, 100)
//   </turbine_engine>
//
// Stopped, the starter cranks N2 toward kCrankN2; with fuel on (Cutoff clear)
// the engine lights once N2 reaches kLightOffN2. Running, the spools follow
// the throttle between idle and maximum; setting Cutoff (directly or through
// "propulsion/engine[n]/Cutoff") stops it on the next step and the spools run
// down to 0. Published: "propulsion/engine[n]/n1", ".../n2", ".../thrust"
// (read only) and ".../Cutoff".
class FGTurbine : public FGEngine {
 public:
  static constexpr double kSpoolRate_pct_s = 10.0;
  static constexpr double kCrankN2_pct = 25.0;
  static constexpr double kLightOffN2_pct = 15.0;

  FGTurbine(FGFDMExec* executive, FGXMLElement& element, int engine_number);
  ~FGTurbine() override;

  double Calculate() override;

  double GetN1() const { return N1; }
  double GetN2() const { return N2; }
  bool GetCutoff() const { return Cutoff; }
  void SetCutoff(bool cutoff) { Cutoff = cutoff; }

 private:
  void bindmodel();
  void unbind();
  double Seek(double value, double target) const;

  double MilThrust = 10000.0;  // lbs
  double TSFC = 0.8;
  double IdleN1 = 30.0, MaxN1 = 100.0, IdleN2 = 60.0, MaxN2 = 100.0;
  double N1 = 0.0, N2 = 0.0;
  double dt = 0.0;  // s
  bool Cutoff = false;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
