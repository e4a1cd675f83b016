#pragma once
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

// The 1976 standard atmosphere from sea level to 84,852 m (278,385.8 ft)
// geopotential altitude, isothermal above it and extended below sea level
// with the lowest layer, in the library's units: feet, degrees Rankine,
// pounds per square foot, slugs per cubic foot. Every altitude gives finite
// values: pressure and density fall toward 0 with height and never below.
//
// Deviations the host sets:
//   "atmosphere/delta-T"        temperature deviation at every altitude, R
//   "atmosphere/T-sl-dev-F"     sea-level temperature deviation, F (= R), which
//                               fades linearly to nothing at the tropopause
//   "atmosphere/sl-pressure-dev-psf"  sea-level pressure deviation; it lowers
//                               the density altitude by 14.56 ft per psf
//                               (about 30 ft per hPa) and nothing else
// Pressure follows the standard; density follows from pressure and the
// deviated temperature. Wind ("atmosphere/wind-north-fps", "-east-", "-down-")
// is the velocity of the air mass over the ground, and the turbulence rates
// ("atmosphere/p-turb-rad_sec", q, r) are set from outside: the library has no
// turbulence model of its own.
class FGAtmosphere : public FGModel {
 public:
  struct Inputs {
    double altitudeASL = 0.0;  // ft
  } in;

  explicit FGAtmosphere(FGFDMExec* executive);
  ~FGAtmosphere() override;
  bool Run(bool holding) override;
  bool InitModel() override;

  double GetTemperature() const { return temperature_R_; }
  double GetPressure() const { return pressure_psf_; }
  double GetDensity() const { return density_slug_ft3_; }
  double GetSoundSpeed() const { return sound_speed_fps_; }
  double GetTemperatureSL() const { return kTemperatureSL_R; }
  double GetPressureSL() const { return kPressureSL_psf; }
  double GetDensitySL() const { return kDensitySL_slug_ft3; }
  double GetSoundSpeedSL() const;
  double GetTemperatureRatio() const { return temperature_R_ / kTemperatureSL_R; }
  double GetDensityRatio() const { return density_slug_ft3_ / kDensitySL_slug_ft3; }
  double GetPressureRatio() const { return pressure_psf_ / kPressureSL_psf; }
  double GetDensityAltitude() const { return density_altitude_ft_; }
  // The geometric altitude of the present pressure in the standard.
  double GetPressureAltitude() const { return pressure_altitude_ft_; }
  // Sutherland's law for air: dynamic viscosity [slug/(ft s)] at the present
  // temperature, and over the density [ft^2/s].
  double GetAbsoluteViscosity() const;
  double GetKinematicViscosity() const;

  // The standard values at a geometric altitude, without deviations.
  double GetStdTemperature(double altitude_ft) const;
  double GetStdPressure(double altitude_ft) const;
  double GetStdDensity(double altitude_ft) const;
  // The geometric altitude of a standard density.
  double GetStdDensityAltitude(double density_slug_ft3) const;
  // The geometric altitude of a standard pressure.
  double GetStdPressureAltitude(double pressure_psf) const;

  double GetDeltaT() const { return delta_T_; }
  void SetDeltaT(double delta_R) { delta_T_ = delta_R; }
  double GetSLTempDev() const { return sl_temp_dev_; }
  void SetSLTempDev(double delta_F) { sl_temp_dev_ = delta_F; }
  double GetSLPressureDev() const { return sl_pressure_dev_psf_; }
  void SetSLPressureDev(double delta_psf) { sl_pressure_dev_psf_ = delta_psf; }

  const FGColumnVector3& GetWindNED() const { return wind_ned_fps_; }
  double GetWindNED(int i) const { return wind_ned_fps_(i); }
  void SetWindNED(double north_fps, double east_fps, double down_fps) {
    wind_ned_fps_ = {north_fps, east_fps, down_fps};
  }
  void SetWindNED(int i, double value_fps) { wind_ned_fps_(i) = value_fps; }
  const FGColumnVector3& GetTurbPQR() const { return turb_pqr_rps_; }
  double GetTurbPQR(int i) const { return turb_pqr_rps_(i); }
  void SetTurbPQR(int i, double value_rps) { turb_pqr_rps_(i) = value_rps; }

  static constexpr double kTemperatureSL_R = 518.67;
  static constexpr double kPressureSL_psf = 2116.2166;  // 101325 Pa
  static constexpr double kGasConstant = 1716.557;      // ft lbf / (slug R)
  static constexpr double kDensitySL_slug_ft3 = kPressureSL_psf / (kGasConstant * kTemperatureSL_R);
  // Density-altitude reduction per psf of sea-level pressure deviation, ft.
  static constexpr double kDensityAltitudePerPsf_ft = 33.86530749 * 0.898 * 0.47880259;

 private:
  void Calculate(double altitude_ft);
  void bind();

  double temperature_R_ = kTemperatureSL_R;
  double pressure_psf_ = kPressureSL_psf;
  double density_slug_ft3_ = kDensitySL_slug_ft3;
  double sound_speed_fps_ = 0.0;
  double density_altitude_ft_ = 0.0;
  double pressure_altitude_ft_ = 0.0;
  double delta_T_ = 0.0;
  double sl_temp_dev_ = 0.0;
  double sl_pressure_dev_psf_ = 0.0;
  FGColumnVector3 wind_ned_fps_;
  FGColumnVector3 turb_pqr_rps_;
};

}  // namespace flightdynamics
