#include "flightdynamics/models/propulsion/FGPropeller.h"

#include <cmath>
#include <numbers>
#include <sstream>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGConsole.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/math/FGTable.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGPropagate.h"

namespace flightdynamics {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Advance ratio of a propeller standing still (in place of a division by 0).
constexpr double kStillAdvanceRatio = 1000.0;

}  // namespace

FGPropeller::FGPropeller(FGFDMExec* executive, FGXMLElement& element, int engine_number)
    : FGThruster(executive, element, engine_number), prop_ties_(executive->GetPropertyManager()) {
  const std::string propeller = "propeller \"" + Name + "\" ";
  auto require = [&](const char* name) {
    if (!element.FindElement(name)) element.ThrowError(propeller + "has no <" + std::string(name) + ">");
  };
  auto read = [&](const char* name, double& member) {
    if (element.FindElement(name)) member = element.FindElementValueAsNumber(name);
  };
  require("ixx");
  Ixx = element.FindElementValueAsNumberConvertTo("ixx", "SLUG*FT2");
  require("diameter");
  Diameter = element.FindElementValueAsNumberConvertTo("diameter", "FT");
  require("numblades");
  double blades = element.FindElementValueAsNumber("numblades");
  if (!(blades >= 1.0 && blades <= 100.0)) element.ThrowError(propeller + "needs <numblades> 1..100");
  numBlades = static_cast<int>(blades);
  read("gearratio", GearRatio);
  read("minpitch", MinPitch);
  read("maxpitch", MaxPitch);
  read("minrpm", MinRPM);
  read("maxrpm", MaxRPM);
  read("reversepitch", ReversePitch);
  double ignore = 0.0;
  read("ignoredefaultlogic", ignore);
  IgnoreDefaultLogic = ignore != 0.0 ? 1 : 0;
  read("blade_tc", BladeTC);
  // Read last: the table walk starts at the cursor this leaves, just after
  // <p_factor>, or at the first child when there is none.
  read("p_factor", P_Factor);

  for (int turn = 0; turn < 3;) {
    FGXMLElement* table = element.FindNextElement("table");
    if (!table) break;
    std::string name = table->GetAttributeValue("name");
    // The thrust factor over the helical tip Mach number may stand anywhere
    // among the three and takes no turn of its own.
    if (name == "CT_MACH") {
      CtMach = std::make_unique<FGTable>(*PropertyManager, *table);
      continue;
    }
    ++turn;
    if (name == "C_THRUST") {
      cThrust = std::make_unique<FGTable>(*PropertyManager, *table);
    } else if (name == "C_POWER") {
      cPower = std::make_unique<FGTable>(*PropertyManager, *table);
    } else if (name == "SHAFT_FRICTION") {
      ShaftFriction = std::make_unique<FGTable>(*PropertyManager, *table);
    } else {
      FGConsole::Line("Unknown table type: ", name, " in propeller definition.");
    }
  }
  // Every step looks both coefficients up and divides by ixx and the
  // diameter: a propeller without them cannot run.
  if (!cThrust) element.ThrowError(propeller + "has no table C_THRUST after <p_factor>");
  if (!cPower) element.ThrowError(propeller + "has no table C_POWER after <p_factor>");
  if (!(Ixx > 0.0)) element.ThrowError(propeller + "needs <ixx> above 0");
  if (!(Diameter > 0.0)) element.ThrowError(propeller + "needs <diameter> above 0");

  if (FGXMLElement* placement = element.GetParent()) {
    if (FGXMLElement* sense = placement->FindElement("sense")) {
      double value = sense->GetDataAsNumber();
      if (value == 0.0) sense->ThrowError(propeller + "needs a <sense> of +1 or -1, not 0");
      Sense = value > 0.0 ? 1.0 : -1.0;
    }
  }

  Type = ttPropeller;
  RPM = 0.0;
  vTorque = FGColumnVector3();
  D4 = std::pow(Diameter, 4.0);
  D5 = D4 * Diameter;

  const std::string base = "propulsion/engine[" + std::to_string(engine_number) + "]/";
  prop_ties_.Tie(base + "advance-ratio", &J);
  prop_ties_.Tie(base + "blade-angle", &Pitch);
  prop_ties_.Tie(base + "thrust-coefficient", this, &FGPropeller::GetThrustCoefficient);
  prop_ties_.Tie(base + "propRPM", &RPM);
  Debug(0);
}

FGPropeller::~FGPropeller() {
  cThrust.reset();
  cPower.reset();
  CtMach.reset();
  ShaftFriction.reset();
  prop_ties_.UntieAll();
  Debug(1);
}

double FGPropeller::Seek(double value, double target, double rise, double fall) const {
  if (value > target) {
    value -= deltaT * fall;
    if (value < target) value = target;
  } else if (value < target) {
    value += deltaT * rise;
    if (value > target) value = target;
  }
  return value;
}

void FGPropeller::ConstantSpeedPitch() {
  // Holding tests the lower limit first, as the built-in logic always has.
  auto hold = [this](double low, double high) {
    if (ActualPitch < low) {
      ActualPitch = low;
    } else if (ActualPitch > high) {
      ActualPitch = high;
    }
  };
  if (MinRPM == MaxRPM) {
    ActualPitch = MinPitch + (MaxPitch - MinPitch) * Advance;
  } else if (Feathered) {
    ActualPitch += (MaxPitch - ActualPitch) / 300.0;
  } else if (Reversed) {
    double requested = MinPitch - (MinPitch - ReversePitch) * Reverse_coef;
    if (RPM > 200.0) ActualPitch += (requested - ActualPitch) / 200.0;
    if (RPM > MaxRPM) {
      ActualPitch += (MaxRPM - RPM) / 50.0;
      hold(ReversePitch, MaxPitch);
    }
  } else {
    double requested_rpm = MinRPM + (MaxRPM - MinRPM) * Advance;
    if (RPM > 200.0) ActualPitch -= (requested_rpm - RPM) / 10.0;
    hold(MinPitch, MaxPitch);
  }
}

double FGPropeller::GetPowerRequired() {
  const double rho = FDMExec->GetAtmosphere()->GetDensity();
  const double rps = RPM / 60.0;
  const double j = rps == 0.0 ? kStillAdvanceRatio : FDMExec->GetAuxiliary()->GetAeroUVW(1) / (Diameter * rps);

  ActualPitch = Seek(ActualPitch, Pitch, BladeTC, BladeTC);
  if (IsFixedPitch()) {
    ActualPitch = MinPitch;
    PowerCoeff = cPower->GetValue(j);
  } else {
    if (!IgnoreDefaultLogic) ConstantSpeedPitch();
    PowerCoeff = cPower->GetValue(j, ActualPitch);
  }

  double power = 0.0;
  if (rps > 0.0) {
    power = PowerCoeff * rps * rps * rps * D5 * rho;
    vTorque(1) = -Sense * power / (kTwoPi * rps);
  } else {
    vTorque(1) = 0.0;
  }
  AeroPowerRequired = power;
  // The torque vector keeps the aerodynamic torque alone.
  if (ShaftFriction) power += ShaftFriction->GetValue(RPM);
  PowerRequired = power;
  return PowerRequired;
}

double FGPropeller::Calculate(double power_surplus) {
  const double rho = FDMExec->GetAtmosphere()->GetDensity();
  const FGAuxiliary* aux = FDMExec->GetAuxiliary();
  double rps = RPM / 60.0;
  J = rps > 0.0 ? aux->GetAeroUVW(1) / (Diameter * rps) : kStillAdvanceRatio;

  ThrustCoeff = GetCThrust(J, ActualPitch);
  if (CtMach) ThrustCoeff *= CtMach->GetValue(GetHelicalTipMach());
  ThrustCoeff = ThrustCoeff * CtFactor + CtOffset;

  if (P_Factor > 0.0001) {
    FGColumnVector3 acting = vXYZn;
    acting(2) += P_Factor * aux->Getalpha() * Sense;
    acting(3) += P_Factor * aux->Getbeta() * Sense;
    vActingXYZn = acting;
  }

  Thrust = ThrustCoeff * rps * rps * D4 * rho;
  vFn = FGColumnVector3(Thrust, 0.0, 0.0);

  const double omega = kTwoPi * rps;
  vH = FGColumnVector3(Ixx * omega * Sense, 0.0, 0.0);
  ExcessTorque = omega > 0.0 ? GearRatio * power_surplus / omega : GearRatio * power_surplus;
  RPM = (rps + ExcessTorque / Ixx / kTwoPi * deltaT) * 60.0;
  // A propeller turning slower than this has stopped.
  if (RPM < 0.7) RPM = 0.0;

  // Gyroscopic moment of the disc; the shaft's torque reaction reaches the
  // airframe only at a millionth of its size.
  const FGColumnVector3& pqr = FDMExec->GetPropagate()->GetPQR();
  FGColumnVector3 gyro = mT.Transposed() * CrossProduct(pqr, mT * vH);
  vMn = gyro + vTorque * (Sense * 0.000001);
  return Thrust;
}

FGColumnVector3 FGPropeller::GetPFactor() const {
  double along_y = Thrust * Sense * (vActingXYZn(2) - vXYZn(2)) / 500.0;
  double along_z = Thrust * Sense * (vActingXYZn(3) - vXYZn(3)) / 500.0;
  return FGColumnVector3(0.0, along_y, along_z);
}

std::string FGPropeller::GetThrusterLabels(int id, const std::string& delimiter) const {
  const std::string n = "[" + std::to_string(id) + "]";
  std::string text = Name + "_Torque" + n + delimiter + Name + "_PFactor_Pitch" + n + delimiter + Name +
                     "_PFactor_Yaw" + n + delimiter + Name + "_Thrust" + n + delimiter;
  if (!IsFixedPitch()) text += Name + "_Pitch" + n + delimiter;
  text += Name + "_RPM" + n;
  return text;
}

std::string FGPropeller::GetThrusterValues(int, const std::string& delimiter) const {
  FGColumnVector3 p_factor = GetPFactor();
  std::ostringstream text;
  text << vTorque(1) << delimiter << p_factor(2) << delimiter << p_factor(3) << delimiter << Thrust << delimiter;
  if (!IsFixedPitch()) text << ActualPitch << delimiter;
  text << RPM;
  return text.str();
}

void FGPropeller::Debug(int from) {
  int level = FGConsole::DebugLevel();
  if (level <= 0) return;
  if ((level & 1) && from == 0) {
    std::ostringstream text;
    text << "\n    Propeller Name: " << Name << "\n    IXX = " << Ixx << "\n    Diameter = " << Diameter
         << " ft.\n    Number of Blades  = " << numBlades << "\n    Gear Ratio  = " << GearRatio
         << "\n    Minimum Pitch  = " << MinPitch << "\n    Maximum Pitch  = " << MaxPitch
         << "\n    Minimum RPM  = " << MinRPM << "\n    Maximum RPM  = " << MaxRPM;
    FGConsole::WriteLine(text.str());
  }
  if (level & 2) {
    if (from == 0) FGConsole::WriteLine("Instantiated: FGPropeller");
    if (from == 1) FGConsole::WriteLine("Destroyed:    FGPropeller");
  }
}

double FGPropeller::GetHelicalTipMach() const {
  const double sound_speed = FDMExec->GetAtmosphere()->GetSoundSpeed();
  if (!(sound_speed > 0.0)) return 0.0;
  const double tip_fps = std::numbers::pi * Diameter * RPM / 60.0;
  const double axial_fps = FDMExec->GetAuxiliary()->GetAeroUVW(1);
  return std::hypot(tip_fps, axial_fps) / sound_speed;
}

double FGPropeller::GetCThrust(double advance_ratio, double pitch_deg) const {
  return IsFixedPitch() ? cThrust->GetValue(advance_ratio) : cThrust->GetValue(advance_ratio, pitch_deg);
}

}  // namespace flightdynamics
