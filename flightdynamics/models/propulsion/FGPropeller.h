#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/models/propulsion/FGThruster.h"

namespace flightdynamics {

class FGTable;

// A propeller: it turns the engine's shaft power into thrust and keeps its own
// speed. The engine asks for the power the propeller requires at its speed,
// blade angle and advance ratio (GetPowerRequired), then hands it the surplus
// (Calculate), which accelerates the propeller through its inertia.
//
// The commanded blade angle `Pitch` (what the propeller control writes) is
// followed by the actual angle `ActualPitch` at `BladeTC` deg/s; every
// coefficient lookup uses the actual angle. With ignoredefaultlogic set, the
// built-in constant-speed, feather and reverse logic stays off and the caller
// owns the blade angle.
//
//   <propeller name="PROP">
//     <ixx unit="SLUG*FT2"> 120 </ixx>            required, above 0
//     <diameter unit="FT"> 13.5 </diameter>       required, above 0
//     <numblades> 6 </numblades>                  required
//     <gearratio> 1 </gearratio>                  engine rpm / propeller rpm (1)
//     <minpitch> -50 </minpitch> <maxpitch> 90 </maxpitch>    deg (0, 0: fixed pitch)
//     <minrpm> 850 </minrpm> <maxrpm> 1020 </maxrpm>          (0)
//     <reversepitch> -20 </reversepitch>          deg (0)
//     <ignoredefaultlogic> 1 </ignoredefaultlogic> (0)
//     <blade_tc> 20 </blade_tc>                   actual blade-angle rate, deg/s (3.14)
//     <p_factor> 0 </p_factor>                    (0)
//     <table name="C_THRUST"> ... </table>        J (rows) x blade angle (columns); J alone for fixed pitch
//     <table name="C_POWER"> ... </table>         the same keys
//     <table name="SHAFT_FRICTION"> ... </table>  rpm -> ft*lbf/s; absent: no friction
//     <table name="CT_MACH"> ... </table>         helical tip Mach -> factor on C_THRUST; absent: 1
//   </propeller>
//
// The three tables are taken in order from just after <p_factor> (from the
// first child when there is none), three turns of the walk; another table
// name writes "Unknown table type: <name> in propeller definition." and loses
// that turn. CT_MACH is taken wherever it stands among them, without a turn. The rotation sense is the placement's <sense> (+1 when absent;
// its sign only; 0 is refused). A file without ixx, diameter, numblades,
// C_THRUST or C_POWER, or with ixx or diameter not above 0, is refused with
// its file and line.
//
// Published under "propulsion/engine[n]/": advance-ratio, blade-angle (the
// commanded angle), thrust-coefficient (read only), propRPM.
class FGPropeller : public FGThruster {
 public:
  FGPropeller(FGFDMExec* executive, FGXMLElement& element, int engine_number);
  ~FGPropeller() override;

  // Power required at this step, ft*lbf/s, shaft friction included; moves
  // the actual blade angle toward the commanded one.
  double GetPowerRequired() override;
  // One step with the power surplus, ft*lbf/s; returns the thrust, lbs.
  double Calculate(double power_surplus) override;
  double GetRPM() const override { return RPM; }
  void SetRPM(double rpm) override { RPM = rpm; }
  std::string GetThrusterLabels(int id, const std::string& delimiter) const override;
  std::string GetThrusterValues(int id, const std::string& delimiter) const override;

  // `value` moved toward `target` at `rise` or `fall` per second over deltaT.
  double Seek(double value, double target, double rise, double fall) const;
  // The built-in blade-angle logic on ActualPitch.
  void ConstantSpeedPitch();
  // Shift of the thrust line from the propeller's asymmetric disc loading.
  FGColumnVector3 GetPFactor() const;

  double GetThrustCoefficient() const { return ThrustCoeff; }
  // The blade tip's speed through the air (rotation and the axial airspeed)
  // over the speed of sound, at the present rpm.
  double GetHelicalTipMach() const;
  // The C_THRUST table at an advance ratio and blade angle [deg] (the blade
  // angle left out for a fixed-pitch propeller).
  double GetCThrust(double advance_ratio, double pitch_deg) const;
  double GetPowerCoefficient() const { return PowerCoeff; }
  double GetAdvanceRatio() const { return J; }
  void SetAdvanceRatio(double j) { J = j; }
  double GetPitch() const { return Pitch; }
  void SetPitch(double pitch_deg) { Pitch = pitch_deg; }
  double GetActualPitch() const { return ActualPitch; }
  // A restored saved state sets the blade angle and the torque it left with.
  void SetActualPitch(double pitch_deg) { ActualPitch = pitch_deg; }
  double GetAeroPowerRequired() const { return AeroPowerRequired; }
  double GetExcessTorque() const { return ExcessTorque; }
  void SetExcessTorque(double torque) { ExcessTorque = torque; }
  double GetIxx() const { return Ixx; }
  double GetDiameter() const { return Diameter; }
  int GetNumBlades() const { return numBlades; }
  double GetSense() const { return Sense; }
  bool IsFixedPitch() const { return MinPitch == MaxPitch; }
  const FGColumnVector3& GetTorque() const { return vTorque; }

  void SetAdvance(double advance) { Advance = advance; }
  double GetAdvance() const { return Advance; }
  void SetFeather(bool feather) { Feathered = feather; }
  bool GetFeather() const { return Feathered; }
  void SetReverse(bool reverse) { Reversed = reverse; }
  bool GetReverse() const { return Reversed; }
  void SetReverseCoef(double coefficient) { Reverse_coef = coefficient; }
  double GetReverseCoef() const { return Reverse_coef; }

  double BladeTC = 3.14;           // deg/s
  double Pitch = 0.0;              // commanded blade angle, deg
  double ActualPitch = 0.0;        // deg
  double AeroPowerRequired = 0.0;  // ft*lbf/s, without shaft friction
  std::unique_ptr<FGTable> ShaftFriction;
  uint8_t IgnoreDefaultLogic = 0;
  double CtFactor = 1.0;
  double CtOffset = 0.0;

  double RPM = 0.0;
  double J = 0.0;
  double Advance = 0.0;  // 0..1
  bool Feathered = false;
  bool Reversed = false;
  double Reverse_coef = 0.0;              // 0..1
  double MinPitch = 0.0, MaxPitch = 0.0;  // deg
  double MinRPM = 0.0, MaxRPM = 0.0;
  double ReversePitch = 0.0;  // deg
  double P_Factor = 0.0;
  double Sense = 1.0;
  double Ixx = 0.0;       // slug*ft^2
  double Diameter = 0.0;  // ft
  int numBlades = 0;
  double D4 = 0.0, D5 = 0.0;
  double ThrustCoeff = 0.0;
  double PowerCoeff = 0.0;
  double PowerRequired = 0.0;  // ft*lbf/s
  double ExcessTorque = 0.0;   // ft*lbf
  FGColumnVector3 vTorque;     // thruster axes, ft*lbf
  FGColumnVector3 vH;          // angular momentum, thruster axes

 private:
  void Debug(int from);

  std::unique_ptr<FGTable> cThrust, cPower;
  std::unique_ptr<FGTable> CtMach;  // factor on C_THRUST by helical tip Mach; absent: 1
  FGPropertyTies prop_ties_;
};

}  // namespace flightdynamics
