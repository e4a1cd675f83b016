#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGPropagate.h"

using namespace flightdynamics;

namespace {

constexpr double kFtPerM = 3.2808399;
constexpr double kPaPerPsf = 47.880259;
constexpr double kKgM3PerSlugFt3 = 515.378818;

struct AtmosphereFixture : ::testing::Test {
  FGFDMExec exec;
  FGAtmosphere& atmosphere = *exec.GetAtmosphere();
  // Puts the model at `altitude_ft` and runs one frozen step.
  void At(double altitude_ft) {
    exec.GetPropagate()->SetAltitudeASL(altitude_ft);
    exec.Setdt(0.0);
    exec.Run();
  }
};

TEST_F(AtmosphereFixture, StandardAtmosphereMatchesTheTablesAtGeometricAltitudes) {
  struct Row {
    double altitude_m, T_K, P_Pa, rho_kgm3;
    const char* note;
  } rows[] = {
      {0, 288.15, 101325.0, 1.2250, "sea level"},
      {11000, 216.774, 22699.9, 0.36480, "just above the tropopause's geopotential 11 km"},
      {20000, 216.65, 5529.3, 0.088910, "isothermal layer"},
      {32000, 228.49, 889.06, 0.013555, "first stratospheric gradient"},
      {86000, 186.87, 0.37338, 6.958e-6, "the top of the standard's layers, 84,852 m geopotential"},
  };
  for (const Row& r : rows) {
    At(r.altitude_m * kFtPerM);
    EXPECT_NEAR(atmosphere.GetTemperature() / 1.8, r.T_K, r.T_K * 1e-3) << r.note;
    EXPECT_NEAR(atmosphere.GetPressure() * kPaPerPsf, r.P_Pa, r.P_Pa * 1e-3) << r.note;
    EXPECT_NEAR(atmosphere.GetDensity() * kKgM3PerSlugFt3, r.rho_kgm3, r.rho_kgm3 * 1e-3) << r.note;
  }
  At(0.0);
  EXPECT_NEAR(atmosphere.GetSoundSpeed(), 1116.45, 0.05);
  EXPECT_NEAR(exec.GetPropertyManager()->GetDouble("atmosphere/T-R"), 518.67, 1e-9);
}

// Above the last layer the air is isothermal and thins out toward nothing;
// no altitude a caller can set gives a negative or non-finite value.
TEST_F(AtmosphereFixture, AboveTheTopTheAirIsIsothermalAndEveryAltitudeGivesFiniteValues) {
  const double top_ft = 86000 * kFtPerM;
  At(top_ft);
  const double T_top = atmosphere.GetTemperature();
  double previous_P = atmosphere.GetPressure(), previous_rho = atmosphere.GetDensity();
  for (double h : {90e3 * kFtPerM, 100e3 * kFtPerM, 300e3 * kFtPerM, 1e7, 1e8, 1e10, 1e12, 1e15, 1e300}) {
    At(h);
    EXPECT_NEAR(atmosphere.GetTemperature(), T_top, 1e-9) << h;
    EXPECT_LE(atmosphere.GetPressure(), previous_P) << h;
    EXPECT_LE(atmosphere.GetDensity(), previous_rho) << h;
    EXPECT_GE(atmosphere.GetDensity(), 0.0) << h;
    previous_P = atmosphere.GetPressure();
    previous_rho = atmosphere.GetDensity();
  }
  for (double h : {-1e4, -1e6, -1e7, -1e300, 1e300}) {
    At(h);
    for (double v : {atmosphere.GetTemperature(), atmosphere.GetPressure(), atmosphere.GetDensity(),
                     atmosphere.GetSoundSpeed()}) {
      EXPECT_TRUE(std::isfinite(v)) << h;
      EXPECT_GE(v, 0.0) << h;
    }
    EXPECT_TRUE(std::isfinite(atmosphere.GetDensityAltitude())) << h;
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (double h : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isfinite(atmosphere.GetStdTemperature(h))) << h;
    EXPECT_TRUE(std::isfinite(atmosphere.GetStdPressure(h))) << h;
    EXPECT_TRUE(std::isfinite(atmosphere.GetStdDensity(h))) << h;
  }
}

TEST_F(AtmosphereFixture, TemperatureDeviationsChangeDensityButNotPressure) {
  exec.GetPropertyManager()->SetDouble("atmosphere/delta-T", 10.0);
  At(5000.0);
  double T_std = atmosphere.GetStdTemperature(5000.0);
  EXPECT_NEAR(atmosphere.GetTemperature(), T_std + 10.0, 1e-9);
  EXPECT_NEAR(atmosphere.GetPressure(), atmosphere.GetStdPressure(5000.0), 1e-9);
  EXPECT_NEAR(atmosphere.GetDensity(), atmosphere.GetPressure() / (FGAtmosphere::kGasConstant * (T_std + 10.0)), 1e-15);

  // The sea-level deviation is whole at sea level, half way up to the
  // tropopause half, and gone above it.
  atmosphere.SetDeltaT(0.0);
  exec.GetPropertyManager()->SetDouble("atmosphere/T-sl-dev-F", 20.0);
  At(0.0);
  EXPECT_NEAR(atmosphere.GetTemperature(), 518.67 + 20.0, 1e-9);
  At(40000.0);
  EXPECT_NEAR(atmosphere.GetTemperature(), atmosphere.GetStdTemperature(40000.0), 1e-9);
}

// The published ratios and the pressure altitude against the standard at
// geometric altitudes; the pressure altitude ignores temperature deviations,
// as pressure does. The kinematic viscosity at sea level is the standard's
// 1.4607e-5 m^2/s.
TEST_F(AtmosphereFixture, RatiosPressureAltitudeAndViscosityMatchTheTables) {
  FGPropertyManager& pm = *exec.GetPropertyManager();
  struct Row {
    double altitude_ft, sigma, delta, theta;
  } rows[] = {{0.0, 1.0, 1.0, 1.0}, {10000.0, 0.73859, 0.68783, 0.93128}, {40000.0, 0.24708, 0.18577, 0.75187}};
  for (const Row& r : rows) {
    At(r.altitude_ft);
    EXPECT_NEAR(pm.GetDouble("atmosphere/sigma"), r.sigma, 1e-4) << r.altitude_ft;
    EXPECT_NEAR(pm.GetDouble("atmosphere/delta"), r.delta, 1e-4) << r.altitude_ft;
    EXPECT_NEAR(pm.GetDouble("atmosphere/theta"), r.theta, 1e-4) << r.altitude_ft;
    EXPECT_NEAR(pm.GetDouble("atmosphere/pressure-altitude"), r.altitude_ft, 1e-6 * std::max(1.0, r.altitude_ft));
  }
  EXPECT_NEAR(pm.GetDouble("atmosphere/rho-sl-slugs_ft3"), 1.2250 / kKgM3PerSlugFt3, 1e-7);
  for (double h : {-1000.0, 0.0, 10000.0, 36000.0, 50000.0, 70000.0, 110000.0, 160000.0, 200000.0}) {
    EXPECT_NEAR(atmosphere.GetStdPressureAltitude(atmosphere.GetStdPressure(h)), h, 1e-6 * std::max(1.0, h)) << h;
  }
  atmosphere.SetDeltaT(18.0);
  At(10000.0);
  EXPECT_NEAR(pm.GetDouble("atmosphere/pressure-altitude"), 10000.0, 1e-2);
  atmosphere.SetDeltaT(0.0);
  At(0.0);
  EXPECT_NEAR(atmosphere.GetKinematicViscosity() / (kFtPerM * kFtPerM), 1.4607e-5, 1e-8);
}

TEST_F(AtmosphereFixture, DensityAltitudeInvertsTheStandardDensityInEveryLayer) {
  for (double h : {-1000.0, 0.0, 10000.0, 36000.0, 50000.0, 70000.0, 80000.0, 110000.0, 160000.0, 200000.0}) {
    double rho = atmosphere.GetStdDensity(h);
    EXPECT_NEAR(atmosphere.GetStdDensityAltitude(rho), h, 1e-6 * std::max(1.0, h)) << h << " ft";
  }
  At(10000.0);
  EXPECT_NEAR(exec.GetPropertyManager()->GetDouble("atmosphere/density-altitude"), 10000.0, 1e-3);
  // Warm air is thinner: the density altitude rises.
  atmosphere.SetDeltaT(18.0);
  At(10000.0);
  EXPECT_GT(atmosphere.GetDensityAltitude(), 11000.0);
}

TEST_F(AtmosphereFixture, SeaLevelPressureAboveStandardLowersTheDensityAltitudeByAbout30FtPerHpa) {
  At(3000.0);
  double standard = atmosphere.GetDensityAltitude();
  // QNH 1023 hPa, as the bridge hands it over: (QNH - 1013) x 2.08854342 psf.
  exec.GetPropertyManager()->SetDouble("atmosphere/sl-pressure-dev-psf", 10 * 2.08854342);
  At(3000.0);
  EXPECT_NEAR(standard - atmosphere.GetDensityAltitude(), 10 * 2.08854342 * 33.86530749 * 0.898 * 0.47880259, 1e-6);
  EXPECT_NEAR(standard - atmosphere.GetDensityAltitude(), 304.1, 0.1);
  EXPECT_NEAR(atmosphere.GetPressure(), atmosphere.GetStdPressure(3000.0), 1e-9) << "pressure itself is untouched";
  atmosphere.SetSLPressureDev(-5 * 2.08854342);
  At(3000.0);
  EXPECT_NEAR(atmosphere.GetDensityAltitude() - standard, 152.0, 0.1) << "low pressure raises it";
}

TEST_F(AtmosphereFixture, WindAndTurbulenceRatesAreSetThroughTheirProperties) {
  auto* pm = exec.GetPropertyManager();
  pm->SetDouble("atmosphere/wind-north-fps", -10.0);
  pm->SetDouble("atmosphere/wind-east-fps", 5.0);
  pm->SetDouble("atmosphere/wind-down-fps", 1.5);
  pm->SetDouble("atmosphere/q-turb-rad_sec", 0.02);
  EXPECT_EQ(atmosphere.GetWindNED(), FGColumnVector3(-10.0, 5.0, 1.5));
  EXPECT_EQ(atmosphere.GetTurbPQR(), FGColumnVector3(0.0, 0.02, 0.0));
  At(1000.0);
  EXPECT_EQ(atmosphere.GetTurbPQR(), FGColumnVector3(0.0, 0.02, 0.0)) << "the library adds no turbulence of its own";
}

}  // namespace
