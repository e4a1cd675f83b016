/*
 * Checks the ground the bridge gives the flight model: a sphere of the reference radius plus an
 * elevation in metres, converted to feet. Points are placed a known height above or below that
 * surface, and the returned height, contact point, normal and velocity are compared with the same
 * geometry worked out by hand. The elevation is shared by pointer, so a test can move the ground
 * after building the callback. The last test holds the short height query to the full one.
 */
#include "fdm/CFDEGroundCallback.h"

#include <gtest/gtest.h>

using flightdynamics::FGColumnVector3;
using flightdynamics::FGLocation;

namespace {
constexpr double kReferenceRadius_ft = 20925650.0;
constexpr double kLongitude_rad = 0.22686618648816992;
constexpr double kLatitude_rad = 0.8341370644776296;
}  // namespace

TEST(CFDEGroundCallback, ReportsOnlyPenetrationOfTheGroundSphere) {
  double elevation_m = 431.0;
  const CFDEGroundCallback ground(&elevation_m);
  // 431 m x 3.2808399 is about 1414.04 ft, so the ground lies that far outside the reference
  // sphere.
  const double ground_radius_ft = kReferenceRadius_ft + 431.0 * 3.2808399;

  struct Row {
    double above_ground_ft, expected_ft;
    const char* note;
  };
  const Row rows[] = {
      {100.0, 0.0, "above the ground: 0"},
      {0.0, 0.0, "on the ground: 0"},
      {-2.0, -2.0, "2 ft below: -2"},
  };
  for (const Row& row : rows) {
    const FGLocation point(kLongitude_rad, kLatitude_rad, ground_radius_ft + row.above_ground_ft);
    FGLocation contact;
    // The velocity starts nonzero, so the zeros checked below must have been written by the query.
    FGColumnVector3 normal, velocity(1.0, 2.0, 3.0);
    EXPECT_NEAR(ground.GetAGLevel(0.0, point, contact, normal, velocity), row.expected_ft, 1e-6) << row.note;

    EXPECT_NEAR(contact.GetRadius(), ground_radius_ft, 1e-6) << row.note;
    EXPECT_NEAR(contact.GetLatitude(), kLatitude_rad, 1e-12) << row.note;
    EXPECT_NEAR(contact.GetLongitude(), kLongitude_rad, 1e-12) << row.note;
    // Toward the Earth's centre, unit length; the ground stands still.
    const FGColumnVector3 expected_normal = point.GetECEF() * (-1.0 / point.GetRadius());
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(normal(i), expected_normal(i), 1e-12) << row.note;
      EXPECT_EQ(velocity(i), 0.0) << row.note;
    }
  }
}

TEST(CFDEGroundCallback, AltitudeIsAboveTheReferenceSphereWhateverTheElevation) {
  double elevation_m = 0.0;
  const CFDEGroundCallback ground(&elevation_m);
  const FGLocation point(kLongitude_rad, kLatitude_rad, kReferenceRadius_ft + 1000.0);
  EXPECT_NEAR(ground.GetAltitude(point), 1000.0, 1e-6);
  // 500 m is about 1640 ft, which puts the ground above the point, yet the altitude stays 1000 ft
  // because it is measured from the reference sphere.
  elevation_m = 500.0;
  EXPECT_NEAR(ground.GetAltitude(point), 1000.0, 1e-6);
  // The elevation is read through the pointer on every call.
  EXPECT_DOUBLE_EQ(ground.GroundRadius_ft(), kReferenceRadius_ft + 500.0 * 3.2808399);
}

TEST(CFDEGroundCallback, WithoutAnElevationTheGroundIsAtSeaLevel) {
  // A null pointer counts as elevation 0, so a point 3 ft inside the reference sphere is 3 ft
  // below the ground.
  const CFDEGroundCallback ground(nullptr);
  const FGLocation point(0.0, 0.0, kReferenceRadius_ft - 3.0);
  FGLocation contact;
  FGColumnVector3 normal, velocity;
  EXPECT_NEAR(ground.GetAGLevel(0.0, point, contact, normal, velocity), -3.0, 1e-6);
}

// The contact units ask without a contact point; they must get exactly what
// the full query gives, from the bridge's ground and from the plain sphere.
TEST(CFDEGroundCallback, HeightWithoutTheContactPointIsTheFullQuerysHeight) {
  double elevation_m = 431.0;
  const CFDEGroundCallback bridge_ground(&elevation_m);
  const flightdynamics::FGGroundCallback sphere;
  const flightdynamics::FGGroundCallback* grounds[] = {&bridge_ground, &sphere};
  for (const flightdynamics::FGGroundCallback* ground : grounds) {
    for (double above_ft : {250.0, 0.0, -3.5}) {
      const FGLocation point(kLongitude_rad, kLatitude_rad, bridge_ground.GroundRadius_ft() + above_ft);
      FGLocation contact;
      // The two velocities start from different values, so they match only if the queries write
      // them.
      FGColumnVector3 normal, velocity(1.0, 2.0, 3.0), quick_normal, quick_velocity(4.0, 5.0, 6.0);
      const double height_ft = ground->GetAGLevel(0.0, point, contact, normal, velocity);
      EXPECT_EQ(ground->GetContactHeight(0.0, point, quick_normal, quick_velocity), height_ft) << above_ft;
      for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(quick_normal(i), normal(i)) << above_ft;
        EXPECT_EQ(quick_velocity(i), velocity(i)) << above_ft;
      }
    }
  }
}
