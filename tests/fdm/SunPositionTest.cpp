#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "fdm/SunPosition.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// The same NOAA series, reached another way: the day of the year from the
// calendar library, the time as GMT, and the azimuth from the two-argument
// arc tangent.
struct Sun {
  double zenith, azimuth;
};
Sun ReferenceSun(int year, unsigned month, unsigned day, double local_hours, int behind_gmt_s, double lat, double lon) {
  using namespace std::chrono;
  const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  const sys_days new_year{std::chrono::year{year} / January / 1};
  const int day_of_year = static_cast<int>((date - new_year).count()) + 1;
  // The fractional year over the common year's length, at the whole hour.
  const double g = 2.0 * kPi / 365.0 * (day_of_year - 1 + (std::floor(local_hours) - 12.0) / 24.0);
  const double eqtime = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) -
                                  0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g));
  const double decl = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) - 0.006758 * std::cos(2 * g) +
                      0.000907 * std::sin(2 * g) - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
  const double gmt_min = local_hours * 60.0 + behind_gmt_s / 60.0;
  const double solar_min = gmt_min + 4.0 * lon / kDeg + eqtime;
  const double h = (solar_min / 4.0 - 180.0) * kDeg;
  const double zenith = std::acos(std::sin(lat) * std::sin(decl) + std::cos(lat) * std::cos(decl) * std::cos(h));
  double azimuth = std::atan2(std::sin(h), std::cos(h) * std::sin(lat) - std::tan(decl) * std::cos(lat)) + kPi;
  azimuth = std::fmod(azimuth + 2 * kPi, 2 * kPi);
  return {zenith, azimuth};
}

}  // namespace

TEST(SunPosition, MatchesAnIndependentReckoningAtSeveralDatesAndPlaces) {
  struct Row {
    int year, month, day, hour, minute;
    int behind_gmt_s;
    double lat_deg, lon_deg;
    const char* note;
  };
  const Row rows[] = {
      {2026, 6, 21, 13, 0, -3600, 51.5, -0.12, "London, midsummer, summer time"},
      {2026, 12, 21, 9, 30, -39600, -33.87, 151.2, "Sydney, morning"},
      {2024, 3, 1, 15, 45, 18000, 40.7, -74.0, "New York, afternoon in a leap year"},
      {2025, 9, 23, 12, 10, 0, 0.5, 0.0, "equator, equinox, near noon"},
      {2025, 1, 5, 7, 15, -7200, 69.6, 18.9, "north of the Arctic circle, sun below the horizon"},
  };
  for (const Row& row : rows) {
    double zenith = -1.0, azimuth = -1.0;
    ASSERT_TRUE(SunPosition(row.year, row.month, row.day, row.hour, row.minute, 0, row.behind_gmt_s, row.lat_deg * kDeg,
                            row.lon_deg * kDeg, zenith, azimuth))
        << row.note;
    const Sun ref = ReferenceSun(row.year, row.month, row.day, row.hour + row.minute / 60.0, row.behind_gmt_s,
                                 row.lat_deg * kDeg, row.lon_deg * kDeg);
    EXPECT_NEAR(zenith, ref.zenith, 0.1 * kDeg) << row.note;
    EXPECT_NEAR(azimuth, ref.azimuth, 0.2 * kDeg) << row.note;
  }
}

TEST(SunPosition, SouthAtNoonEastInTheMorningWestInTheAfternoon) {
  double zenith = 0.0, azimuth = 0.0;
  // 45 N on the prime meridian, GMT, around the equinox.
  ASSERT_TRUE(SunPosition(2025, 3, 20, 12, 7, 0, 0, 45 * kDeg, 0.0, zenith, azimuth));
  EXPECT_NEAR(azimuth, kPi, 2 * kDeg);
  EXPECT_NEAR(zenith, 45 * kDeg, 1.5 * kDeg);
  ASSERT_TRUE(SunPosition(2025, 3, 20, 9, 0, 0, 0, 45 * kDeg, 0.0, zenith, azimuth));
  EXPECT_GT(azimuth, 0.0);
  EXPECT_LT(azimuth, kPi);
  ASSERT_TRUE(SunPosition(2025, 3, 20, 15, 0, 0, 0, 45 * kDeg, 0.0, zenith, azimuth));
  EXPECT_GT(azimuth, kPi);
  EXPECT_LT(azimuth, 2 * kPi);
}

TEST(SunPosition, StaysFiniteAtThePolesAndRefusesAMonthOutOfRange) {
  for (double lat : {kPi / 2, -kPi / 2}) {
    double zenith = 7.0, azimuth = 1.25;
    ASSERT_TRUE(SunPosition(2025, 6, 21, 12, 0, 0, 0, lat, 0.3, zenith, azimuth)) << lat;
    EXPECT_TRUE(std::isfinite(zenith));
    EXPECT_GE(zenith, 0.0);
    EXPECT_LE(zenith, kPi);
    EXPECT_EQ(azimuth, 1.25) << "no bearing at a pole: the last one stays";
  }
  double zenith = 7.0, azimuth = 1.25;
  EXPECT_FALSE(SunPosition(2025, 0, 21, 12, 0, 0, 0, 0.5, 0.3, zenith, azimuth));
  EXPECT_FALSE(SunPosition(2025, 13, 21, 12, 0, 0, 0, 0.5, 0.3, zenith, azimuth));
  EXPECT_FALSE(SunPosition(2025, 6, 21, 12, 0, 0, 0, std::nan(""), 0.3, zenith, azimuth));
  EXPECT_EQ(zenith, 7.0);
  EXPECT_EQ(azimuth, 1.25);
}

TEST(SunPosition, TheZenithIsPublishedInFiveDegreeSteps) {
  EXPECT_NEAR(SolarZenithStep_rad(47.9 * kDeg), 45.0 * kDeg, 1e-12);
  EXPECT_NEAR(SolarZenithStep_rad(45.0 * kDeg + 1e-9), 45.0 * kDeg, 1e-12);
  EXPECT_NEAR(SolarZenithStep_rad(4.99 * kDeg), 0.0, 1e-12);
  EXPECT_NEAR(SolarZenithStep_rad(kPi), 180.0 * kDeg, 1e-12);
}
