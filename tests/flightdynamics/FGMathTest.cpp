#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGLocation.h"
#include "flightdynamics/math/FGMatrix33.h"
#include "flightdynamics/math/FGQuaternion.h"

using namespace flightdynamics;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

void ExpectNear(const FGColumnVector3& a, const FGColumnVector3& b, double tolerance, const char* note) {
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a(i), b(i), tolerance) << note << " component " << i;
}

// Rotation matrices of the elementary turns, local to body.
FGMatrix33 Rx(double a) { return {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)}; }
FGMatrix33 Ry(double a) { return {std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a)}; }
FGMatrix33 Rz(double a) { return {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1}; }

TEST(FGMathTest, QuaternionOfEulerAnglesMatchesTheThreeElementaryTurnsAndComesBack) {
  struct Row {
    double phi, theta, psi;
    const char* note;
  } rows[] = {
      {0, 0, 0, "no rotation"},      {30, 0, 0, "bank only"},
      {0, -20, 0, "pitch down"},     {0, 0, 340, "heading 340: psi comes back in 0..360"},
      {-45, 80, 135, "steep climb"}, {170, -10, 5, "nearly inverted"},
  };
  for (const Row& r : rows) {
    FGQuaternion q(r.phi * kDeg, r.theta * kDeg, r.psi * kDeg);
    FGMatrix33 expected = Rx(r.phi * kDeg) * Ry(r.theta * kDeg) * Rz(r.psi * kDeg);
    FGMatrix33 t = q.GetT();
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(t(i, j), expected(i, j), 1e-12) << r.note;
    EXPECT_NEAR(q.Magnitude(), 1.0, 1e-15) << r.note;
    ExpectNear(q.GetEuler(), FGColumnVector3(r.phi, r.theta, r.psi) * kDeg, 1e-12, r.note);
    // Back through the matrix: the same rotation (the sign of q is free, but
    // we keep the scalar part non-negative).
    FGQuaternion back(t);
    double sign = q(1) < 0 ? -1.0 : 1.0;
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(back(i), sign * q(i), 1e-12) << r.note;
  }
}

TEST(FGMathTest, QuaternionProductComposesRotationsAndTheInverseUndoesThem) {
  FGQuaternion a(0.3, -0.2, 1.1), b(-0.7, 0.4, 2.5);
  FGMatrix33 composed = (a * b).GetT(), expected = b.GetT() * a.GetT();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(composed(i, j), expected(i, j), 1e-12);
  FGQuaternion identity = a * a.Inverse();
  EXPECT_NEAR(identity(1), 1.0, 1e-15);
  EXPECT_NEAR(FGQuaternion(0, 0, 0, 0).Normalized()(1), 1.0, 0.0) << "a zero quaternion normalises to no rotation";
}

TEST(FGMathTest, MatrixInverseAndDeterminant) {
  FGMatrix33 m(4, 1, 0, 1, 3, 0.5, 0, 0.5, 2);
  FGMatrix33 p = m * m.Inverse();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(p(i, j), i == j ? 1.0 : 0.0, 1e-14);
  EXPECT_DOUBLE_EQ(m.Determinant(), 4 * (6 - 0.25) - 1 * 2);
  FGMatrix33 singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
  EXPECT_EQ(singular.Inverse()(1, 1), 0.0) << "a singular matrix inverts to zero, never to infinities";
}

TEST(FGMathTest, VectorCrossAndDotProducts) {
  FGColumnVector3 x(1, 0, 0), y(0, 1, 0);
  ExpectNear(CrossProduct(x, y), FGColumnVector3(0, 0, 1), 0.0, "x cross y");
  EXPECT_EQ(DotProduct(FGColumnVector3(1, 2, 3), FGColumnVector3(4, -5, 6)), 12.0);
  EXPECT_EQ(FGColumnVector3(3, 4, 0).Magnitude(), 5.0);
  EXPECT_EQ(FGColumnVector3().Normalized().Magnitude(), 0.0);
}

TEST(FGMathTest, LocationRoundTripsLatitudeLongitudeRadiusAndItsLocalFrame) {
  struct Row {
    double lon_deg, lat_deg, radius_ft;
  } rows[] = {{12.998475, 47.79253333, 20925650 + 1415},
              {-122.4, -33.9, 20925650},
              {179.9, 89.0, 20930000},
              {-90.0, 0.0, 20925650}};
  for (const Row& r : rows) {
    FGLocation l(r.lon_deg * kDeg, r.lat_deg * kDeg, r.radius_ft);
    EXPECT_NEAR(l.GetLongitudeDeg(), r.lon_deg, 1e-10);
    EXPECT_NEAR(l.GetLatitudeDeg(), r.lat_deg, 1e-10);
    EXPECT_NEAR(l.GetRadius(), r.radius_ft, 1e-6);
    // Down points at the centre; north has a positive z.
    FGColumnVector3 down = l.GetTl2ec() * FGColumnVector3(0, 0, 1);
    ExpectNear(down, -l.GetECEF().Normalized(), 1e-12, "down");
    FGColumnVector3 north = l.GetTl2ec() * FGColumnVector3(1, 0, 0);
    EXPECT_GT(north(3), 0.0);
    FGMatrix33 p = l.GetTl2ec() * l.GetTec2l();
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(p(i, j), i == j ? 1.0 : 0.0, 1e-14);
  }
}

TEST(FGMathTest, LocationSettersKeepTheOtherCoordinatesAndRefreshTheCache) {
  FGLocation l(0.2, 0.8, 20925650);
  EXPECT_NEAR(l.GetLatitude(), 0.8, 1e-15);  // fills the cache
  l.SetRadius(20935650);
  EXPECT_NEAR(l.GetLatitude(), 0.8, 1e-14);
  EXPECT_NEAR(l.GetLongitude(), 0.2, 1e-14);
  l += FGColumnVector3(0, 0, 1e5);
  EXPECT_GT(l.GetLatitude(), 0.8) << "a move north changes the cached latitude";
  l.SetLatitude(-0.5);
  EXPECT_NEAR(l.GetLatitude(), -0.5, 1e-14);
  EXPECT_NEAR(l.GetLongitude(), 0.2, 1e-14);
}

}  // namespace
