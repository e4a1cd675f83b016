#include "flightdynamics/models/FGAtmosphere.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "flightdynamics/input_output/FGPropertyManager.h"

namespace flightdynamics {

namespace {

constexpr double kG0_fps2 = 32.174049;          // standard gravity, 9.80665 m/s^2
constexpr double kEarthRadius_ft = 20855531.5;  // 6356.766 km, the standard's radius for geopotential height
constexpr double kGamma = 1.4;
constexpr double kTropopause_ft = 36089.2388;  // geopotential

struct Layer {
  double base_ft;     // geopotential altitude of the layer's base
  double lapse_R_ft;  // temperature gradient
  double base_T_R;
  double base_P_psf;
};

// The layers of the standard up to 278,385.8 ft (84,852 m) geopotential,
// then an isothermal layer without end, so that temperature never falls
// toward absolute zero and pressure and density decay toward 0 without
// becoming negative. Base temperatures and pressures follow from sea level
// by the hydrostatic equation, so the table holds only the breakpoints and
// gradients the standard defines.
constexpr size_t kNumLayers = 8;

std::array<Layer, kNumLayers> MakeLayers() {
  std::array<Layer, kNumLayers> layers = {{{0.0, -0.00356616, 0, 0},
                                           {kTropopause_ft, 0.0, 0, 0},
                                           {65616.7979, 0.00054864, 0, 0},
                                           {104986.877, 0.00153619, 0, 0},
                                           {154199.475, 0.0, 0, 0},
                                           {167322.835, -0.00153619, 0, 0},
                                           {232939.633, -0.00109728, 0, 0},
                                           {278385.827, 0.0, 0, 0}}};
  layers[0].base_T_R = FGAtmosphere::kTemperatureSL_R;
  layers[0].base_P_psf = FGAtmosphere::kPressureSL_psf;
  for (size_t i = 1; i < layers.size(); ++i) {
    const Layer& b = layers[i - 1];
    double dh = layers[i].base_ft - b.base_ft;
    layers[i].base_T_R = b.base_T_R + b.lapse_R_ft * dh;
    if (b.lapse_R_ft == 0.0)
      layers[i].base_P_psf = b.base_P_psf * std::exp(-kG0_fps2 * dh / (FGAtmosphere::kGasConstant * b.base_T_R));
    else
      layers[i].base_P_psf = b.base_P_psf * std::pow(layers[i].base_T_R / b.base_T_R,
                                                     -kG0_fps2 / (FGAtmosphere::kGasConstant * b.lapse_R_ft));
  }
  return layers;
}

const std::array<Layer, kNumLayers>& Layers() {
  static const std::array<Layer, kNumLayers> layers = MakeLayers();
  return layers;
}

// The altitudes the formulas are taken at. Far below sea level the
// geopotential conversion has a pole at minus the Earth's radius and far
// above it loses all precision; beyond these bounds the air is that of the
// bound (none at all above). NaN reads as sea level.
constexpr double kLowest_ft = -1.0e6;
constexpr double kHighest_ft = 1.0e12;

double Bounded(double geometric_ft) {
  if (std::isnan(geometric_ft)) return 0.0;
  return std::clamp(geometric_ft, kLowest_ft, kHighest_ft);
}

double Geopotential(double geometric_ft) { return kEarthRadius_ft * geometric_ft / (kEarthRadius_ft + geometric_ft); }
double Geometric(double geopotential_ft) {
  return kEarthRadius_ft * geopotential_ft / (kEarthRadius_ft - geopotential_ft);
}

const Layer& LayerAt(double geopotential_ft) {
  const auto& layers = Layers();
  size_t i = layers.size() - 1;
  while (i > 0 && geopotential_ft < layers[i].base_ft) --i;
  return layers[i];
}

void Standard(double geometric_ft, double& T_R, double& P_psf) {
  double h = Geopotential(Bounded(geometric_ft));
  const Layer& l = LayerAt(h);
  double dh = h - l.base_ft;
  T_R = l.base_T_R + l.lapse_R_ft * dh;
  if (l.lapse_R_ft == 0.0)
    P_psf = l.base_P_psf * std::exp(-kG0_fps2 * dh / (FGAtmosphere::kGasConstant * l.base_T_R));
  else
    P_psf = l.base_P_psf * std::pow(T_R / l.base_T_R, -kG0_fps2 / (FGAtmosphere::kGasConstant * l.lapse_R_ft));
}

}  // namespace

FGAtmosphere::FGAtmosphere(FGFDMExec* executive) : FGModel(executive, "Atmosphere") {
  Calculate(0.0);
  bind();
}

FGAtmosphere::~FGAtmosphere() {
  for (const char* name :
       {"atmosphere/T-R", "atmosphere/rho-slugs_ft3", "atmosphere/P-psf", "atmosphere/a-fps",
        "atmosphere/density-altitude", "atmosphere/delta-T", "atmosphere/T-sl-dev-F", "atmosphere/sl-pressure-dev-psf",
        "atmosphere/wind-north-fps", "atmosphere/wind-east-fps", "atmosphere/wind-down-fps",
        "atmosphere/p-turb-rad_sec", "atmosphere/q-turb-rad_sec", "atmosphere/r-turb-rad_sec",
        "atmosphere/pressure-altitude", "atmosphere/sigma", "atmosphere/delta", "atmosphere/theta",
        "atmosphere/rho-sl-slugs_ft3"})
    PropertyManager->Untie(name);
}

bool FGAtmosphere::InitModel() {
  Calculate(in.altitudeASL);
  return true;
}

bool FGAtmosphere::Run(bool /*holding*/) {
  // Also while holding: a changed deviation or wind shows in the outputs of
  // a frozen model.
  Calculate(in.altitudeASL);
  return false;
}

double FGAtmosphere::GetSoundSpeedSL() const { return std::sqrt(kGamma * kGasConstant * kTemperatureSL_R); }

double FGAtmosphere::GetStdTemperature(double altitude_ft) const {
  double T, P;
  Standard(altitude_ft, T, P);
  return T;
}

double FGAtmosphere::GetStdPressure(double altitude_ft) const {
  double T, P;
  Standard(altitude_ft, T, P);
  return P;
}

double FGAtmosphere::GetStdDensity(double altitude_ft) const {
  double T, P;
  Standard(altitude_ft, T, P);
  return P / (kGasConstant * T);
}

double FGAtmosphere::GetStdPressureAltitude(double pressure) const {
  if (!(pressure > 0.0)) return Geometric(Layers().back().base_ft);
  // Pressure falls through every layer: the first layer whose base pressure
  // lies above the value holds it, and its law inverts in closed form.
  const auto& layers = Layers();
  size_t i = layers.size() - 1;
  while (i > 0 && pressure > layers[i].base_P_psf) --i;
  const Layer& l = layers[i];
  double h;
  if (l.lapse_R_ft == 0.0) {
    h = l.base_ft - kGasConstant * l.base_T_R / kG0_fps2 * std::log(pressure / l.base_P_psf);
  } else {
    // P / P_b = (T / T_b)^(-g0 / (R L))
    double T = l.base_T_R * std::pow(pressure / l.base_P_psf, -kGasConstant * l.lapse_R_ft / kG0_fps2);
    h = l.base_ft + (T - l.base_T_R) / l.lapse_R_ft;
  }
  return Geometric(h);
}

double FGAtmosphere::GetAbsoluteViscosity() const {
  constexpr double kSutherlandBeta = 2.269690e-08;  // slug / (ft s R^0.5)
  constexpr double kSutherlandConstant_R = 198.72;
  return kSutherlandBeta * std::pow(temperature_R_, 1.5) / (temperature_R_ + kSutherlandConstant_R);
}

double FGAtmosphere::GetKinematicViscosity() const { return GetAbsoluteViscosity() / density_slug_ft3_; }

double FGAtmosphere::GetStdDensityAltitude(double density) const {
  if (!(density > 0.0)) return Geometric(Layers().back().base_ft);
  // Density falls through every layer, so the first layer whose base is
  // denser than the value holds it; each layer's law inverts in closed form.
  const auto& layers = Layers();
  size_t i = layers.size() - 1;
  while (i > 0 && density > layers[i].base_P_psf / (kGasConstant * layers[i].base_T_R)) --i;
  const Layer& l = layers[i];
  double base_rho = l.base_P_psf / (kGasConstant * l.base_T_R);
  double h;
  if (l.lapse_R_ft == 0.0) {
    h = l.base_ft - kGasConstant * l.base_T_R / kG0_fps2 * std::log(density / base_rho);
  } else {
    // rho / rho_b = (T / T_b)^(-(g0 / (R L)) - 1)
    double exponent = -kG0_fps2 / (kGasConstant * l.lapse_R_ft) - 1.0;
    double T = l.base_T_R * std::pow(density / base_rho, 1.0 / exponent);
    h = l.base_ft + (T - l.base_T_R) / l.lapse_R_ft;
  }
  return Geometric(h);
}

void FGAtmosphere::Calculate(double altitude_ft) {
  // An altitude that is not a number leaves the air as it was.
  if (std::isnan(altitude_ft)) return;
  double T_std, P_std;
  Standard(altitude_ft, T_std, P_std);
  double h = Geopotential(Bounded(altitude_ft));
  double sl_fade = h < kTropopause_ft ? (kTropopause_ft - std::max(h, 0.0)) / kTropopause_ft : 0.0;
  double T = T_std + delta_T_ + sl_temp_dev_ * sl_fade;
  // A deviation can never take the air to or below absolute zero.
  temperature_R_ = std::max(T, 1.0);
  pressure_psf_ = P_std;
  density_slug_ft3_ = pressure_psf_ / (kGasConstant * temperature_R_);
  sound_speed_fps_ = std::sqrt(kGamma * kGasConstant * temperature_R_);
  density_altitude_ft_ = GetStdDensityAltitude(density_slug_ft3_) - sl_pressure_dev_psf_ * kDensityAltitudePerPsf_ft;
  pressure_altitude_ft_ = GetStdPressureAltitude(pressure_psf_);
}

void FGAtmosphere::bind() {
  auto& pm = *PropertyManager;
  pm.Tie("atmosphere/T-R", this, &FGAtmosphere::GetTemperature);
  pm.Tie("atmosphere/rho-slugs_ft3", this, &FGAtmosphere::GetDensity);
  pm.Tie("atmosphere/P-psf", this, &FGAtmosphere::GetPressure);
  pm.Tie("atmosphere/a-fps", this, &FGAtmosphere::GetSoundSpeed);
  pm.Tie("atmosphere/density-altitude", this, &FGAtmosphere::GetDensityAltitude);
  pm.Tie("atmosphere/pressure-altitude", this, &FGAtmosphere::GetPressureAltitude);
  pm.Tie("atmosphere/sigma", this, &FGAtmosphere::GetDensityRatio);
  pm.Tie("atmosphere/delta", this, &FGAtmosphere::GetPressureRatio);
  pm.Tie("atmosphere/theta", this, &FGAtmosphere::GetTemperatureRatio);
  pm.Tie("atmosphere/rho-sl-slugs_ft3", this, &FGAtmosphere::GetDensitySL);
  pm.Tie("atmosphere/delta-T", this, &FGAtmosphere::GetDeltaT, &FGAtmosphere::SetDeltaT);
  pm.Tie("atmosphere/T-sl-dev-F", this, &FGAtmosphere::GetSLTempDev, &FGAtmosphere::SetSLTempDev);
  pm.Tie("atmosphere/sl-pressure-dev-psf", this, &FGAtmosphere::GetSLPressureDev, &FGAtmosphere::SetSLPressureDev);
  pm.Tie("atmosphere/wind-north-fps", this, 1, &FGAtmosphere::GetWindNED, &FGAtmosphere::SetWindNED);
  pm.Tie("atmosphere/wind-east-fps", this, 2, &FGAtmosphere::GetWindNED, &FGAtmosphere::SetWindNED);
  pm.Tie("atmosphere/wind-down-fps", this, 3, &FGAtmosphere::GetWindNED, &FGAtmosphere::SetWindNED);
  pm.Tie("atmosphere/p-turb-rad_sec", this, 1, &FGAtmosphere::GetTurbPQR, &FGAtmosphere::SetTurbPQR);
  pm.Tie("atmosphere/q-turb-rad_sec", this, 2, &FGAtmosphere::GetTurbPQR, &FGAtmosphere::SetTurbPQR);
  pm.Tie("atmosphere/r-turb-rad_sec", this, 3, &FGAtmosphere::GetTurbPQR, &FGAtmosphere::SetTurbPQR);
}

}  // namespace flightdynamics
