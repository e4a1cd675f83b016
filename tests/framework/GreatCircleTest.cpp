#include "framework/GreatCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180.0;

GeoPosition Deg(double lat_deg, double lon_deg) { return {lat_deg * kRad, lon_deg * kRad}; }

TEST(GreatCircleCourse, MatchesKnownAnswersBetweenAirports) {
  struct Row {
    const char* note;
    GeoPosition from, to;
    double course_deg, distance_nm;
  };
  // Reference values from the atan2 form of the initial course and the
  // law-of-cosines distance on the same 60 NM-per-degree sphere.
  const Row rows[] = {
      {"New York to London", Deg(40.6398, -73.7789), Deg(51.4700, -0.4543), 51.3513, 2989.436},
      {"London to New York", Deg(51.4700, -0.4543), Deg(40.6398, -73.7789), 287.9422, 2989.436},
      {"Sydney to Auckland", Deg(-33.9461, 151.1772), Deg(-37.0082, 174.7850), 105.8405, 1164.95},
      {"Honolulu to Sydney, across the antimeridian", Deg(21.3187, -157.9225), Deg(-33.9461, 151.1772), 222.1834,
       4408.735},
      {"east across the antimeridian on the equator", Deg(0.0, 179.0), Deg(0.0, -179.0), 90.0, 120.0},
      {"west across the antimeridian", Deg(10.0, -179.5), Deg(10.0, 179.5), 270.0868, 59.0884},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    const GreatCircleLeg leg = GreatCircleCourse(r.from, r.to);
    EXPECT_NEAR(leg.course_rad / kRad, r.course_deg, 2e-3);
    EXPECT_NEAR(leg.distance_rad * kNmPerRadian, r.distance_nm, 2e-3);
    EXPECT_NEAR(GreatCircleDistanceNm(r.from.lat_rad, r.from.lon_rad, r.to.lat_rad, r.to.lon_rad), r.distance_nm, 2e-3);
  }
}

TEST(GreatCircleCourse, DegenerateAndMeridianCases) {
  const GeoPosition p = Deg(45.0, 7.0);
  const GreatCircleLeg same = GreatCircleCourse(p, p);
  EXPECT_EQ(same.distance_rad, 0.0);
  EXPECT_DOUBLE_EQ(same.course_rad, 1.5 * kPi);
  // The guard term against identical points leaves the meridian courses a
  // few tenths of a microradian off.
  EXPECT_NEAR(GreatCircleCourse(p, Deg(46.0, 7.0)).course_rad, 2.0 * kPi, 1e-6) << "due north";
  EXPECT_LE(GreatCircleCourse(p, Deg(46.0, 7.0)).course_rad, 2.0 * kPi);
  EXPECT_NEAR(GreatCircleCourse(p, Deg(44.0, 7.0)).course_rad, kPi, 1e-6) << "due south";
  const GreatCircleLeg antipode = GreatCircleCourse(Deg(0.0, 0.0), Deg(0.0, 180.0));
  EXPECT_NEAR(antipode.distance_rad, kPi, 1e-9);
  EXPECT_TRUE(std::isfinite(antipode.course_rad));
}

TEST(ProjectPosition, ProjectionAndItsInverseAgree) {
  struct Row {
    const char* note;
    GeoPosition start;
    double bearing_deg, distance_nm;
  };
  const Row rows[] = {
      {"north-east at mid latitude", Deg(50.0, 10.0), 45.0, 100.0},
      {"west, long leg", Deg(40.6398, -73.7789), 290.0, 2000.0},
      {"southern hemisphere", Deg(-30.0, 170.0), 60.0, 600.0},
      {"across the antimeridian eastward", Deg(10.0, 179.0), 90.0, 300.0},
      {"across the antimeridian westward", Deg(-5.0, -179.5), 265.0, 200.0},
      {"bearing not normalised", Deg(50.0, 10.0), 450.0, 100.0},
      {"negative bearing", Deg(50.0, 10.0), -90.0, 100.0},
      {"two whole turns: north", Deg(50.0, 10.0), 720.0, 100.0},
      {"a whole turn back: north", Deg(50.0, 10.0), -360.0, 100.0},
      {"two and a half turns: south", Deg(50.0, 10.0), 900.0, 100.0},
      {"many turns back", Deg(-20.0, 30.0), -3600.0 + 135.0, 300.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    const GeoPosition end = ProjectPosition(r.start, r.bearing_deg, r.distance_nm);
    EXPECT_GE(end.lon_rad, -kPi);
    EXPECT_LE(end.lon_rad, kPi);
    const GreatCircleLeg back = GreatCircleCourse(r.start, end);
    EXPECT_NEAR(back.distance_rad * kNmPerRadian, r.distance_nm, 1e-6);
    EXPECT_NEAR(AngleDifference(back.course_rad / kRad, r.bearing_deg), 0.0, 0.01);
  }
}

TEST(ProjectPosition, NegativeDistanceGoesAlongTheReciprocal) {
  const GeoPosition start = Deg(50.0, 10.0);
  const GeoPosition a = ProjectPosition(start, 225.0, -100.0);
  const GeoPosition b = ProjectPosition(start, 45.0, 100.0);
  EXPECT_NEAR(a.lat_rad, b.lat_rad, 1e-12);
  EXPECT_NEAR(a.lon_rad, b.lon_rad, 1e-12);
  const GeoPosition north = ProjectPosition(start, 180.0, -60.0);
  EXPECT_NEAR(north.lat_rad / kRad, 51.0, 1e-12) << "bearing 180 backwards moves north";
}

TEST(ProjectPosition, MeridianRunsPastAPoleAreReflected) {
  const GeoPosition over = ProjectPosition(Deg(89.0, 20.0), 0.0, 90.0);
  EXPECT_NEAR(over.lat_rad / kRad, 89.5, 1e-12);
  EXPECT_DOUBLE_EQ(over.lon_rad, 20.0 * kRad) << "longitude kept";
  const GeoPosition south = ProjectPosition(Deg(-89.5, -40.0), 180.0, 60.0);
  EXPECT_NEAR(south.lat_rad / kRad, -89.5, 1e-12);
  // Any whole number of turns is still the meridian.
  for (double north : {360.0, 720.0, -360.0, 0.0, -1080.0}) {
    EXPECT_NEAR(ProjectPosition(Deg(10.0, 0.0), north, 60.0).lat_rad / kRad, 11.0, 1e-12) << north;
    EXPECT_EQ(ProjectPosition(Deg(10.0, 0.0), north, 60.0).lon_rad, 0.0) << north;
  }
  EXPECT_NEAR(ProjectPosition(Deg(10.0, 0.0), -180.0, 60.0).lat_rad / kRad, 9.0, 1e-12);
  EXPECT_NEAR(ProjectPosition(Deg(10.0, 0.0), 540.0, 60.0).lat_rad / kRad, 9.0, 1e-12);
}

TEST(ProjectPosition, StaysInTheStartHemisphere) {
  // 1200 nm on 200 degrees from 10N would reach about 8.8S.
  const GeoPosition north_start = ProjectPosition(Deg(10.0, 0.0), 200.0, 1200.0);
  EXPECT_NEAR(north_start.lat_rad / kRad, 8.8203, 1e-3);
  const GeoPosition south_start = ProjectPosition(Deg(-10.0, 0.0), 20.0, 1200.0);
  EXPECT_NEAR(south_start.lat_rad / kRad, -8.8203, 1e-3);
  const GeoPosition equator = ProjectPosition(Deg(0.0, 0.0), 45.0, 60.0);
  EXPECT_GT(equator.lat_rad, 0.0) << "the equator counts as north";
}

TEST(ProjectPosition, ZeroDistanceGivesTheStart) {
  const GeoPosition start = Deg(47.0, 8.0);
  const GeoPosition end = ProjectPosition(start, 90.0, 0.0);
  EXPECT_EQ(end.lat_rad, start.lat_rad);
  EXPECT_EQ(end.lon_rad, start.lon_rad);
}

TEST(AngleDifference, ReducesThroughBinaryAngleCounts) {
  struct Row {
    double a, b, expected;
  };
  const Row rows[] = {
      {10.0, 350.0, 20.0088}, {350.0, 10.0, -20.0}, {0.0, 180.0, -179.9912},
      {180.0, 0.0, 180.0},    {0.0, 110.0, -109.9912}, {-10.0, 10.0, -20.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " - " << r.b);
    EXPECT_NEAR(AngleDifference(r.a, r.b), r.expected, 1e-4);
    EXPECT_NEAR(AngleDifference_rad(r.a * kRad, r.b * kRad), r.expected * kRad, 1e-6);
  }
}

TEST(IntersectRadials, FindsTheCrossingOnBothCourses) {
  const GeoPosition p1 = Deg(0.0, 0.0), p2 = Deg(0.0, 2.0);
  const auto x = IntersectRadials(p1, 45.0 * kRad, p2, 315.0 * kRad);
  ASSERT_TRUE(x.has_value());
  EXPECT_NEAR(x->lon_rad / kRad, 1.0, 1e-9);
  EXPECT_NEAR(x->lat_rad / kRad, 1.0, 1e-3);
  EXPECT_NEAR(GreatCircleCourse(p1, *x).course_rad / kRad, 45.0, 1e-6);
  EXPECT_NEAR(GreatCircleCourse(p2, *x).course_rad / kRad, 315.0, 1e-6);
}

TEST(IntersectRadials, NoneForParallelBehindOrTooFar) {
  const GeoPosition p1 = Deg(0.0, 0.0), p2 = Deg(0.0, 2.0);
  const double c12 = GreatCircleCourse(p1, p2).course_rad, c21 = GreatCircleCourse(p2, p1).course_rad;
  EXPECT_FALSE(IntersectRadials(p1, c12, p2, c21).has_value()) << "along the joining great circle";
  EXPECT_FALSE(IntersectRadials(p1, 225.0 * kRad, p2, 315.0 * kRad).has_value()) << "behind the first point";
  // Two meridians northward meet at the pole.
  const auto near = IntersectRadials(Deg(90.0 - 4999.0 / 60.0, 0.0), 0.0, Deg(90.0 - 4999.0 / 60.0, 10.0), 0.0);
  ASSERT_TRUE(near.has_value());
  EXPECT_NEAR(near->lat_rad, kPi / 2.0, 1e-6);
  EXPECT_FALSE(IntersectRadials(Deg(90.0 - 5001.0 / 60.0, 0.0), 0.0, Deg(90.0 - 5001.0 / 60.0, 10.0), 0.0).has_value());
}

}  // namespace
